#pragma once
// The number, date and amount fields of the entry dialogs: the texts they are filled with,
// and what the typed texts are read as, or why they are refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/date.h"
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

// Why a dialog refuses what was typed: the input line to put the cursor back in (its
// place among the dialog's input lines, in insertion order) and the text of the box, or
// an amount the records cannot hold, which has a box of its own.
struct TRefusal {
  std::size_t Field = 0;
  std::string Text;
  bool OutOfRange = false;
};
using TFieldCheck = std::optional<TRefusal>;  // nothing: the field was read

// An amount field named `name` ("Amount"), rounded to the cent: "<name>: <text> is not an
// amount" when it is not one. An empty field is 0 when `emptyIsZero`, refused otherwise.
TFieldCheck ReadAmountField(std::string_view name, std::string_view text, std::size_t field,
                            bool emptyIsZero, Real48& out);
// A check number: a whole number from 0 to 32767 (blanks around it ignored, "$" and hex
// digits read as the plain conversion does); an empty field is 0, no number.
TFieldCheck ReadCheckNumber(std::string_view text, std::size_t field, int16_t& out);
// A year as typed: a whole number, two digits at most meaning the year of that century
// nearest to today's; false for anything else or a year outside 1900..9999.
bool ReadYearText(std::string_view text, uint16_t& year);
// The three date fields (`monthField` the month's place, day and year the two after it)
// as a day of the calendar from 1900 to 9999: "<m>/<d>/<y> is not a date" otherwise,
// with the cursor in the first field that is wrong.
TFieldCheck ReadDateFields(std::string_view month, std::string_view day, std::string_view year,
                           std::size_t monthField, TDate& out);
// The same into the Year, Month and Day of a record, left alone on a refusal.
template <typename Rec>
TFieldCheck ReadDateInto(std::string_view month, std::string_view day, std::string_view year,
                         std::size_t monthField, Rec& rec) {
  TDate date;
  if (TFieldCheck r = ReadDateFields(month, day, year, monthField, date)) return r;
  rec.Year = date.Year;
  rec.Month = date.Month;
  rec.Day = date.Day;
  return std::nullopt;
}

// An amount as a field of `width` characters shows it: 2 decimals right-aligned when they
// fit, otherwise fewer decimals, then an exponent; never a cut number. Each text reads back
// as a number close to the amount.
std::string FittedAmountText(Real48 amount, int width);
