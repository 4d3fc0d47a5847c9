/*
 * Checks the two-way mapping between code page 437 bytes and Unicode, first for single characters
 * and then for whole strings. The round trip over all 256 bytes shows that no two share a
 * character, but not that a glyph is the right one, so a list of fixed glyphs is compared as well.
 * The way back accepts more than the round trip covers: control characters and look-alike letters
 * also find a byte, and the rest give -1, which string conversion turns into '?'.
 */
#include "sys/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = sys::Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares U+" << std::hex << uint32_t{cp};
    EXPECT_EQ(sys::UnicodeToCp437(cp), b) << "byte " << b;
  }
}

TEST(Cp437, GlyphsOfControlBytesAndTheUpperHalf) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x1B, U'←'}, {0x1F, U'▼'},
      {0x20, U' '}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x82, U'é'}, {0xB0, U'░'}, {0xB3, U'│'},
      {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xF0, U'≡'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // Braces widen the byte to int, since a uint8_t would be streamed as a raw character.
    EXPECT_EQ(sys::Cp437ToUnicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437, CharactersOutsideTheCodePage) {
  EXPECT_EQ(sys::UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(sys::UnicodeToCp437(U'ő'), -1);
  EXPECT_EQ(sys::UnicodeToCp437(U'😀'), -1);
  // Line breaks and the centring mark stay what they are.
  EXPECT_EQ(sys::UnicodeToCp437(U'\r'), 0x0D);
  // Byte 0x03 is thus reached from two characters, U+0003 and the heart.
  EXPECT_EQ(sys::UnicodeToCp437(U'\x03'), 0x03);
  // Look-alikes typed for the PC's Greek letters.
  EXPECT_EQ(sys::UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(sys::UnicodeToCp437(U'μ'), 0xE6);
}

TEST(Cp437, Utf8Conversions) {
  struct Case {
    std::string_view cp437;
    std::string_view utf8;
  };
  // The pound sign's literal is split because a hex escape takes every hex digit after it: "\x9C5"
  // would be one escape.
  const Case both[] = {
      {"Checkbook", "Checkbook"},
      {"\xC9\xCD\xBB", "╔═╗"},
      {"Caf\x82 \x9C"
       "5",
       "Café £5"},
      {"\xF0 \x01\x7F", "≡ ☺⌂"},
  };
  for (const Case& c : both) {
    EXPECT_EQ(sys::Cp437ToUtf8(c.cp437), c.utf8);
    EXPECT_EQ(sys::Utf8ToCp437(c.utf8), c.cp437);
  }
  // NUL is shown blank; missing characters and broken UTF-8 become '?'.
  EXPECT_EQ(sys::Cp437ToUtf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(sys::Utf8ToCp437("5 €"), "5 ?");
  EXPECT_EQ(sys::Utf8ToCp437("a\xFF"
                             "b"),
            "a?b");
  EXPECT_EQ(sys::Utf8ToCp437("a\xC3"), "a?");
  // A sequence cut short costs one '?' for each byte present, here two.
  EXPECT_EQ(sys::Utf8ToCp437("\xE2\x95"), "??");
  EXPECT_EQ(sys::Utf8ToCp437("\xC0\xA0"), "??");  // overlong form of a space
}

}  // namespace
