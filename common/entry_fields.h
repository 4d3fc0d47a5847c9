#pragma once
// The date and amount fields of the entry dialogs: the texts they are filled with, what
// the typed texts convert to, and the rule that an edited record keeps a stored value the
// user left as it was shown.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/real48.h"

// Capacities of the date fields.
inline constexpr int kMonthFieldLen = 2;
inline constexpr int kDayFieldLen = 2;
inline constexpr int kYearFieldLen = 4;

struct TDateTexts {
  std::string Month;
  std::string Day;
  std::string Year;
};

// The date right-aligned in its fields, each cut to its field's capacity.
TDateTexts DateFieldTexts(uint16_t year, uint16_t month, uint16_t day);

// A whole-number field: its low 16 bits, or `fallback` when the text does not convert.
uint16_t WordField(std::string_view text, uint16_t fallback);
// A year field: 1990 when the text does not convert; a year below 100 (as an unsigned
// 16-bit number, so a negative entry is not raised) gets 1900 added.
uint16_t YearField(std::string_view text);
// An amount field: 0 when the text does not convert.
Real48 AmountField(std::string_view text);
// An amount as a field of `width` characters shows it: 2 decimals right-aligned when they
// fit, otherwise fewer decimals, then an exponent; never a cut number. Each text reads back
// as a number close to the amount.
std::string FittedAmountText(Real48 amount, int width);

// The value of an edited field: the stored one while the text is the one shown, since the
// text cannot always hold it exactly (an amount cut by its field, a year below 100).
template <typename T>
T KeepUnlessRetyped(std::string_view shown, std::string_view typed, const T& stored,
                    const T& converted) {
  return typed == shown ? stored : converted;
}
