#include "common/date_range.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/convert.h"
#include "common/date.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == s.npos ? std::string_view() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One field of the range: its number, or the default when the text does not convert; the
// text is then replaced by the default's text too.
uint16_t ConvertField(std::string_view text, uint16_t fallback, std::string& textOut) {
  int32_t value = 0;
  if (ValInt(text, value)) {
    textOut = std::string(text);
    return static_cast<uint16_t>(value);  // stored in a 16-bit unsigned field
  }
  textOut = std::to_string(fallback);
  return fallback;
}

// A two-digit year is the one of its century nearest to today's; the start year's default
// of 0 is 1900, the beginning of the books.
void WidenYear(uint16_t& year, std::string& text, bool typed) {
  if (year >= 100) return;
  year = typed ? NearestCenturyYear(year) : static_cast<uint16_t>(year + 1900);
  text = IntStr(year, 4);
}

}  // namespace

TDateRange DateRangeFromTexts(std::string_view startMonth, std::string_view startDay,
                              std::string_view startYear, std::string_view endMonth,
                              std::string_view endDay, std::string_view endYear) {
  TDateRange r;
  r.StartMonth = ConvertField(startMonth, 0, r.StartMonthText);
  r.StartDay = ConvertField(startDay, 0, r.StartDayText);
  r.StartYear = ConvertField(startYear, 0, r.StartYearText);
  r.EndMonth = ConvertField(endMonth, 13, r.EndMonthText);
  r.EndDay = ConvertField(endDay, 32, r.EndDayText);
  r.EndYear = ConvertField(endYear, 9999, r.EndYearText);
  int32_t typed = 0;
  WidenYear(r.StartYear, r.StartYearText, ValInt(startYear, typed));
  WidenYear(r.EndYear, r.EndYearText, ValInt(endYear, typed));
  return r;
}

bool InDateRange(uint16_t year, uint16_t month, uint16_t day, const TDateRange& range) {
  const bool afterStart =
      year == range.StartYear
          ? (month == range.StartMonth ? day >= range.StartDay : month >= range.StartMonth)
          : year >= range.StartYear;
  const bool beforeEnd = year == range.EndYear ? (month == range.EndMonth ? day <= range.EndDay
                                                                          : month <= range.EndMonth)
                                               : year <= range.EndYear;
  return afterStart && beforeEnd;
}

bool ReadDateText(std::string_view text, std::string& month, std::string& day, std::string& year) {
  const std::size_t a = text.find('/');
  const std::size_t b = a == std::string_view::npos ? a : text.find('/', a + 1);
  if (b == std::string_view::npos || text.find('/', b + 1) != std::string_view::npos) return false;
  month = text.substr(0, a);
  day = text.substr(a + 1, b - a - 1);
  year = text.substr(b + 1);
  int32_t v = 0;
  std::array<int32_t, 3> values{};
  std::size_t i = 0;
  for (const std::string* part : {&month, &day, &year}) {
    if (part->empty() || part->front() == '$' || !ValInt(*part, v) || v < 0 || v > 65535)
      return false;
    values[i++] = v;
  }
  // A day the calendar does not have (13/1/2024, 2/30/2024) is a typing error, not a range.
  uint16_t fullYear = 0;
  return ReadYearText(year, fullYear) && IsCalendarDate({fullYear, static_cast<uint16_t>(values[0]),
                                                         static_cast<uint16_t>(values[1])});
}

namespace {

// One end of the range as typed: each field empty or a number in its range. The day is not
// held to its month: 2/31 ends February, and takes in a record of 2/30 that an old file may
// hold.
TFieldCheck ReadRangeEnd(const char* name, std::string_view month, std::string_view day,
                         std::string_view year, std::size_t monthField) {
  const auto blank = [](std::string_view t) { return Trimmed(t).empty(); };
  const auto trim = [](std::string_view t) { return std::string(Trimmed(t)); };
  const auto whole = [&](std::string_view t, int32_t high, int32_t& v) {
    return ValInt(trim(t), v) && v >= 1 && v <= high;
  };
  int32_t m = 0;
  int32_t d = 0;
  uint16_t y = 0;
  std::optional<std::size_t> wrong;
  if (!blank(year) && !ReadYearText(year, y)) wrong = monthField + 2;
  if (!blank(day) && !whole(day, 31, d)) wrong = monthField + 1;
  if (!blank(month) && !whole(month, 12, m)) wrong = monthField;
  if (!wrong) return std::nullopt;
  return TRefusal{*wrong, std::string(name) + ": " + trim(month) + "/" + trim(day) + "/" +
                              trim(year) + " is not a date"};
}

}  // namespace

TFieldCheck ReadDateRange(std::string_view startMonth, std::string_view startDay,
                          std::string_view startYear, std::string_view endMonth,
                          std::string_view endDay, std::string_view endYear, TDateRange& out) {
  if (TFieldCheck r = ReadRangeEnd("Start", startMonth, startDay, startYear, 0)) return r;
  if (TFieldCheck r = ReadRangeEnd("End", endMonth, endDay, endYear, 3)) return r;
  // Blanks around a number are no part of it.
  const auto t = Trimmed;
  out = DateRangeFromTexts(t(startMonth), t(startDay), t(startYear), t(endMonth), t(endDay),
                           t(endYear));
  return std::nullopt;
}
