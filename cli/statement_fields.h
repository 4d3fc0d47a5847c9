#pragma once
// Field readers shared by the statement formats: amounts, dates, check numbers, texts.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/statement.h"
#include "common/date.h"

namespace cli {

// "1234.56", "-1,234.56", "+12", "$12.00", "-$12", "- $220.00", "(12.00)", "12.00-", "12,50"
// (a lone comma with one or two digits after it is a decimal comma), "-1.001,00" and
// "1'234.50" (thousands by points or apostrophes where the decimal mark is a comma or a point
// after them). Blanks around are
// allowed. Rounded to the cent, half away from zero, from the digits as written. False for
// anything else, and for a value too large to be a Real48.
bool ReadAmount(std::string_view text, double& out);
// True when the amount is written with a sign or parentheses.
bool AmountHasSign(std::string_view text);

// A date by a pattern of YYYY, YY (the year of its century nearest to today), MM, M, DD, D and
// literal characters, e.g. "MM/DD/YYYY", "DD.MM.YYYY", "YYYYMMDD". MM and DD take one or two digits
// unless a digit follows them in the pattern. A pattern with "%" is read as strptime reads it
// ("%d/%m/%Y",
// "%Y-%m-%d %H:%M:%S"; also %y (as YY) %e %b %B %I %p). The date must be a real calendar date.
bool ReadDate(std::string_view text, std::string_view pattern, TDate& out);
// The date of a date with a time of day after a blank or a "T" ("2020-01-23 08:26:29",
// "2017-04-25T03:15:53"); the text itself when no time follows.
std::string_view WithoutTime(std::string_view text);

// A check number: digits only, leading zeros dropped ("0000001001" is 1001); 0 for none or
// for anything else. It may be more than the register holds (see kLargestCheckNum).
int32_t ReadCheckNum(std::string_view text);

// The bank's word for a transaction type ("ATM", "DEP", "FEE", "CHECK", ...).
BankKind KindFromWord(std::string_view word);

// Statement text (UTF-8, or Latin-1 when it is not valid UTF-8) as a register description:
// controls and runs of blanks become one blank, trimmed, mapped to CP437 ('?' for what the
// code page lacks), cut to 20 characters.
std::string DescriptionText(std::string_view raw);
// The same text kept as written (blanks and all), as our own exports write a description.
std::string RecordText(std::string_view raw);
// Statement text as UTF-8: as it is when it is UTF-8, else read as Latin-1.
std::string StatementUtf8(std::string_view raw);

// Text from a statement as a message may print it: control bytes (NUL, ESC, ...), C1
// controls and bytes that are not UTF-8 shown as \xNN, so a file cannot send the terminal
// commands; the rest as it is.
std::string ShownText(std::string_view raw);

std::string_view Trim(std::string_view s);
// Lower case ASCII letters and digits only: "Check No." -> "checkno".
std::string Folded(std::string_view s);

}  // namespace cli
