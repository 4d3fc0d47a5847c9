#include "common/convert.h"

#include <locale.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/convert_fields.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The "C" locale, so that the decimal point is '.' whatever the user's locale says.
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
  return loc;
}

void AppendPadded(std::string& out, std::string_view s, int width) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - s.size(), ' ');
  }
  out.append(s);
}

// Appends the text from `first` to `end`, right-aligned in `width` columns. Reports format
// a few numbers per line over thousands of lines, so the blanks go into `buf` in front of
// the text when they fit there, and the field is a single append.
void AppendPadded(std::string& out, char* buf, char* first, char* end, int width) {
  const std::ptrdiff_t len = end - first;
  if (width > len && width - len <= first - buf) {
    first -= width - len;
    std::memset(first, ' ', static_cast<std::size_t>(width - len));
  }
  AppendPadded(out, std::string_view(first, static_cast<std::size_t>(end - first)), width);
}

// Blanks a number's buffer holds in front of its text.
constexpr std::size_t kPadRoom = 32;

}  // namespace

bool ValInt(std::string_view text, int32_t& out) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  const int64_t limit = int64_t{INT32_MAX} + (negative ? 1 : 0);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + digit;
    if (value > limit) return false;
  }
  out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

namespace {

// A decimal number by Val's rules into `v` (which may then be infinite); false when the
// text is not one.
bool ParseReal(std::string_view text, double& v) {
  const std::size_t start = SkipBlanks(text);
  std::size_t i = start;
  const auto digits = [&] {
    std::size_t n = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++n;
    return n;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != text.size()) return false;

  const std::string number(text.substr(start));
  errno = 0;
  v = strtod_l(number.c_str(), nullptr, CLocale());
  return true;
}

}  // namespace

bool ValReal(std::string_view text, Real48& out) {
  double v = 0.0;
  if (!ParseReal(text, v) || !std::isfinite(v)) return false;
  return Real48::TryFromDouble(v, out);
}

bool RealOutOfRange(std::string_view text) {
  double v = 0.0;
  Real48 r;
  return ParseReal(text, v) && (!std::isfinite(v) || !Real48::TryFromDouble(v, r));
}

void AppendInt(std::string& out, int64_t value, int width) {
  char buf[kPadRoom + 24];
  char* const end = buf + sizeof buf;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* first = PutDigitsBackwards(magnitude, end);
  if (value < 0) *--first = '-';
  AppendPadded(out, buf, first, end, width);
}

std::string IntStr(int64_t value, int width) {
  std::string s;
  AppendInt(s, value, width);
  return s;
}

namespace {

// The text of an amount whose cents fit 64 bits, written backwards ending just before `end`
// (room for 22 characters); returns the first, or nullptr for any other value.
// Reports and views format many amounts; integer digits avoid printf's big-number path.
char* SmallAmountText(double value, char* end) {
  uint64_t c = 0;
  if (!SmallAmountCents(value, c)) return nullptr;
  char* first = end - 2;
  std::memcpy(first, convert_detail::PairOf(convert_detail::kDigitPairs, c % 100), 2);
  *--first = '.';
  first = PutDigitsBackwards(c / 100, first);
  if (value < 0.0) *--first = '-';
  return first;
}

// `text` right-aligned in `width` columns at `out`; returns the end. Fields are a few
// characters long, which plain loops copy faster than calls to memset and memcpy.
char* PutPadded(char* out, std::string_view text, int width) {
  for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) *out++ = ' ';
  for (const char c : text) *out++ = c;
  return out;
}

}  // namespace

void AppendAmount(std::string& out, double value, int width) {
  char buf[kPadRoom + 32];
  char* const end = buf + sizeof buf;
  if (char* first = SmallAmountText(value, end)) {
    AppendPadded(out, buf, first, end, width);
    return;
  }
  if (!std::isfinite(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    AppendPadded(out, text, width);
    return;
  }
  const double x = std::fabs(value);
  const double p = x * 100.0;
  const double err = std::fma(x, 100.0, -p);
  double cents = std::floor(p);
  if ((p - cents - 0.5) + err >= 0.0) cents += 1.0;
  char big[400];
  std::snprintf(big, sizeof big, "%.0f", cents);
  std::string digits(big);
  digits.insert(digits.size() - 2, 1, '.');
  if (value < 0.0) digits.insert(0, 1, '-');
  AppendPadded(out, digits, width);
}

char* PutInt(char* out, int64_t value, int width) {
  char buf[24];
  char* const end = buf + sizeof buf;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* first = PutDigitsBackwards(magnitude, end);
  if (value < 0) *--first = '-';
  return PutPadded(out, std::string_view(first, static_cast<std::size_t>(end - first)), width);
}

char* PutAmount(char* out, Real48 value, int width) {
  char buf[32];
  char* const end = buf + sizeof buf;
  if (const char* first = SmallAmountText(value.ToDouble(), end)) {
    return PutPadded(out, std::string_view(first, static_cast<std::size_t>(end - first)), width);
  }
  std::string text;  // beyond 2^64 cents: rare enough for the general path
  AppendAmount(text, value, 0);
  return PutPadded(out, text, width);
}

double RoundedToCents(double value) {
  uint64_t cents = 0;
  if (!SmallAmountCents(value, cents)) return value;
  const double rounded = static_cast<double>(cents) / 100.0;
  return value < 0.0 ? -rounded : rounded;
}

void AppendAmount(std::string& out, Real48 value, int width) {
  AppendAmount(out, value.ToDouble(), width);
}

std::string AmountStr(Real48 value, int width) {
  return AmountStr(value.ToDouble(), width);
}

std::string AmountStr(double value, int width) {
  std::string s;
  AppendAmount(s, value, width);
  return s;
}

std::string FitWidth(std::string_view s, int width) {
  if (width <= 0) return {};
  std::string r(s.substr(0, static_cast<std::size_t>(width)));
  r.resize(static_cast<std::size_t>(width), ' ');
  return r;
}
