/*
 * Builds the text of the printing notice; the range form adds the start and end dates to the plain
 * one.
 */
#include <cstdint>

#include "common/convert.h"
#include "ui/report_page.h"

std::string PrintingNoticeText() {
  return "\x03Please Wait Printing...";
}

// Shows the range's texts, not its numbers, each fitted to its width.
std::string PrintingNoticeText(const TDateRange& range) {
  return PrintingNoticeText() + "\rStart : " + FitWidth(range.StartMonthText, 2) + "/" +
         FitWidth(range.StartDayText, 2) + "/" + FitWidth(range.StartYearText, 4) +
         "\rEnd   : " + FitWidth(range.EndMonthText, 2) + "/" + FitWidth(range.EndDayText, 2) +
         "/" + FitWidth(range.EndYearText, 4);
}
