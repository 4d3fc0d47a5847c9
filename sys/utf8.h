#pragma once
// UTF-8, the encoding of Linux paths, statements and terminal input: the one decoder and
// encoder every layer uses, so that all of them agree on what is a character. A sequence is
// valid only in its shortest form, never a surrogate, never above U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// How many bytes the sequence a lead byte starts is long; 0 for a byte that cannot lead one
// (a continuation byte, the overlong leads C0 and C1, F5 and above).
std::size_t Utf8SequenceLength(uint8_t lead);
// Whether `byte` continues a sequence (10xxxxxx): a character never starts there.
constexpr bool IsUtf8Continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes one character at `pos`; returns its length, 0 for a malformed or cut-off sequence
// (then `cp` is unset and one byte should be skipped).
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
// Whether all of `s` is well-formed UTF-8.
bool IsUtf8(std::string_view s);

// UTF-8 text such as a Linux path, as characters: how many it holds (a malformed byte counts
// as one), and the text with each malformed byte replaced by '?', so that what is written
// out is valid UTF-8 of the same number of characters.
std::size_t Utf8Chars(std::string_view utf8);
std::string ValidUtf8(std::string_view utf8);

// Walks `utf8` character by character, passing each one's code point and bytes to `onChar`;
// a byte that starts no valid character becomes "?" in the text returned.
template <typename OnChar>
std::string MapUtf8(std::string_view utf8, OnChar onChar) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, pos, cp);
    if (len == 0) {
      out += '?';
      ++pos;
      continue;
    }
    onChar(out, cp, utf8.substr(pos, len));
    pos += len;
  }
  return out;
}

}  // namespace sys
