/*
 * Prints the register for a chosen date range, keeping a notice on screen while the records' bytes
 * go through the report writer to the printer.
 */
#include "checkbook/check_register_view.h"
#include "checkbook/checkbook_report_text.h"
#include "tv/windows/dialog.h"
#include "ui/report_print.h"

void TCheckRegisterView::PrintCheckbook() {
  const std::optional<TDateRange> chosen = SelectDateRange();
  // Without a range the printer is not checked.
  if (!chosen || !PrinterReady()) return;
  const TDateRange& range = *chosen;
  auto notice = ShowPrintingNotice(range);
  TPrinterSink printer;
  WriteCheckbookReport(printer, range, FileName, CheckFile.Count(),
                       [this](int32_t first, int32_t n) { return CheckFile.ReadBytes(first, n); });
  HidePrintingNotice(std::move(notice));
}
