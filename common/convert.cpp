#include "common/convert.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Writes the decimal digits of `n` backwards, ending just before `end`; returns the first.
char* Digits(uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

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

bool ValReal(std::string_view text, Real48& out) {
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
  const double v = strtod_l(number.c_str(), nullptr, CLocale());
  if (!std::isfinite(v)) return false;
  return Real48::TryFromDouble(v, out);
}

void AppendInt(std::string& out, int64_t value, int width) {
  char buf[24];
  char* const end = buf + sizeof buf;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* first = Digits(magnitude, end);
  if (value < 0) *--first = '-';
  AppendPadded(out, std::string_view(first, static_cast<std::size_t>(end - first)), width);
}

std::string IntStr(int64_t value, int width) {
  std::string s;
  AppendInt(s, value, width);
  return s;
}

void AppendAmount(std::string& out, double value, int width) {
  if (!std::isfinite(value)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    AppendPadded(out, buf, width);
    return;
  }
  // Cents rounded half away from zero on the exact value: p + err is exactly |value| * 100.
  const double x = std::fabs(value);
  const double p = x * 100.0;
  const double err = std::fma(x, 100.0, -p);
  double cents = std::floor(p);
  if ((p - cents - 0.5) + err >= 0.0) cents += 1.0;

  if (cents < 18446744073709551616.0) {  // 2^64: the cents fit a 64-bit integer exactly
    // Reports and views format many amounts; integer digits avoid printf's big-number path.
    const auto c = static_cast<uint64_t>(cents);
    char buf[32];
    char* const end = buf + sizeof buf;
    char* first = end;
    *--first = static_cast<char>('0' + c % 10);
    *--first = static_cast<char>('0' + c / 10 % 10);
    *--first = '.';
    first = Digits(c / 100, first);
    if (value < 0.0) *--first = '-';
    AppendPadded(out, std::string_view(first, static_cast<std::size_t>(end - first)), width);
    return;
  }
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", cents);
  std::string digits(buf);
  digits.insert(digits.size() - 2, 1, '.');
  if (value < 0.0) digits.insert(0, 1, '-');
  AppendPadded(out, digits, width);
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
