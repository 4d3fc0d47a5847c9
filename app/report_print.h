#pragma once
// Services shared by the three printed reports: the date range, the printer question, the
// "Printer Busy" notice, the heading and the page line counter. Lines go to the printer
// channel LPT1 (the file LPT1.TXT in the data directory).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TDialog;

struct TDateRange {
  uint16_t StartMonth = 0, StartDay = 0, StartYear = 0;
  uint16_t EndMonth = 0, EndDay = 0, EndYear = 0;
  // The texts the numbers came from, after default and year replacements.
  std::string StartMonthText, StartDayText, StartYearText;
  std::string EndMonthText, EndDayText, EndYearText;
};

TDateRange SelectDateRange();
bool InDateRange(uint16_t year, uint16_t month, uint16_t day, const TDateRange& range);
bool PrinterReady();

// The notice stays on the desktop until HidePrintingNotice.
std::unique_ptr<TDialog> ShowPrintingNotice(const TDateRange& range);
std::unique_ptr<TDialog> ShowPrintingNotice();
void HidePrintingNotice(std::unique_ptr<TDialog> notice);

// 25 blanks followed by "tallywick Personal Bookkeeping".
std::string BannerLine();
// Writes one line to the printer channel (CR LF added).
void PrintLine(std::string_view cp437);

// The page layout of the date-range reports.
class TReportPage {
 public:
  TReportPage(std::string title, std::string fileName);
  void PrintHeading(std::string_view columnHeader);  // LineNo := 8
  void CountLine(std::string_view repeatedHeader);
  void FinishReport();
  int LineNo = 8;

 private:
  void PrintHeadingBody(std::string_view columnHeader);
  std::string title_;
  std::string fileName_;
};
