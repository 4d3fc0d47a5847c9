#include "cli/statement_fields.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "common/real48.h"
#include "sys/cp437.h"

namespace cli {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) return 1;
  std::size_t len = 0;
  uint32_t cp = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr std::array<uint32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsUtf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t len = Utf8Length(s, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

// Latin-1 bytes as UTF-8: each byte is the character of the same number.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// Reads 1..maxDigits digits (exactly `maxDigits` when `exact`) at `pos`.
bool ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, bool exact, int& out) {
  int n = 0;
  int value = 0;
  while (pos < text.size() && n < maxDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  out = value;
  return exact ? n == maxDigits : n > 0;
}

}  // namespace

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Folded(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || IsDigit(c)) {
      out += c;
    }
  }
  return out;
}

namespace {

// Strips a sign, parentheses and a dollar sign; false when a minus sits inside parentheses.
bool StripSign(std::string_view& s, bool& negative) {
  bool parens = false;
  if (!s.empty() && s.front() == '(' && s.back() == ')') {
    parens = true;
    s = Trim(s.substr(1, s.size() - 2));
  }
  negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  if (parens && negative) return false;
  negative = negative || parens;
  return true;
}

// A lone comma followed by one or two digits and nothing else is a decimal comma.
void MendDecimalComma(std::string& number) {
  const std::size_t comma = number.find(',');
  if (comma == std::string::npos || number.find('.') != std::string::npos ||
      number.find(',', comma + 1) != std::string::npos)
    return;
  const std::size_t after = number.size() - comma - 1;
  if (after == 1 || after == 2) number[comma] = '.';
}

// Thousands separators: one to three digits, then groups of exactly three.
bool DropThousands(std::string& whole) {
  if (whole.find(',') == std::string::npos) return true;
  std::string plain;
  std::size_t group = 0;
  for (const char c : whole) {
    if (c != ',') {
      plain += c;
      ++group;
      continue;
    }
    if (group == 0 || group > 3 || (!plain.empty() && plain.size() > group && group != 3))
      return false;
    group = 0;
  }
  if (group != 3) return false;
  whole = plain;
  return true;
}

bool AllDigits(const std::string& t) {
  for (const char c : t)
    if (!IsDigit(c)) return false;
  return true;
}

}  // namespace

bool ReadAmount(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!StripSign(s, negative)) return false;
  std::string number(s);
  MendDecimalComma(number);
  const std::size_t point = number.find('.');
  std::string whole = number.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
  if (!DropThousands(whole)) return false;
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty()))
    return false;
  const std::string digits =
      (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
  const double value = std::strtod(digits.c_str(), nullptr);
  Real48 r;
  if (!std::isfinite(value) || !Real48::TryFromDouble(value, r)) return false;
  out = negative ? -value : value;
  return true;
}

bool IsCalendarDate(const TDate& d) {
  static constexpr std::array<int, 13> kDays = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > kDays[d.Month])
    return false;
  const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
  return !(d.Month == 2 && d.Day == 29 && !leap);
}

namespace {

// Reads the date field or literal the pattern holds at `p` from `text` at `pos`, moving both
// on; false when the text does not match.
bool ReadDateField(std::string_view text, std::size_t& pos, std::string_view pattern,
                   std::size_t& p, TDate& d) {
  const std::string_view rest = pattern.substr(p);
  // A one- or two-digit field is exact when the pattern goes on with a digit field.
  const auto exactAfter = [&](std::size_t len) {
    return p + len < pattern.size() &&
           (pattern[p + len] == 'Y' || pattern[p + len] == 'M' || pattern[p + len] == 'D');
  };
  int value = 0;
  if (rest.starts_with("YYYY") || rest.starts_with("YY")) {
    const std::size_t len = rest.starts_with("YYYY") ? 4 : 2;
    if (!ReadNumber(text, pos, static_cast<int>(len), true, value)) return false;
    d.Year = static_cast<uint16_t>(len == 2 ? 2000 + value : value);
    p += len;
    return true;
  }
  if (rest[0] == 'M' || rest[0] == 'D') {
    const std::size_t len = rest.size() > 1 && rest[1] == rest[0] ? 2 : 1;
    if (!ReadNumber(text, pos, 2, exactAfter(len), value)) return false;
    (rest[0] == 'M' ? d.Month : d.Day) = static_cast<uint16_t>(value);
    p += len;
    return true;
  }
  if (pos >= text.size() || text[pos] != pattern[p]) return false;
  ++pos;
  ++p;
  return true;
}

}  // namespace

bool ReadDate(std::string_view text, std::string_view pattern, TDate& out) {
  text = Trim(text);
  std::size_t pos = 0;
  TDate d;
  for (std::size_t p = 0; p < pattern.size();)
    if (!ReadDateField(text, pos, pattern, p, d)) return false;
  if (pos != text.size() || !IsCalendarDate(d)) return false;
  out = d;
  return true;
}

int16_t ReadCheckNum(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 32767) return 0;
  return static_cast<int16_t>(value);
}

BankKind KindFromWord(std::string_view word) {
  const std::string w = Folded(word);
  if (w == "atm") return BankKind::kAtm;
  if (w == "fee" || w == "srvchg" || w == "servicecharge" || w == "svcchg") return BankKind::kFee;
  if (w == "check" || w == "chk" || w == "cheque") return BankKind::kCheck;
  if (w == "dep" || w == "deposit" || w == "credit" || w == "directdep" || w == "int" ||
      w == "interest" || w == "div" || w == "dividend")
    return BankKind::kCredit;
  return BankKind::kUnknown;
}

std::string DescriptionText(std::string_view raw) {
  std::string cleaned;
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    const char ch = b < 0x20 || b == 0x7F ? ' ' : c;
    if (ch == ' ' && (cleaned.empty() || cleaned.back() == ' ')) continue;
    cleaned += ch;
  }
  while (!cleaned.empty() && cleaned.back() == ' ') cleaned.pop_back();
  std::string cp437 = sys::Utf8ToCp437(IsUtf8(cleaned) ? cleaned : Latin1ToUtf8(cleaned));
  if (cp437.size() > 20) cp437.resize(20);
  while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
  return cp437;
}

uint16_t CheckTypeFor(const StatementLine& line) {
  constexpr uint16_t kCheck = 1, kAtm = 3, kServiceCharge = 4, kOther = 5, kDeposit = 6;
  if (line.TransType >= 0 && line.TransType <= kDeposit)
    return static_cast<uint16_t>(line.TransType);
  if (line.Kind == BankKind::kFee) return kServiceCharge;
  if (line.Kind == BankKind::kAtm) return kAtm;
  if (line.CheckNum != 0 && line.Amount <= 0) return kCheck;
  if (line.Kind == BankKind::kCredit || line.Amount > 0) return kDeposit;
  return kOther;
}

}  // namespace cli
