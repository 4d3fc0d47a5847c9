#pragma once
// How the 256 CP437 glyphs are written to a terminal whose character set is not UTF-8 (a
// C or POSIX locale, the Linux console with its own font, an old terminal): box, block and
// shade glyphs, the frames, shadows and scroll bars, with the terminal's own line-drawing set
// (terminfo's ACS: the VT100 letter that acsc maps); other glyphs as themselves where the
// character set has them, else with the ACS character for them or a plain ASCII stand-in.
// Only the screen changes: record bytes stay as they are.
#include <cstdint>
#include <functional>

struct TNarrowGlyph {
  char32_t Char = U' ';  // the character, or the ACS letter when Acs
  bool Acs = false;
  friend bool operator==(const TNarrowGlyph&, const TNarrowGlyph&) = default;
};

// `representable` tells whether the terminal's character set can write a character in one
// cell.
TNarrowGlyph NarrowGlyph(uint8_t cp437, const std::function<bool(char32_t)>& representable);
