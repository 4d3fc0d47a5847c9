// Message boxes: layout on the desktop and the command each answer returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tv/dialogs/message_box.h"
#include "tv_test_app.h"

namespace {

using tw_test::TvTest;

// A 40 x 9 box centred in the 80 x 23 desktop that starts on screen row 1.
constexpr int kBoxX = 20;
// The desktop has 23 rows and the box 9, so the box starts on desktop row (23 - 9) / 2 = 7; the
// added 1 turns that into a screen row. The column needs no such shift: (80 - 40) / 2 = 20.
constexpr int kBoxY = 1 + 7;

// The script is queued before MessageBox is called, because the call returns only once the box has
// been answered. The Then step looks at the screen while the box is up, and the Esc after it ends
// the box.
TEST_F(TvTest, MessageBoxLayout) {
  Script()
      .Then([&] {
        const std::string top = Screen().Text(kBoxX, kBoxY, 40);
        EXPECT_NE(top.find(" Confirm "), std::string::npos) << top;
        // The text is centred in the 35 columns from x 3; the line wraps at a word.
        EXPECT_EQ(Screen().Text(kBoxX + 3, kBoxY + 2, 35), " Are you sure you want to create a ");
        // This line is 21 characters, so it is indented (35 - 21) / 2 = 7. The line above it has
        // 33 and is indented 1.
        EXPECT_EQ(Screen().Text(kBoxX + 3, kBoxY + 3, 35), "       new Transaction File?       ");
        // Three 10-wide buttons, 2 apart, centred on row 6: at x 3, 15 and 27.
        EXPECT_EQ(Screen().Text(kBoxX + 4, kBoxY + 6, 8), "  Yes   ");
        // A label is read from one column inside its button, 8 columns wide, so the blanks that
        // centre it are checked too.
        EXPECT_EQ(Screen().Text(kBoxX + 16, kBoxY + 6, 8), "   No   ");
        EXPECT_EQ(Screen().Text(kBoxX + 28, kBoxY + 6, 8), " Cancel ");
        EXPECT_EQ(Screen().CharAt(kBoxX + 3 + 9, kBoxY + 6), 0xDC);  // shadow of Yes
      })
      .Key(kbEsc);
  MessageBox(
      "\x03"
      "Are you sure you want to create a new Transaction File?",
      {}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
}

// Each pass queues its own script and answers its own box, so no step is left over for the next
// type. The \x03 centres only the line it starts: after the \r the text is back at the left edge,
// which is why "ErrorCode: 2" is expected at x 3.
TEST_F(TvTest, MessageBoxFillsParametersAndTitleByType) {
  struct Case {
    uint16_t type;
    const char* title;
  };
  for (const Case& c : {Case{mfWarning, " Warning "}, Case{mfError, " Error "},
                        Case{mfInformation, " Information "}, Case{mfConfirmation, " Confirm "}}) {
    Script()
        .Then([&] {
          EXPECT_NE(Screen().Text(kBoxX, kBoxY, 40).find(c.title), std::string::npos) << c.title;
          // The text has 32 characters in 35 columns: one blank goes before it and the odd two are
          // left behind.
          EXPECT_EQ(Screen().Text(kBoxX + 3, kBoxY + 2, 35), " The Following Error Has Occured:  ");
          EXPECT_EQ(Screen().Text(kBoxX + 3, kBoxY + 3, 14), "ErrorCode: 2  ");
          // One button, centred: (40 - 10) / 2.
          EXPECT_EQ(Screen().Text(kBoxX + 16, kBoxY + 6, 8), "   OK   ");
        })
        .Key(kbEnter);
    EXPECT_EQ(MessageBox("\x03The Following Error Has Occured:\rErrorCode: %d", {int32_t{2}},
                         c.type | mfOKButton),
              cmOK);
  }
}

TEST_F(TvTest, MessageBoxRectPlacesTheBoxWhereAsked) {
  Script()
      .Then([&] {
        // Desktop (0, 3) is screen row 4; 80 columns wide, the text centred in 75.
        EXPECT_NE(Screen().Text(0, 4, 80).find(" Information "), std::string::npos);
        const std::string line = "Online Help is currently unavailable in Version 2.0";
        EXPECT_EQ(Screen().Text(3 + (75 - static_cast<int>(line.size())) / 2, 6,
                                static_cast<int>(line.size())),
                  line);
        // The box is 13 rows high and its button sits 3 rows above the end, on row 10, as row 6
        // does in a 9-row box. The button starts at (80 - 10) / 2 = 35 and its label one column
        // later.
        EXPECT_EQ(Screen().Text(36, 4 + 10, 8), "   OK   ");
      })
      .Key(kbEnter);
  EXPECT_EQ(
      MessageBoxRect(TRect(0, 3, 80, 16), "\x03Online Help is currently unavailable in Version 2.0",
                     {}, mfInformation | mfOKButton),
      cmOK);
}

struct AnswerCase {
  const char* name;
  std::vector<uint16_t> keys;
  uint16_t expected;
  // GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
  // struct.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxAnswerTest : public TvTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswerTest, ReturnsTheCommand) {
  // All keys have to be queued first, since MessageBox plays them before it returns. Tab moves
  // from Yes to No to Cancel, so Tab and Enter give cmNo, while Enter alone presses Yes.
  for (uint16_t k : GetParam().keys) Script().Key(k);
  EXPECT_EQ(MessageBox("Is Printer Ready?", {}, mfConfirmation | mfYesNoCancel),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxAnswerTest,
    ::testing::Values(AnswerCase{"EnterPressesFirst", {kbEnter}, cmYes},
                      AnswerCase{"PlainY", {CharKey('y')}, cmYes},
                      AnswerCase{"PlainN", {CharKey('n')}, cmNo},
                      AnswerCase{"AltN", {kbAltN}, cmNo}, AnswerCase{"Esc", {kbEsc}, cmCancel},
                      AnswerCase{"EnterPressesFocused", {kbTab, kbEnter}, cmNo},
                      AnswerCase{"SpacePressesFocused", {kbTab, kbTab, CharKey(' ')}, cmCancel}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
