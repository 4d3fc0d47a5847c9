#pragma once
// The shared text-to-number conversion (Pascal Val rules) and number-to-text formatting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/real48.h"

// Whole number: leading blanks skipped, optional sign, decimal digits, or "$" and hex digits.
// The whole text must be used; empty text, a trailing blank or any other character fails.
// Values outside the 32-bit range fail. On failure `out` is left unchanged.
bool ValInt(std::string_view text, int32_t& out);

// Decimal number: leading blanks skipped, optional sign, digits with an optional fraction
// and an optional exponent (E or e, optional sign). Same failure rules as ValInt; a value
// outside the Real48 range also fails, so no such value is ever stored.
bool ValReal(std::string_view text, Real48& out);
// Whether `text` is a decimal number by those rules whose value the Real48 format cannot
// hold: such a number is refused with a message where an entry field would otherwise
// quietly take its default.
bool RealOutOfRange(std::string_view text);

// Integer right-aligned with blanks in `width` columns; a wider number takes what it needs.
std::string IntStr(int64_t value, int width);

// Amount with 2 decimals right-aligned in `width` columns: rounded half away from zero on
// the exact value, "-0.00" kept for a small negative, a wider value takes what it needs.
std::string AmountStr(Real48 value, int width);
std::string AmountStr(double value, int width);

// The value AmountStr writes for `value`: the nearest cent, rounded the same way; a value
// beyond 2^64 cents (no cents to speak of) or not finite is returned as it is.
double RoundedToCents(double value);

// The same texts appended to `out`, for lines built from many fields.
void AppendInt(std::string& out, int64_t value, int width);
void AppendAmount(std::string& out, Real48 value, int width);
void AppendAmount(std::string& out, double value, int width);

// The same texts written at `out`, for lines built in a buffer; each returns the end of
// what it wrote. `out` must have room for the width or the longest text, whichever is more.
inline constexpr std::size_t kMaxIntChars = 20;     // a sign and 19 digits
inline constexpr std::size_t kMaxAmountChars = 48;  // Real48 at most 43: sign, 39 digits, ".00"
char* PutInt(char* out, int64_t value, int width);
char* PutAmount(char* out, Real48 value, int width);

// The first `width` characters of `s`, padded with blanks on the right to exactly `width`;
// empty for a width of 0 or less.
std::string FitWidth(std::string_view s, int width);
