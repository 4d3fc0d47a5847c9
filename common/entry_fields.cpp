/*
 * Turns stored dates and amounts into texts for fields of fixed width, and typed texts back into
 * numbers, where a text that does not convert yields a fallback value, not an error.
 */
#include "common/entry_fields.h"

#include <cstdio>

#include "common/convert.h"

namespace {

std::string Cut(std::string s, int capacity) {
  if (s.size() > static_cast<std::size_t>(capacity)) s.resize(static_cast<std::size_t>(capacity));
  return s;
}

std::string PadLeft(std::string s, int width) {
  if (s.size() < static_cast<std::size_t>(width)) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

// Cut keeps the leading characters, so a year of 12345 shows as 1234.
TDateTexts DateFieldTexts(uint16_t year, uint16_t month, uint16_t day) {
  return {Cut(IntStr(month, kMonthFieldLen), kMonthFieldLen),
          Cut(IntStr(day, kDayFieldLen), kDayFieldLen),
          Cut(IntStr(year, kYearFieldLen), kYearFieldLen)};
}

uint16_t WordField(std::string_view text, uint16_t fallback) {
  int32_t v = 0;
  if (!ValInt(text, v)) return fallback;
  // The value wraps modulo 65536: -1 gives 65535 and 70000 gives 4464.
  return static_cast<uint16_t>(static_cast<uint32_t>(v));
}

uint16_t YearField(std::string_view text) {
  uint16_t year = WordField(text, 1990);
  if (year < 100) year = static_cast<uint16_t>(year + 1900);
  return year;
}

Real48 AmountField(std::string_view text) {
  Real48 v;
  return ValReal(text, v) ? v : Real48();
}

std::string FittedAmountText(Real48 amount, int width) {
  std::string s = AmountStr(amount, width);
  if (s.size() <= static_cast<std::size_t>(width)) return s;
  // A Real48 stays below 2^127, so 39 digits, a sign and one decimal fit.
  char buf[64];
  const double v = amount.ToDouble();
  // In width 6, 12345.67 fails as 12345.7 and fits as 12346.
  for (int decimals = 1; decimals >= 0; --decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::string_view(buf).size() <= static_cast<std::size_t>(width)) return PadLeft(buf, width);
  }
  // In width 7, 1234567890 is shortened to 1.2E+09.
  for (int digits = 3; digits >= 0; --digits) {
    std::snprintf(buf, sizeof buf, "%.*E", digits, v);
    if (std::string_view(buf).size() <= static_cast<std::size_t>(width)) break;
  }
  return PadLeft(Cut(buf, width), width);
}
