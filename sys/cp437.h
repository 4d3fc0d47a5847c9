#pragma once
// Code page 437: the one-byte character set of every text in records, on screen and in
// reports. All 256 bytes have a glyph (control bytes included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte of a character, or -1 when the code page lacks it.
int UnicodeToCp437(char32_t ch);
std::string Cp437ToUtf8(std::string_view bytes);
// Converts UTF-8 text to CP437; characters the code page lacks become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// Text read from files (a label, a file name) as a terminal may be given it: valid UTF-8,
// each control character shown as its CP437 glyph as the screens show it (ESC as "←"), the
// terminal's eight-bit commands as '?'. Nothing in it can move the cursor or retitle.
std::string TerminalText(std::string_view utf8);

}  // namespace sys
