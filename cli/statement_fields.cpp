#include "cli/statement_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/real48.h"
#include "sys/cp437.h"
#include "sys/utf8.h"

namespace cli {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Latin-1 bytes as UTF-8: each byte is the character of the same number.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (const char ch : s) sys::AppendUtf8(out, static_cast<unsigned char>(ch));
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

std::string ShownText(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size());
  const auto escape = [&out](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t pos = 0; pos < raw.size();) {
    const auto b = static_cast<unsigned char>(raw[pos]);
    char32_t cp = 0;
    const std::size_t len = sys::DecodeUtf8(raw, pos, cp);
    // U+0080..U+009F, written C2 80..C2 9F, are controls too (CSI among them).
    const bool c1 = len != 0 && cp >= 0x80 && cp < 0xA0;
    if (len == 0 || b < 0x20 || b == 0x7F || c1) {
      for (std::size_t i = 0; i < std::max<std::size_t>(len, 1); ++i)
        escape(static_cast<unsigned char>(raw[pos + i]));
      pos += std::max<std::size_t>(len, 1);
      continue;
    }
    out.append(raw.substr(pos, len));
    pos += len;
  }
  return out;
}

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

// Strips a sign (before or after the number, with blanks after a leading one), parentheses
// and a dollar sign: "-$12", "- $220.00", "$-5", "(5.00)", "5.00-". False for two signs.
bool StripSign(std::string_view& s, bool& negative) {
  int signs = 0;
  negative = false;
  if (!s.empty() && s.front() == '(' && s.back() == ')') {
    ++signs;
    negative = true;
    s = Trim(s.substr(1, s.size() - 2));
  }
  const auto sign = [&](char c) {
    if (c != '-' && c != '+') return false;
    ++signs;
    negative = negative || c == '-';
    return true;
  };
  if (!s.empty() && sign(s.front())) s = Trim(s.substr(1));
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  if (!s.empty() && sign(s.front())) s.remove_prefix(1);
  if (!s.empty() && sign(s.back())) s = Trim(s.substr(0, s.size() - 1));
  return signs <= 1;
}

// Drops the thousands separator `sep` from the whole part: one to three digits, then groups
// of exactly three. False when the separator stands anywhere else ("1,23,4").
bool DropThousands(std::string& whole, char sep) {
  if (whole.find(sep) == std::string::npos) return true;
  std::string plain;
  std::size_t group = 0;
  bool first = true;
  for (const char c : whole) {
    if (c != sep) {
      plain += c;
      ++group;
      continue;
    }
    if (group == 0 || group > 3 || (!first && group != 3)) return false;
    first = false;
    group = 0;
  }
  if (group != 3) return false;
  whole = plain;
  return true;
}

// Swiss thousands: an apostrophe, ASCII or typographic (U+2019), the latter made ASCII.
std::string AsciiApostrophes(std::string number) {
  if (number.find('\xE2') == std::string::npos) return number;
  std::string plain;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (number.compare(i, 3, "\xE2\x80\x99") == 0) {
      plain += '\'';
      i += 2;
    } else {
      plain += number[i];
    }
  }
  return plain;
}

// Which of point and comma is the decimal mark of `number` (the other one separates
// thousands).
char DecimalMark(const std::string& number) {
  const std::size_t comma = number.rfind(','), dot = number.rfind('.');
  const bool commas = comma != std::string::npos, dots = dot != std::string::npos;
  if (commas && dots) return comma > dot ? ',' : '.';  // the later mark is the decimal one
  if (commas && number.find(',') == comma) {
    const std::size_t after = number.size() - comma - 1;
    return after == 1 || after == 2 ? ',' : '.';
  }
  if (dots && number.find('.') != dot) return ',';  // "1.234.567": thousands, no decimals
  return '.';
}

// The whole part and the fraction of a number written with a decimal point or comma and
// thousands separators, as banks of every country write them: "1,234.56", "1.234,56",
// "1'234.50", "1.234.567", "12,50" (a lone comma with one or two digits after it is a decimal
// comma). False when the marks do not make one reading.
bool SplitNumber(std::string number, std::string& whole, std::string& fraction) {
  number = AsciiApostrophes(std::move(number));
  const char decimal = DecimalMark(number);
  const char thousands = decimal == '.' ? ',' : '.';
  const std::size_t point = number.find(decimal);
  if (point != std::string::npos && number.find(decimal, point + 1) != std::string::npos)
    return false;
  whole = number.substr(0, point);
  fraction = point == std::string::npos ? "" : number.substr(point + 1);
  if (fraction.find_first_of(",.'") != std::string::npos) return false;
  if (whole.find(thousands) != std::string::npos && whole.find('\'') != std::string::npos)
    return false;
  return DropThousands(whole, thousands) && DropThousands(whole, '\'');
}

bool AllDigits(const std::string& t) {
  for (const char c : t)
    if (!IsDigit(c)) return false;
  return true;
}

}  // namespace

