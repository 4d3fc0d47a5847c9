#pragma once
// The date range of the printed reports and of the exports: six numbers read from texts the
// way the "Select Date Range" dialog reads them, and the test of a record's date against it.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/entry_fields.h"

struct TDateRange {
  uint16_t StartMonth = 0, StartDay = 0, StartYear = 0;
  uint16_t EndMonth = 0, EndDay = 0, EndYear = 0;
  // The texts the numbers came from, after default and year replacements.
  std::string StartMonthText, StartDayText, StartYearText;
  std::string EndMonthText, EndDayText, EndYearText;
};

// The range for the six texts of the "Select Date Range" dialog: a text that does not
// convert (an empty one) gives its default (0/0/0 to 13/32/9999) and the default's text;
// a year below 100 is the year of that century nearest to today's.
TDateRange DateRangeFromTexts(std::string_view startMonth, std::string_view startDay,
                              std::string_view startYear, std::string_view endMonth,
                              std::string_view endDay, std::string_view endYear);
// The dialog's six texts, checked: an empty field is the beginning or the end; a typed
// month is 1..12, a typed day 1..31 (2/31 ends February), a typed year one from 1900 to
// 9999 (two digits: of the nearest century). Anything else is refused, naming the end
// ("Start: 2/45/2026 is not a date"), with Field the text's place in the order of the
// arguments (start month 0 .. end year 5).
TFieldCheck ReadDateRange(std::string_view startMonth, std::string_view startDay,
                          std::string_view startYear, std::string_view endMonth,
                          std::string_view endDay, std::string_view endYear, TDateRange& out);
// Splits "M/D/YYYY", as the command line and the Go to Date dialog take a date, into the
// three texts DateRangeFromTexts reads. False unless there are three parts, each a whole
// decimal number, that make a day of the calendar from 1900 to 9999 (a year below 100
// being one of the nearest century).
bool ReadDateText(std::string_view text, std::string& month, std::string& day, std::string& year);
// Both ends included; dates are compared as numbers (year, month, day), never validated.
bool InDateRange(uint16_t year, uint16_t month, uint16_t day, const TDateRange& range);
