#pragma once
// Services shared by the three printed reports: the date range, the printer question, the
// "Printer Busy" notice, the heading and the page line counter. Lines go to the printer
// channel LPT1 (the file LPT1.TXT in the data directory).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/report_page.h"

class TDialog;

// Binds the printer channel to LPT1.TXT in the data directory, or to the command that
// TALLYWICK_PRINTER names, and routes its failures to the framework's Retry/Cancel prompt.
// The file opens at the first report.
void OpenPrinter();

// The "Select Date Range" dialog. Esc acts as OK, except after a range was refused: then it
// leaves the dialog with nothing (the report is not printed).
std::optional<TDateRange> SelectDateRange();
// "Is Printer Ready?": true only for Yes.
bool PrinterReady();

// The notice is inserted into the desktop and shown at once; it stays there until
// HidePrintingNotice (or until the returned pointer is let go).
std::unique_ptr<TDialog> ShowPrintingNotice(const TDateRange& range);
std::unique_ptr<TDialog> ShowPrintingNotice();
void HidePrintingNotice(std::unique_ptr<TDialog> notice);