namespace {

// The decimal digits rounded to the cent, half away from zero, on the digits as written (a
// double of "1.005" is just below it): "1.005" -> "1.01".
std::string CentDigits(const std::string& whole, const std::string& fraction) {
  std::string cents = (whole.empty() ? "0" : whole) + (fraction + "00").substr(0, 2);
  if (fraction.size() > 2 && fraction[2] >= '5') {
    std::size_t i = cents.size();
    while (i > 0 && cents[i - 1] == '9') cents[--i] = '0';
    if (i == 0) {
      cents.insert(cents.begin(), '1');
    } else {
      ++cents[i - 1];
    }
  }
  return cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
}

// Digits, then a point with at most two decimals or none: how nearly every statement writes
// an amount. Its cents are exact in an integer, and cents / 100.0 is the double the general
// path's strtod gives for the same text (both round the exact value once). False, with
// nothing read, for any other text.
bool ReadPlainAmount(std::string_view s, double& value) {
  constexpr std::size_t kMaxWhole = 13;  // cents stay below 2^53
  std::size_t pos = 0;
  int64_t cents = 0;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
    if (pos == kMaxWhole) return false;
    cents = cents * 10 + (s[pos] - '0');
  }
  const std::size_t whole = pos;
  int decimals = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    for (; pos < s.size() && IsDigit(s[pos]) && decimals < 2; ++pos, ++decimals)
      cents = cents * 10 + (s[pos] - '0');
  }
  if (pos != s.size() || (whole == 0 && decimals == 0)) return false;
  for (; decimals < 2; ++decimals) cents *= 10;
  value = static_cast<double>(cents) / 100.0;
  return true;
}

}  // namespace

bool ReadAmount(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!StripSign(s, negative)) return false;
  if (double plain = 0; ReadPlainAmount(s, plain)) {
    Real48 r;
    if (!Real48::TryFromDouble(plain, r)) return false;
    out = negative && plain != 0 ? -plain : plain;
    return true;
  }
  std::string whole, fraction;
  if (!SplitNumber(std::string(s), whole, fraction)) return false;
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty()))
    return false;
  const double value = std::strtod(CentDigits(whole, fraction).c_str(), nullptr);
  Real48 r;
  if (!std::isfinite(value) || !Real48::TryFromDouble(value, r)) return false;
  out = negative && value != 0 ? -value : value;
  return true;
}

bool AmountHasSign(std::string_view text) {
  return Trim(text).find_first_of("-+(") != std::string_view::npos;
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
    d.Year =
        len == 2 ? NearestCenturyYear(static_cast<uint16_t>(value)) : static_cast<uint16_t>(value);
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

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// A month by its English name or its first three letters, at `pos`.
bool ReadMonthName(std::string_view text, std::size_t& pos, int& month) {
  std::size_t end = pos;
  while (end < text.size() && ((text[end] | 0x20) >= 'a' && (text[end] | 0x20) <= 'z')) ++end;
  std::string word;
  for (std::size_t i = pos; i < end; ++i) word += static_cast<char>(text[i] | 0x20);
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    if (word == kMonthNames[m] || word == kMonthNames[m].substr(0, 3)) {
      month = static_cast<int>(m) + 1;
      pos = end;
      return true;
    }
  }
  return false;
}

// A strptime conversion of a date number (%Y %y %m %d %e) at `pos`; false for another.
bool ReadDateNumber(std::string_view text, std::size_t& pos, char c, TDate& d) {
  int v = 0;
  if (c == 'Y' || c == 'y') {
    if (!ReadNumber(text, pos, c == 'Y' ? 4 : 2, true, v)) return false;
    d.Year = c == 'Y' ? static_cast<uint16_t>(v) : NearestCenturyYear(static_cast<uint16_t>(v));
    return true;
  }
  if (c == 'e' && pos < text.size() && text[pos] == ' ') ++pos;
  if (!ReadNumber(text, pos, 2, false, v)) return false;
  (c == 'm' ? d.Month : d.Day) = static_cast<uint16_t>(v);
  return true;
}

// One strptime conversion `c` at `pos` of `text`; times are read and checked, not kept.
bool ReadConversion(std::string_view text, std::size_t& pos, char c, TDate& d) {
  int v = 0;
  switch (c) {
    case 'Y':
    case 'y':
    case 'm':
    case 'd':
    case 'e':
      return ReadDateNumber(text, pos, c, d);
    case 'b':
    case 'B':
    case 'h':
      if (!ReadMonthName(text, pos, v)) return false;
      d.Month = static_cast<uint16_t>(v);
      return true;
    case 'H':
    case 'I':
      return ReadNumber(text, pos, 2, false, v) && v <= (c == 'H' ? 23 : 12);
    case 'M':
      return ReadNumber(text, pos, 2, false, v) && v <= 59;
    case 'S':
      return ReadNumber(text, pos, 2, false, v) && v <= 60;
    case 'p': {
      const std::string half = pos + 2 <= text.size() ? Folded(text.substr(pos, 2)) : "";
      if (half != "am" && half != "pm") return false;
      pos += 2;
      return true;
    }
    case '%':
      if (pos >= text.size() || text[pos] != '%') return false;
      ++pos;
      return true;
    default:
      return false;
  }
}

