#pragma once
// The lines of the checkbook account report, apart from any screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  uint64_t first_;  // the range's ends as DateKey values
  uint64_t last_;
};

// The whole report for `count` records read by `read(position, record)`, in file order.
template <class Read>
void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, Read&& read) {
  TCheckbookReportWriter writer(out, range, fileName);
  TCheckRec rec;
  for (int32_t i = 0; i < count; ++i) {
    read(i, rec);
    writer.Record(rec);
  }
  writer.Finish();
}

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range, const std::string& fileName);
