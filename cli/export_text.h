#pragma once
// What the three export formats share: record texts as UTF-8, dates, amounts, card names.
#include <string>
#include <string_view>

#include "common/date.h"
#include "common/real48.h"
#include "data/card_file.h"

namespace cli {

// CP437 record bytes as UTF-8; NUL (which has no glyph) becomes a blank.
std::string Utf8Text(std::string_view cp437);
// "YYYY-MM-DD" of the stored numbers, whatever they are.
std::string IsoDate(const TDate& d);
// The nearest real calendar date (year 1..9999, month 1..12, day within the month), for
// formats whose readers refuse others; true when it had to change.
bool CalendarDate(const TDate& d, TDate& out);
// Two decimals, a point, a minus sign when negative: "-25.00".
std::string Money(Real48 v);
std::string Money(double v);
// The register's six-character type name without its trailing blanks.
std::string TrimmedName(std::string_view name);
// "BANK DESC" of a card, as UTF-8 with single blanks.
std::string CardName(const TCardRec& card);

}  // namespace cli
