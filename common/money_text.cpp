#include "common/money_text.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// Whole digits written in groups of three between `mark`s ("1,200,000"): the digits, or
// false when the groups are not so.
bool Ungroup(std::string_view s, char mark, std::string& digits) {
  digits.clear();
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t end = s.find(mark, start);
    const std::string_view group =
        s.substr(start, end == std::string_view::npos ? s.npos : end - start);
    const bool sized = first ? !group.empty() && group.size() <= 3 : group.size() == 3;
    if (!sized || !AllDigits(group)) return false;
    digits += group;
    if (end == std::string_view::npos) return true;
    start = end + 1;
    first = false;
  }
}

// The digits after an "e" or "E", with an optional sign, as the plain conversion reads them;
// past 10000 it stops growing, already far beyond any amount either way.
bool ReadExponent(std::string_view ex, int& exponent) {
  bool negative = false;
  if (!ex.empty() && (ex.front() == '+' || ex.front() == '-')) {
    negative = ex.front() == '-';
    ex.remove_prefix(1);
  }
  if (ex.empty() || !AllDigits(ex)) return false;
  int value = 0;
  for (const char c : ex) value = value < 10000 ? value * 10 + (c - '0') : value;
  exponent = negative ? -value : value;
  return true;
}

// Parts the mantissa at its decimal mark into the whole text and the fraction, and says which
// mark separates the groups of the whole; false when the marks cannot be read so.
bool SplitDecimal(std::string_view s, std::string_view& wholeText, std::string& fraction,
                  char& group) {
  const auto commas = std::count(s.begin(), s.end(), ',');
  const auto points = std::count(s.begin(), s.end(), '.');
  wholeText = s;
  group = ',';
  if (commas > 0 && points > 0) {
    // Both: the last one is the decimal mark, the other separates the groups.
    const std::size_t last = s.find_last_of(",.");
    const char decimal = s[last];
    group = decimal == '.' ? ',' : '.';
    if (s.find(decimal) != last) return false;
    wholeText = s.substr(0, last);
    fraction = s.substr(last + 1);
    if (wholeText.find(decimal) != wholeText.npos) return false;
  } else if (points == 1) {
    const std::size_t at = s.find('.');
    wholeText = s.substr(0, at);
    fraction = s.substr(at + 1);
  } else if (points > 1) {
    group = '.';
  }
  return true;
}

// The whole digits of `wholeText`, plain or in groups of three between `group` marks.
bool WholeDigits(std::string_view wholeText, char group, std::string& whole) {
  if (wholeText.find(group) != wholeText.npos) return Ungroup(wholeText, group, whole);
  if (!AllDigits(wholeText)) return false;
  whole = wholeText;
  return true;
}

// The number part (no sign, no "$") as its whole digits, fraction digits and exponent.
bool SplitNumber(std::string_view s, std::string& whole, std::string& fraction, int& exponent) {
  whole.clear();
  fraction.clear();
  exponent = 0;
  const std::size_t e = s.find_first_of("eE");
  if (e != std::string_view::npos) {
    // An exponent form as the plain conversion reads it: digits, a point, no separators.
    const std::string_view ex = s.substr(e + 1);
    s = s.substr(0, e);
    if (!ReadExponent(ex, exponent) || s.find(',') != s.npos) return false;
  }
  std::string_view wholeText;
  char group = ',';
  if (!SplitDecimal(s, wholeText, fraction, group)) return false;
  if (!AllDigits(fraction) || !WholeDigits(wholeText, group, whole)) return false;
  return !whole.empty() || !fraction.empty();
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
  return loc;
}

// The number's value rounded to the cent: the digits up to the cents, plus one when the
// next digit is 5 or more (half away from zero, the sign being set apart).
TMoneyRead CentsValue(const std::string& whole, const std::string& fraction, int exponent,
                      double& value) {
  std::string digits = whole + fraction;
  long point = static_cast<long>(whole.size()) + exponent;
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= static_cast<long>(lead);
  if (digits.empty() || point < -3) {
    value = 0.0;
    return TMoneyRead::Ok;
  }
  if (point > 40) return TMoneyRead::OutOfRange;  // 10^40 and more: beyond any Real48
  const long centsLen = point + 2;                // digits of the whole cents, from 0 up
  std::string cents;
  if (centsLen > 0) {
    cents = digits.substr(0, std::min(static_cast<std::size_t>(centsLen), digits.size()));
    cents.resize(static_cast<std::size_t>(centsLen), '0');
  } else {
    cents = "0";
  }
  const long next = centsLen;  // index of the digit after the cents
  if (next >= 0 && static_cast<std::size_t>(next) < digits.size() &&
      digits[static_cast<std::size_t>(next)] >= '5')
    Increment(cents);
  cents += "e-2";
  value = strtod_l(cents.c_str(), nullptr, CLocale());
  return TMoneyRead::Ok;
}

}  // namespace

TMoneyRead ReadMoney(std::string_view text, Real48& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return TMoneyRead::Empty;
  bool negative = false;
  bool signed_ = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = signed_ = true;
    s = Trim(s.substr(1, s.size() - 2));
  }
  const auto takeSign = [&] {
    if (!signed_ && !s.empty() && (s.front() == '-' || s.front() == '+')) {
      negative = s.front() == '-';
      signed_ = true;
      s = Trim(s.substr(1));
    }
  };
  takeSign();
  if (!s.empty() && s.front() == '$') s = Trim(s.substr(1));
  takeSign();
  if (!signed_ && !s.empty() && s.back() == '-') {
    negative = true;
    s = Trim(s.substr(0, s.size() - 1));
  }
  std::string whole, fraction;
  int exponent = 0;
  if (s.empty() || !(IsDigit(s.front()) || s.front() == '.') ||
      !SplitNumber(s, whole, fraction, exponent)) {
    return TMoneyRead::NotAmount;
  }
  double value = 0.0;
  if (CentsValue(whole, fraction, exponent, value) != TMoneyRead::Ok || !std::isfinite(value))
    return TMoneyRead::OutOfRange;
  Real48 r;
  if (!Real48::TryFromDouble(value, r)) return TMoneyRead::OutOfRange;
  out = negative ? -r : r;
  return TMoneyRead::Ok;
}
