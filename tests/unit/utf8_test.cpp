/*
 * Checks the UTF-8 helpers against byte sequences at the edges of what the encoding allows. A
 * table drives one parameterized test, which decodes each row and encodes valid results back to
 * the same bytes. The plain tests add the length implied by every lead byte, decoding from an
 * offset, and text with malformed bytes in it.
 */
#include "sys/utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace {

struct DecodeCase {
  const char* what;
  std::string_view bytes;
  std::size_t length;  // 0: malformed
  // Compared only when length is not 0.
  char32_t cp;
};

// The edges of each length, and every way a sequence can be wrong.
constexpr DecodeCase kDecodeCases[] = {
    {"NUL", {"\0", 1}, 1, 0},
    {"last ASCII", "\x7F", 1, 0x7F},
    {"first of two bytes", "\xC2\x80", 2, 0x80},
    {"last of two bytes", "\xDF\xBF", 2, 0x7FF},
    {"first of three bytes", "\xE0\xA0\x80", 3, 0x800},
    {"before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
    {"after the surrogates", "\xEE\x80\x80", 3, 0xE000},
    {"last of three bytes", "\xEF\xBF\xBF", 3, 0xFFFF},
    {"first of four bytes", "\xF0\x90\x80\x80", 4, 0x10000},
    {"last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"overlong NUL", "\xC0\x80", 0, 0},
    {"overlong in two bytes", "\xC1\xBF", 0, 0},
    {"overlong in three bytes", "\xE0\x9F\xBF", 0, 0},
    {"overlong in four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
    {"first surrogate", "\xED\xA0\x80", 0, 0},
    {"last surrogate", "\xED\xBF\xBF", 0, 0},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
    {"lead F5", "\xF5\x80\x80\x80", 0, 0},
    {"lead FF", "\xFF", 0, 0},
    {"lone continuation", "\x80", 0, 0},
    {"two bytes cut", "\xC3", 0, 0},
    {"three bytes cut", "\xE2\x82", 0, 0},
    {"four bytes cut", "\xF0\x9F\x98", 0, 0},
    {"continuation missing", "\xC3(", 0, 0},
    {"continuation missing in the middle", "\xE2(\xAC", 0, 0},
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, DecodesOnlyTheShortestValidForm) {
  const DecodeCase& c = GetParam();
  // No row expects this value, so a decoder that reports a length without storing a character
  // fails even on the NUL row.
  char32_t cp = 0xFFFFFFFF;
  EXPECT_EQ(sys::DecodeUtf8(c.bytes, 0, cp), c.length);
  if (c.length != 0) {
    EXPECT_EQ(cp, c.cp);
    std::string again;
    sys::AppendUtf8(again, cp);
    EXPECT_EQ(again, c.bytes);
  }
  // No row is empty, so a malformed one, with length 0, must be rejected here too.
  EXPECT_EQ(sys::IsUtf8(c.bytes), c.length == c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& param) {
                           std::string name;
                           // Test names allow only letters, digits and underscores, and must stay
                           // unique after the replacement.
                           for (const char ch : std::string_view(param.param.what))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(Utf8, SequenceLengthOfEveryLeadByte) {
  // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const auto lead = static_cast<uint8_t>(b);
    const std::size_t expected = b < 0x80                 ? 1
                                 : b >= 0xC2 && b <= 0xDF ? 2
                                 : b >= 0xE0 && b <= 0xEF ? 3
                                 : b >= 0xF0 && b <= 0xF4 ? 4
                                                          : 0;
    EXPECT_EQ(sys::Utf8SequenceLength(lead), expected) << b;
    EXPECT_EQ(sys::IsUtf8Continuation(lead), b >= 0x80 && b < 0xC0) << b;
  }
}

TEST(Utf8, DecodesInsideALongerText) {
  const std::string_view text = "a\xC3\xA9\xE2\x82";  // "aé", then a cut-off "€"
  char32_t cp = 0;
  EXPECT_EQ(sys::DecodeUtf8(text, 1, cp), 2u);
  EXPECT_EQ(cp, U'é');
  // E2 announces three bytes but only two remain.
  EXPECT_EQ(sys::DecodeUtf8(text, 3, cp), 0u);
}

TEST(Utf8, MalformedBytesCountAndShowAsOneCharacterEach) {
  const std::string_view text = "\xC3\xA9t\xE9\xED\xA0\x80!";  // "ét", Latin-1 é, a surrogate
  // é, t and ! count one each, and the four stray bytes E9, ED, A0 and 80 one each: 3 + 4 = 7.
  EXPECT_EQ(sys::Utf8Chars(text), 7u);
  EXPECT_EQ(sys::ValidUtf8(text),
            "\xC3\xA9t????"
            "!");
  EXPECT_FALSE(sys::IsUtf8(text));
  EXPECT_TRUE(sys::IsUtf8(""));
}

}  // namespace
