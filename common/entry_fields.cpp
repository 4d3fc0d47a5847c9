/*
 * Turns dates and amounts into field texts and typed texts back into values. The amount, check
 * number and date readers return nothing on success, otherwise a refusal carrying the field place
 * the caller passed in. Whole numbers go through ReadWhole, which trims blanks and checks the
 * range, and years are widened on top of that.
 */
#include "common/entry_fields.h"

#include <cstdint>
#include <cstdio>

#include "common/convert.h"
#include "common/money_text.h"

namespace {

std::string Cut(std::string s, int capacity) {
  if (s.size() > static_cast<std::size_t>(capacity)) s.resize(static_cast<std::size_t>(capacity));
  return s;
}

std::string PadLeft(std::string s, int width) {
  // The test also keeps the unsigned subtraction from wrapping when the text is already wider.
  if (s.size() < static_cast<std::size_t>(width)) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

TDateTexts DateFieldTexts(uint16_t year, uint16_t month, uint16_t day) {
  return {Cut(IntStr(month, kMonthFieldLen), kMonthFieldLen),
          Cut(IntStr(day, kDayFieldLen), kDayFieldLen),
          Cut(IntStr(year, kYearFieldLen), kYearFieldLen)};
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole number from `low` to `high`, blanks around it ignored.
bool ReadWhole(std::string_view text, int32_t low, int32_t high, int32_t& out) {
  int32_t v = 0;
  // On failure out is untouched, so ReadDateFields still holds 0 for a bad month or day.
  if (!ValInt(Trim(text), v) || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

TFieldCheck ReadAmountField(std::string_view name, std::string_view text, std::size_t field,
                            bool emptyIsZero, Real48& out) {
  switch (ReadMoney(text, out)) {
    case TMoneyRead::Ok:
      return std::nullopt;
    case TMoneyRead::OutOfRange:
      return TRefusal{field, {}, true};
    case TMoneyRead::Empty:
      if (emptyIsZero) {
        out = Real48();
        return std::nullopt;
      }
      return TRefusal{field, std::string(name) + ": no amount typed"};
    case TMoneyRead::NotAmount:
      break;
  }
  return TRefusal{field, std::string(name) + ": " + std::string(Trim(text)) + " is not an amount"};
}

TFieldCheck ReadCheckNumber(std::string_view text, std::size_t field, int16_t& out) {
  int32_t v = 0;
  // Blank text is settled first, because it does not convert and would be refused below.
  if (Trim(text).empty()) {
    out = 0;
    return std::nullopt;
  }
  // The upper bound is what makes the narrowing to int16_t lossless.
  if (!ReadWhole(text, 0, INT16_MAX, v))
    return TRefusal{field, "Number: " + std::string(Trim(text)) + " is not a check number"};
  out = static_cast<int16_t>(v);
  return std::nullopt;
}

bool ReadYearText(std::string_view text, uint16_t& year) {
  int32_t v = 0;
  if (!ReadWhole(text, 0, 9999, v)) return false;
  // Widening comes before the 1900 test, so 26 passes as a full year while 150 is refused.
  if (v < 100) v = NearestCenturyYear(static_cast<uint16_t>(v));
  if (v < 1900) return false;
  year = static_cast<uint16_t>(v);
  return true;
}

TFieldCheck ReadDateFields(std::string_view month, std::string_view day, std::string_view year,
                           std::size_t monthField, TDate& out) {
  int32_t m = 0;
  int32_t d = 0;
  TDate date;
  const bool monthOk = ReadWhole(month, 1, 12, m);
  const bool dayOk = ReadWhole(day, 1, 31, d);
  const bool yearOk = ReadYearText(year, date.Year);
  date.Month = static_cast<uint16_t>(m);
  date.Day = static_cast<uint16_t>(d);
  if (monthOk && dayOk && yearOk && IsCalendarDate(date)) {
    out = date;
    return std::nullopt;
  }
  // The first bad part is named, month before day before year. When each part is fine alone but
  // the calendar lacks the day, as with 2/30/2024, the day is named.
  const std::size_t wrong = !monthOk ? monthField
                                     : (!dayOk    ? monthField + 1
                                        : !yearOk ? monthField + 2
                                                  : monthField + 1);
  return TRefusal{wrong, std::string(Trim(month)) + "/" + std::string(Trim(day)) + "/" +
                             std::string(Trim(year)) + " is not a date"};
}

std::string FittedAmountText(Real48 amount, int width) {
  std::string s = AmountStr(amount, width);
  if (s.size() <= static_cast<std::size_t>(width)) return s;
  char buf[64];
  const double v = amount.ToDouble();
  // Decimals are given up before digits: 1234567.89 in width 8 fails as 1234567.9, then fits as
  // 1234568 with one blank in front.
  for (int decimals = 1; decimals >= 0; --decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::string_view(buf).size() <= static_cast<std::size_t>(width)) return PadLeft(buf, width);
  }
  // Mantissa decimals go one at a time: 123456789 in width 6 goes from 1.235E+08 down to 1E+08,
  // the first that fits.
  for (int digits = 3; digits >= 0; --digits) {
    std::snprintf(buf, sizeof buf, "%.*E", digits, v);
    if (std::string_view(buf).size() <= static_cast<std::size_t>(width)) break;
  }
  return PadLeft(Cut(buf, width), width);
}
