#include "common/date_range.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/convert.h"
#include "common/date.h"

namespace {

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

// A two-digit year is one of the 1900s.
void WidenYear(uint16_t& year, std::string& text) {
  if (year >= 100) return;
  year = static_cast<uint16_t>(year + 1900);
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
  WidenYear(r.StartYear, r.StartYearText);
  WidenYear(r.EndYear, r.EndYearText);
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
  const int32_t fullYear = values[2] < 100 ? values[2] + 1900 : values[2];
  return IsCalendarDate({static_cast<uint16_t>(fullYear), static_cast<uint16_t>(values[0]),
                         static_cast<uint16_t>(values[1])});
}
