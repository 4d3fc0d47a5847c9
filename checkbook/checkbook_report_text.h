#pragma once
// The lines of the checkbook account report, apart from any screen.
#include <array>
#include <cstddef>
#include <cstdint>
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

// The whole report for the `count` records of the register, in file order, formatted
// straight from the records' bytes as `read` gives them, a block at a time.
void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TRecordBytesRead& read);

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range, const std::string& fileName);
