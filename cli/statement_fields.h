#pragma once
// Field readers shared by the statement formats: amounts, dates, check numbers, texts.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/statement.h"
#include "common/date.h"

namespace cli {

// "1234.56", "-1,234.56", "+12", "$12.00", "-$12", "(12.00)", "12,50" (a lone comma with
// one or two digits after it is a decimal comma). Blanks around are allowed. False for
// anything else, and for a value too large to be a Real48.
bool ReadAmount(std::string_view text, double& out);

// A date by a pattern of YYYY, YY (20YY), MM, M, DD, D and literal characters, e.g.
// "MM/DD/YYYY", "DD.MM.YYYY", "YYYYMMDD". MM and DD take one or two digits unless a digit
// follows them in the pattern. The date must be a real calendar date.
bool ReadDate(std::string_view text, std::string_view pattern, TDate& out);
bool IsCalendarDate(const TDate& d);

// A check number: digits only, 1..32767 (the register holds 16 bits); else 0.
int16_t ReadCheckNum(std::string_view text);

// The bank's word for a transaction type ("ATM", "DEP", "FEE", "CHECK", ...).
BankKind KindFromWord(std::string_view word);

// Statement text (UTF-8, or Latin-1 when it is not valid UTF-8) as a register description:
// controls and runs of blanks become one blank, trimmed, mapped to CP437 ('?' for what the
// code page lacks), cut to 20 characters.
std::string DescriptionText(std::string_view raw);

std::string_view Trim(std::string_view s);
// Lower case ASCII letters and digits only: "Check No." -> "checkno".
std::string Folded(std::string_view s);

}  // namespace cli
