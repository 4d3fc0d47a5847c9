/*
 * Turns stored record fields into export text without keeping state between calls. IsoDate prints
 * whatever it is given, so a caller needing a real date runs CalendarDate first.
 */
#include "cli/export_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/convert.h"
#include "sys/cp437.h"

namespace cli {

std::string Utf8Text(std::string_view cp437) {
  std::string bytes(cp437);
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  return sys::Cp437ToUtf8(bytes);
}

std::string IsoDate(const TDate& d) {
  char buf[32];
  // The widths only pad: year 24 prints as 0024.
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned{d.Year}, unsigned{d.Month},
                unsigned{d.Day});
  return buf;
}

bool CalendarDate(const TDate& d, TDate& out) {
  static constexpr std::array<uint16_t, 13> kDays = {0,  31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
  // Month is clamped before it indexes kDays, and day last, against the corrected month and year:
  // 2023-02-30 becomes 2023-02-28.
  out.Year = std::clamp<uint16_t>(d.Year, 1, 9999);
  out.Month = std::clamp<uint16_t>(d.Month, 1, 12);
  uint16_t last = kDays[out.Month];
  const bool leap = (out.Year % 4 == 0 && out.Year % 100 != 0) || out.Year % 400 == 0;
  if (out.Month == 2 && leap) last = 29;
  out.Day = std::clamp<uint16_t>(d.Day, 1, last);
  return !(out == d);
}

std::string Money(Real48 v) {
  return AmountStr(v, 0);
}

std::string Money(double v) {
  return AmountStr(v, 0);
}

std::string TrimmedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

std::string CardName(const TCardRec& card) {
  const std::string joined =
      Utf8Text(card.BankName.View()) + " " + Utf8Text(card.Description.View());
  std::string out;
  for (const char c : joined) {
    const char ch = c == '\t' ? ' ' : c;
    // A blank is kept only after a non-blank, so an empty bank name leaves no leading blank. Bytes
    // suffice here: no multi-byte UTF-8 character contains a blank's byte.
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace cli
