/*
 * Turns UTF-8 bytes into code points and back. Decoding starts from the lead byte, whose length
 * picks the payload mask and the smallest value allowed; a length of 0 means malformed. IsUtf8
 * stops at the first 0, while Utf8Chars and ValidUtf8 step over one byte and go on, so their
 * character counts agree.
 */
#include "sys/utf8.h"

#include <algorithm>
#include <array>

namespace sys {

std::size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
  // `pos` must be below s.size(): this read is unchecked, and the subtraction below would wrap
  // past the end.
  const auto lead = static_cast<uint8_t>(s[pos]);
  const std::size_t len = Utf8SequenceLength(lead);
  if (len == 0 || len > s.size() - pos) return 0;
  // The smallest character each length may hold: anything less is an overlong form.
  static constexpr std::array<char32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr std::array<uint8_t, 5> kLeadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t v = lead & kLeadBits[len];
  for (std::size_t i = 1; i < len; ++i) {
    const auto c = static_cast<uint8_t>(s[pos + i]);
    if (!IsUtf8Continuation(c)) return 0;
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    v = (v << 6) | (c & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 gives 0, ED A0 80 gives 0xD800, F4 90 80
  // 80 gives 0x110000.
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = v;
  return len;
}

// Does not check `cp`, so callers pass a valid code point; 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsUtf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(s, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t Utf8Chars(std::string_view utf8) {
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++chars) {
    char32_t cp = 0;
    // At least 1, or a malformed byte would stall the loop.
    pos += std::max<std::size_t>(DecodeUtf8(utf8, pos, cp), 1);
  }
  return chars;
}

std::string ValidUtf8(std::string_view utf8) {
  return MapUtf8(utf8,
                 [](std::string& out, char32_t, std::string_view bytes) { out.append(bytes); });
}

}  // namespace sys
