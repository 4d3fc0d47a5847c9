// Pure text helpers of the dialog layer: static text layout, FormatStr, file paths.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tv/core/text_layout.h"
#include "tv/dialogs/file_path.h"
#include "tv/dialogs/message_box.h"

namespace {

// Checks text functions that need neither an application nor a screen: splitting text into
// indented lines, filling a format string, and matching or building file paths. The first two are
// driven by tables, where each row holds the input with its expected result and one parameterised
// body compares them, so a new rule is covered by adding a row. The path functions are called
// directly. A row's name becomes part of the test name as well as the label printed on failure, so
// it must be unique in its table and made of characters GoogleTest accepts there.
struct LayoutCase {
  const char* name;
  std::string text;
  int width;
  // Lines past this limit are dropped without any mark: "A\rB\rC" with a limit of 2 gives just A
  // and B.
  int maxLines;
  // Each entry pairs a line's text with its indent in columns. The indent of a centred line is
  // (width - length) / 2, rounded down: "Hi" in 10 columns gets 4, "One" in 7 gets 2.
  std::vector<TTextLine> expected;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class LayoutTextTest : public ::testing::TestWithParam<LayoutCase> {};

// A line may fill the width exactly: "Leave Blank or" is 14 characters and stays whole at width
// 14. Blanks are dropped where a line wraps but kept at the start of the text, and a word longer
// than the width is cut into pieces.
TEST_P(LayoutTextTest, LinesAndIndents) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(LayoutText(c.text, c.width, c.maxLines), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTextTest,
    ::testing::Values(
        LayoutCase{"Plain", "Hello", 10, 5, {{"Hello", 0}}},
        LayoutCase{"CentredOdd", "\x03Hi", 10, 5, {{"Hi", 4}}},
        LayoutCase{"BreakStartsLine", "A\rB", 10, 5, {{"A", 0}, {"B", 0}}},
        LayoutCase{"CentringEndsAtBreak", "\x03Top\rLeft", 11, 5, {{"Top", 4}, {"Left", 0}}},
        LayoutCase{
            "EmptyLineBetween", "\x03One\r\r\x03Two", 7, 5, {{"One", 2}, {"", 0}, {"Two", 2}}},
        LayoutCase{"WrapsAtWords",
                   "Leave Blank or Enter \"0\" for No Limit",
                   14,
                   3,
                   {{"Leave Blank or", 0}, {"Enter \"0\" for", 0}, {"No Limit", 0}}},
        LayoutCase{"WrappedLinesStayCentred",
                   "\x03"
                   "Are you sure you want to create a new Transaction File?",
                   35,
                   4,
                   {{"Are you sure you want to create a", 1}, {"new Transaction File?", 7}}},
        LayoutCase{"LongWordIsCut", "ABCDEFGHIJ", 4, 5, {{"ABCD", 0}, {"EFGH", 0}, {"IJ", 0}}},
        LayoutCase{"BlanksAtWrapDropped", "ab    cd", 3, 5, {{"ab", 0}, {"cd", 0}}},
        LayoutCase{"LeadingBlanksKept", "  x", 5, 5, {{"  x", 0}}},
        LayoutCase{"CrLfIsOneBreak", "A\r\nB", 5, 5, {{"A", 0}, {"B", 0}}},
        LayoutCase{"StopsAtHeight", "A\rB\rC", 5, 2, {{"A", 0}, {"B", 0}}},
        LayoutCase{"ZeroWidth", "A", 0, 2, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct FormatCase {
  const char* name;
  std::string format;
  // Numbers are spelled int32_t{...} and texts std::string(...) so that each one selects its
  // TFormatArg kind explicitly.
  std::vector<TFormatArg> params;
  std::string expected;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class FormatStrTest : public ::testing::TestWithParam<FormatCase> {};

// Arguments are taken from left to right, and the value decides how it is shown, so %d given a
// text prints the text. A conversion with no argument left prints nothing, while an unknown one
// such as %q stays as written. The width counts the sign: %04d of -5 is "-005".
TEST_P(FormatStrTest, Fills) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatStr(c.format, c.params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatStrTest,
    ::testing::Values(
        FormatCase{"Number", "ErrorCode: %d", {int32_t{2}}, "ErrorCode: 2"},
        FormatCase{"TextsInOrder", "%s and %s", {std::string("a"), std::string("b")}, "a and b"},
        FormatCase{"MixedInOrder", "%s #%d", {std::string("rec"), int32_t{7}}, "rec #7"},
        FormatCase{"Percent", "100%%", {}, "100%"},
        FormatCase{"MissingGivesNothing", "[%d][%s]", {int32_t{1}}, "[1][]"},
        FormatCase{"TextForNumber", "%d", {std::string("x")}, "x"},
        FormatCase{"NumberForText", "%s", {int32_t{-7}}, "-7"},
        FormatCase{"Extremes",
                   "%d %d",
                   {int32_t{INT32_MIN}, int32_t{INT32_MAX}},
                   "-2147483648 2147483647"},
        FormatCase{"Width", "%5d|%-4s|", {int32_t{42}, std::string("ab")}, "   42|ab  |"},
        FormatCase{"ZeroFillAfterSign", "%04d", {int32_t{-5}}, "-005"},
        FormatCase{"Hex", "%x", {int32_t{255}}, "FF"},
        FormatCase{"UnknownKept", "%q %", {int32_t{1}}, "%q %"},
        FormatCase{"ControlBytesPass",
                   "\x03"
                   "Centre\rnext",
                   {},
                   "\x03"
                   "Centre\rnext"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The pattern has to cover the whole name, so "home.ckb.bak" fails although it contains the
// extension. The dot is an ordinary character, which is why "CKB" alone does not match "*.CKB".
TEST(FilePath, WildcardsMatchWithoutCase) {
  EXPECT_TRUE(WildMatch("*.CKB", "home.ckb"));
  EXPECT_TRUE(WildMatch("*.CKB", "HOME.CKB"));
  EXPECT_TRUE(WildMatch("*.CKB", "a.b.Ckb"));
  EXPECT_TRUE(WildMatch("H?ME*", "home.txt"));
  EXPECT_FALSE(WildMatch("*.CKB", "home.ckb.bak"));
  EXPECT_FALSE(WildMatch("*.CKB", "CKB"));
  // A star also stands for no characters at all.
  EXPECT_TRUE(WildMatch("*", ""));
  // Many stars against a long name stays quick (no exponential back-tracking).
  EXPECT_FALSE(WildMatch("*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

// An absolute second path replaces the directory. Otherwise the two are joined, and then "." and
// doubled slashes vanish and ".." removes the part before it: CHKFILES goes in the second case. At
// the root ".." has nothing to remove, and a trailing slash is dropped.
TEST(FilePath, ExpandsAgainstDirectory) {
  EXPECT_EQ(ExpandPath("/data/CHKFILES", "HOME.CKB"), "/data/CHKFILES/HOME.CKB");
  EXPECT_EQ(ExpandPath("/data/CHKFILES", "../x/./y.CKB"), "/data/x/y.CKB");
  EXPECT_EQ(ExpandPath("/data", "/abs//z.CKB"), "/abs/z.CKB");
  EXPECT_EQ(ExpandPath("/", ".."), "/");
  EXPECT_EQ(ExpandPath("/a/b", "sub/"), "/a/b/sub");
}

// The extension is returned with its dot, and a pattern that names no definite one, such as "*.*",
// gives an empty string. HasExtension looks at the last path part alone, so the dot in the
// directory "/d.x" does not count, nor does the leading dot of ".profile".
TEST(FilePath, Extensions) {
  EXPECT_EQ(WildcardExtension("*.CKB"), ".CKB");
  EXPECT_EQ(WildcardExtension("*.*"), "");
  EXPECT_EQ(WildcardExtension("*"), "");
  EXPECT_TRUE(HasExtension("/d/home.ckb"));
  EXPECT_FALSE(HasExtension("/d.x/HOME"));
  EXPECT_FALSE(HasExtension("/d/.profile"));
}

}  // namespace