// A date by a strptime pattern, the form hledger's CSV rules use: "%Y-%m-%d %H:%M:%S".
bool ReadStrptimeDate(std::string_view text, std::string_view pattern, TDate& d) {
  std::size_t pos = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '%') {
      ++p;
      if (p < pattern.size() && (pattern[p] == '-' || pattern[p] == '_' || pattern[p] == '0'))
        ++p;  // padding flags: numbers take one or two digits anyway
      if (p >= pattern.size() || !ReadConversion(text, pos, pattern[p], d)) return false;
    } else if (pattern[p] == ' ') {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    } else {
      if (pos >= text.size() || text[pos] != pattern[p]) return false;
      ++pos;
    }
  }
  return pos == text.size();
}

// True when `s` is a time of day: "08:26:29", "3:15", "03:15:53.123Z", "8:26 AM", "03:15-05:00".
bool IsTimeOfDay(std::string_view s) {
  if (s.empty() || !IsDigit(s.front()) || s.find(':') == std::string_view::npos) return false;
  for (const char c : s)
    if (!IsDigit(c) && std::string_view(":.+- APMapmZ").find(c) == std::string_view::npos)
      return false;
  return true;
}

}  // namespace

bool ReadDate(std::string_view text, std::string_view pattern, TDate& out) {
  text = Trim(text);
  TDate d;
  if (pattern.find('%') != std::string_view::npos) {
    if (!ReadStrptimeDate(text, pattern, d) || !IsCalendarDate(d)) return false;
    out = d;
    return true;
  }
  std::size_t pos = 0;
  for (std::size_t p = 0; p < pattern.size();)
    if (!ReadDateField(text, pos, pattern, p, d)) return false;
  if (pos != text.size() || !IsCalendarDate(d)) return false;
  out = d;
  return true;
}

std::string_view WithoutTime(std::string_view text) {
  text = Trim(text);
  const std::size_t cut = text.find_first_of(" T");
  if (cut == std::string_view::npos || !IsTimeOfDay(Trim(text.substr(cut + 1)))) return text;
  return text.substr(0, cut);
}

int32_t ReadCheckNum(std::string_view text) {
  text = Trim(text);
  while (!text.empty() && text.front() == '0') text.remove_prefix(1);  // "0000001001"
  if (text.empty() || text.size() > 9) return 0;
  int32_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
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

namespace {

// DescriptionText of ASCII, nearly every bank's text, which is the same in CP437: cleaned
// and cut in one pass. False, with `out` untouched, for any other text.
bool AsciiDescription(std::string_view raw, std::string& out) {
  constexpr std::size_t kWidth = 20;
  char ascii[kWidth];
  std::size_t len = 0;
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    const char ch = b < 0x20 || b == 0x7F ? ' ' : c;
    if ((ch == ' ' && (len == 0 || ascii[len - 1] == ' ')) || len == kWidth) continue;
    ascii[len++] = ch;
  }
  while (len > 0 && ascii[len - 1] == ' ') --len;
  out.assign(ascii, len);
  return true;
}

}  // namespace

std::string DescriptionText(std::string_view raw) {
  if (std::string ascii; AsciiDescription(raw, ascii)) return ascii;
  std::string cleaned;
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    const char ch = b < 0x20 || b == 0x7F ? ' ' : c;
    if (ch == ' ' && (cleaned.empty() || cleaned.back() == ' ')) continue;
    cleaned += ch;
  }
  while (!cleaned.empty() && cleaned.back() == ' ') cleaned.pop_back();
  std::string cp437 = sys::Utf8ToCp437(StatementUtf8(cleaned));
  if (cp437.size() > 20) cp437.resize(20);
  while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
  return cp437;
}

std::string StatementUtf8(std::string_view raw) {
  return sys::IsUtf8(raw) ? std::string(raw) : Latin1ToUtf8(raw);
}

std::string RecordText(std::string_view raw) {
  std::string cp437 = sys::Utf8ToCp437(StatementUtf8(raw));
  if (cp437.size() > 20) cp437.resize(20);
  return cp437;
}

uint16_t CheckTypeFor(const StatementLine& line) {
  constexpr uint16_t kCheck = 1, kAtm = 3, kServiceCharge = 4, kOther = 5, kDeposit = 6;
  if (line.RegisterType >= 0 && line.RegisterType <= kDeposit)
    return static_cast<uint16_t>(line.RegisterType);
  if (line.Kind == BankKind::kFee) return kServiceCharge;
  if (line.Kind == BankKind::kAtm) return kAtm;
  if (line.CheckNum != 0 && line.Amount <= 0) return kCheck;
  if (line.Kind == BankKind::kCredit || line.Amount > 0) return kDeposit;
  return kOther;
}

}  // namespace cli
