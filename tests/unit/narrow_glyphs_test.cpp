// The CP437 glyphs on a terminal whose character set is not UTF-8: frames, shades and bar
// parts from the line-drawing set, other glyphs as themselves where the set has them, else
// a plain stand-in; nothing ever leaves printable ASCII on an ASCII terminal.
#include "tv/drivers/narrow_glyphs.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

bool Ascii(char32_t ch) {
  return ch >= 0x20 && ch < 0x7F;
}
bool Latin1(char32_t ch) {
  return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF);
}

TEST(NarrowGlyphTest, FramesShadesAndBarsUseTheLineDrawingSetAndTheRestStandsIn) {
  struct Case {
    uint8_t byte;
    TNarrowGlyph ascii;   // in a C locale
    TNarrowGlyph latin1;  // in an ISO-8859-1 locale
  };
  const TNarrowGlyph kAcsBlock{U'0', true};
  for (const Case& c : {
           Case{'A', {U'A', false}, {U'A', false}},
           Case{0x00, {U' ', false}, {U' ', false}},
           Case{0xC4, {U'q', true}, {U'q', true}},         // ─
           Case{0xB3, {U'x', true}, {U'x', true}},         // │
           Case{0xC9, {U'l', true}, {U'l', true}},         // ╔, a double frame as single
           Case{0xBA, {U'x', true}, {U'x', true}},         // ║
           Case{0xBC, {U'j', true}, {U'j', true}},         // ╝
           Case{0xCE, {U'n', true}, {U'n', true}},         // ╬
           Case{0xB0, {U'a', true}, {U'a', true}},         // ░, the desktop and bar shade
           Case{0xB2, {U'a', true}, {U'a', true}},         // ▓
           Case{0xDB, kAcsBlock, kAcsBlock},               // █
           Case{0xFE, kAcsBlock, kAcsBlock},               // ■, the bar's thumb
           Case{0x1E, {U'-', true}, {U'-', true}},         // ▲
           Case{0x1F, {U'.', true}, {U'.', true}},         // ▼
           Case{0x11, {U',', true}, {U',', true}},         // ◄
           Case{0x10, {U'+', true}, {U'+', true}},         // ►
           Case{0xDC, {U' ', false}, {U' ', false}},       // ▄, a button's shadow
           Case{0xF0, {U'=', false}, {U'=', false}},       // ≡
           Case{0x82, {U'e', false}, {U'\u00E9', false}},  // é in a record's text
           Case{0x9C, {U'}', true}, {U'\u00A3', false}},   // £
           Case{0xF1, {U'g', true}, {U'\u00B1', false}},   // ±
           Case{0xE3, {U'{', true}, {U'{', true}},         // π, in neither set
       }) {
    EXPECT_EQ(NarrowGlyph(c.byte, Ascii), c.ascii) << std::hex << int(c.byte);
    EXPECT_EQ(NarrowGlyph(c.byte, Latin1), c.latin1) << std::hex << int(c.byte);
  }
}

TEST(NarrowGlyphTest, EveryGlyphOnAnAsciiTerminalIsPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const TNarrowGlyph g = NarrowGlyph(static_cast<uint8_t>(b), Ascii);
    EXPECT_TRUE(Ascii(g.Char)) << std::hex << b;
    // An ACS letter is one of the VT100 set's.
    if (g.Acs) {
      EXPECT_NE(std::u32string_view(U"`afgjklmnqtuvwxyz{|}~,+.-0").find(g.Char),
                std::u32string_view::npos)
          << std::hex << b;
    }
  }
}

}  // namespace
