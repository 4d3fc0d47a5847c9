#pragma once
// Money as people type it: "1,200.00", "$12.50", "(30)", "45-", "1.200,50".
#include <string_view>

#include "common/real48.h"

enum class TMoneyRead {
  Ok,
  Empty,       // nothing but blanks
  NotAmount,   // text that is not an amount ("12,50", "12.5x", "$FF")
  OutOfRange,  // an amount the records cannot hold
};

// Reads `text` as an amount of money, rounded to the cent half away from zero (on the
// decimal digits typed, so 12.345 is 12.35) before it is held as a Real48.
//  - blanks around the text are ignored;
//  - a leading "$" may stand before the digits (after a leading sign, or inside brackets);
//  - a sign: "-" or "+" in front, "-" behind, or the whole amount in parentheses;
//  - a decimal point, with "," between groups of three digits ("1,200.00"); or a decimal
//    comma after groups separated by "." ("1.200,50"). A single "," followed by exactly
//    three digits is a thousands separator ("5,000"); any other lone comma ("12,50") is
//    refused, since it could be either and a wrong guess moves money by a factor of 100;
//  - an exponent ("1.5E2") as the conversion of any number reads it, without separators.
TMoneyRead ReadMoney(std::string_view text, Real48& out);
