#pragma once
// The lines of the checkbook account report, apart from any screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/check_file.h"
#include "ui/report_page.h"

inline constexpr std::string_view kCheckbookReportTitle =
    "                         Checkbook Account Output";
inline constexpr std::string_view kCheckbookReportHeader =
    "   Date   |CNum| Transaction |     Description     |   Amount   |  Balance   | *";
inline constexpr std::string_view kCheckbookReportRepeatedHeader =
    "Date      |CNum| Transaction |     Description     |   Amount   |  Balance   | *";

// One record's line: date, check number, type, description, amount, stored balance, paid mark.
std::string CheckbookReportLine(const TCheckRec& rec);
void AppendCheckbookReportLine(std::string& line, const TCheckRec& rec);

// The report fed one record at a time, in file order; Finish ends the last page.
class TCheckbookReportWriter {
 public:
  TCheckbookReportWriter(TLineSink& out, const TDateRange& range, const std::string& fileName);
  void Record(const TCheckRec& rec);
  void Finish();

 private:
  TLineSink& out_;
  TReportPage page_;
  TDateWindow dates_;
};

// Records first..first+n-1 of the register, read in one call.
using TCheckRangeRead = std::function<std::vector<TCheckRec>(int32_t first, int32_t n)>;

// The whole report for the `count` records of the register, in file order, read a block
// of records at a time: one call per record would cost more than the line it prints.
void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TCheckRangeRead& readRange);

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range, const std::string& fileName);
