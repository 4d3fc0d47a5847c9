#include "common/entry_fields.h"

#include "common/convert.h"

namespace {

std::string Cut(std::string s, int capacity) {
  if (s.size() > static_cast<std::size_t>(capacity)) s.resize(static_cast<std::size_t>(capacity));
  return s;
}

}  // namespace

TDateTexts DateFieldTexts(uint16_t year, uint16_t month, uint16_t day) {
  return {Cut(IntStr(month, kMonthFieldLen), kMonthFieldLen),
          Cut(IntStr(day, kDayFieldLen), kDayFieldLen),
          Cut(IntStr(year, kYearFieldLen), kYearFieldLen)};
}

uint16_t WordField(std::string_view text, uint16_t fallback) {
  int32_t v = 0;
  if (!ValInt(text, v)) return fallback;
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
