// Dialog controls on the headless screen: typing, focus order, hot keys, default button.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tv/controls/controls.h"
#include "tv/windows/dialog.h"
#include "tv_test_app.h"

namespace {

using tw_test::TvTest;

// A dialog that remembers every command that reached it.
class RecordingDialog : public TDialog {
 public:
  using TDialog::TDialog;
  // The command is noted before the base class gets the event, so one that the dialog acts on
  // itself, such as cmCancel, is in the list as well.
  void HandleEvent(TEvent& event) override {
    if (event.What == evCommand) Commands.push_back(event.Message.Command);
    TDialog::HandleEvent(event);
  }
  std::vector<uint16_t> Commands;
};

// Both `at` and `std::get` throw on a wrong index or a wrong type, so a record with an unexpected
// layout fails the test instead of yielding a bogus value.
std::string Field(const TTransferRecord& rec, size_t i) {
  return std::get<std::string>(rec.at(i));
}

class InputLineTest : public TvTest {
 protected:
  // One input line in a dialog at desktop (10, 5); `text` already in it.
  TInputLine* Make(int width, int capacity, const std::string& text) {
    // A second call in one test destroys the previous dialog, so a `line_` taken from the earlier
    // call must not be used after it. The fixture never deletes `line_` itself.
    dialog_ = std::make_unique<TDialog>(TRect(10, 5, 50, 12), "Input");
    line_ = new TInputLine(TRect(2, 2, 2 + width, 3), capacity);
    dialog_->Insert(line_);
    // The text goes in through the dialog's SetData rather than straight into Data, so the cut to
    // the capacity is exercised too. SetData takes the position by reference and starts reading at
    // entry 0.
    TTransferRecord rec{text};
    size_t pos = 0;
    dialog_->SetData(rec, pos);
    return line_;
  }
  // The script must already be queued and must end with a key that closes the dialog, because Exec
  // runs it to the end. The text is then read from the control whatever closed the dialog, so Esc
  // does not lose what was typed.
  std::string RunAndGet() {
    Exec(dialog_.get());
    TTransferRecord rec;
    dialog_->GetData(rec);
    return Field(rec, 0);
  }
  std::unique_ptr<TDialog> dialog_;
  TInputLine* line_ = nullptr;
};

TEST_F(InputLineTest, FocusSelectsAllSoTypingReplaces) {
  Make(12, 10, "old text");
  // The "n" replaces the selected "old text" as a whole; "e" and "w" then follow it as ordinary
  // inserts.
  Script().Type("new").Key(kbEsc);
  EXPECT_EQ(RunAndGet(), "new");
}

TEST_F(InputLineTest, StoresAtMostItsCapacity) {
  Make(12, 4, "abcdefgh");  // cut when set
  // End drops the selection first. Without it the "1" would replace "abcd" and the test would not
  // show that a full line refuses more characters.
  Script().Then([&] { EXPECT_EQ(line_->Data, "abcd"); }).Key(kbEnd).Type("123456").Key(kbEsc);
  EXPECT_EQ(RunAndGet(), "abcd");
  Make(12, 4, "");
  // Starting empty, the line takes "1234" and refuses "5" and "6".
  Script().Type("123456").Key(kbEsc);
  EXPECT_EQ(RunAndGet(), "1234");
}

TEST_F(InputLineTest, AcceptsEveryCp437ByteFromSpaceUp) {
  Make(12, 10, "");
  // 0x81 and 0xFF are negative where char is signed, and 0x7F is a character here, not a delete
  // key. The four must come back unchanged and in the order typed.
  Script().Keys({CharKey(0x20), CharKey(0x81), CharKey(0xFF), CharKey(0x7F)}).Key(kbEsc);
  EXPECT_EQ(RunAndGet(), std::string("\x20\x81\xFF\x7F"));
}

struct EditCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::string expected;
  // GoogleTest finds this by argument lookup and prints the case's name in failure messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class InputLineEditTest : public InputLineTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InputLineEditTest, Keys) {
  // Each case starts with all of "abcdef" selected by the focus and with room for two more
  // characters.
  Make(12, 8, "abcdef");
  for (uint16_t k : GetParam().keys) Script().Key(k);
  Script().Key(kbEsc);
  EXPECT_EQ(RunAndGet(), GetParam().expected);
}

// Some cases traced: Left on the full selection puts the cursor between "e" and "f", hence
// "abcdeZf". Two Shift-Lefts from the end select "ef", which "Q" replaces. In FullRefusesInsert
// "1" and "2" fill the eight places, "3" is refused, and "4" at the start is refused too rather
// than pushing the last character out.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineEditTest,
    ::testing::Values(
        EditCase{"BackspaceClearsSelection", {kbBack}, ""},
        EditCase{"HomeDel", {kbHome, kbDel}, "bcdef"},
        EditCase{"EndBackspace", {kbEnd, kbBack, kbBack}, "abcd"},
        EditCase{"InsertInMiddle", {kbHome, kbRight, CharKey('X')}, "aXbcdef"},
        EditCase{"LeftCollapsesSelection", {kbLeft, CharKey('Z')}, "abcdeZf"},
        EditCase{"InsTogglesOverwrite", {kbIns, kbHome, CharKey('X'), CharKey('Y')}, "XYcdef"},
        EditCase{"FullRefusesInsert",
                 {kbEnd, CharKey('1'), CharKey('2'), CharKey('3'), kbHome, CharKey('4')},
                 "abcdef12"},
        EditCase{
            "ShiftSelectsForReplace", {kbEnd, kbShiftLeft, kbShiftLeft, CharKey('Q')}, "abcdQ"},
        EditCase{"DelAtEndDoesNothing", {kbEnd, kbDel}, "abcdef"},
        EditCase{"BackspaceAtStartDoesNothing", {kbHome, kbBack}, "abcdef"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A completion that offers the first of two texts that begins with what was typed, any case.
class InputLineCompletionTest : public InputLineTest,
                                public ::testing::WithParamInterface<EditCase> {};

TEST_P(InputLineCompletionTest, Keys) {
  // "Banana split" has 12 characters, so a capacity of 13 leaves room for exactly the one "X" that
  // ArrowAccepts puts before it.
  Make(16, 13, "");
  line_->Completion = [](std::string_view typed) -> std::string {
    for (const std::string_view text : {"Banana split", "bandana"}) {
      // This check keeps text[i] below within bounds when more was typed than the candidate holds.
      if (text.size() < typed.size()) continue;
      bool same = true;
      // The casts are needed because std::tolower is undefined for negative values other than EOF.
      // With nothing typed the loop does not run and the first text matches.
      for (std::size_t i = 0; i < typed.size(); ++i)
        same = same && std::tolower(static_cast<unsigned char>(text[i])) ==
                           std::tolower(static_cast<unsigned char>(typed[i]));
      if (same) return std::string(text);
    }
    // An empty result means that there is nothing to offer.
    return {};
  };
  for (uint16_t k : GetParam().keys) Script().Key(k);
  Script().Key(kbEsc);
  EXPECT_EQ(RunAndGet(), GetParam().expected);
}

// "ban" still fits "Banana split", but the "d" rules it out and brings up "bandana". The first
// Backspace drops just the offered rest, so "bA" stays as typed; a second one deletes a typed
// character, and the "b" left over gets no new offer although typing it would. An accepted offer
// takes the candidate's own case: "b" becomes "Banana split". Left moves from behind the "b" to
// the start, so "X" lands in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineCompletionTest,
    ::testing::Values(
        // Offered, and kept when the data is read.
        EditCase{"Offers", {CharKey('b')}, "Banana split"},
        EditCase{"BackspaceRefuses", {CharKey('b'), CharKey('A'), kbBack}, "bA"},
        EditCase{
            "TypingOnNarrows", {CharKey('b'), CharKey('a'), CharKey('n'), CharKey('d')}, "bandana"},
        EditCase{"TypedCaseKept",
                 {CharKey('B'), CharKey('A'), CharKey('N'), CharKey('D'), kbBack},
                 "BAND"},
        EditCase{"ArrowAccepts", {CharKey('b'), kbLeft, CharKey('X')}, "XBanana split"},
        EditCase{"NothingToOffer", {CharKey('x'), CharKey('b')}, "xb"},
        EditCase{"NotInTheMiddle", {CharKey('x'), kbHome, CharKey('b')}, "bx"},
        EditCase{"SecondBackspaceDeletes", {CharKey('b'), CharKey('a'), kbBack, kbBack}, "b"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InputLineTest, ScrollsSidewaysWithArrowsAtTheEdges) {
  Make(6, 20, "");  // four text columns between the arrow columns
  Script()
      .Type("abcdefghij")
      .Then([&] {
        const TPoint o = At(line_, 0, 0);
        EXPECT_EQ(Screen().Text(o.x + 1, o.y, 4), "ghij");
        EXPECT_EQ(Screen().CharAt(o.x, o.y), 0x11);  // more on the left
        EXPECT_NE(Screen().CharAt(o.x + 5, o.y), 0x10);
        // The cursor stands behind the tenth character while the view starts at the seventh, which
        // puts it in column 5, the one for the right arrow.
        EXPECT_EQ(Screen().CursorPos(), (TPoint{o.x + 5, o.y}));
      })
      .Key(kbHome)
      .Then([&] {
        const TPoint o = At(line_, 0, 0);
        EXPECT_EQ(Screen().Text(o.x + 1, o.y, 4), "abcd");
        EXPECT_EQ(Screen().CharAt(o.x + 5, o.y), 0x10);  // more on the right
        EXPECT_NE(Screen().CharAt(o.x, o.y), 0x11);
        EXPECT_EQ(Screen().CursorPos(), (TPoint{o.x + 1, o.y}));
      })
      .Key(kbEsc);
  EXPECT_EQ(RunAndGet(), "abcdefghij");
}

TEST_F(InputLineTest, ClickPlacesTheCursorAndDoubleClickSelectsAll) {
  Make(12, 10, "abcdef");
  Script().Then([&] {
    const TPoint o = At(line_, 0, 0);
    // Column 0 belongs to the left arrow, so column 3 is the place before the third character and
    // "X" goes between "b" and "c". The inner check runs after this step has returned, so it must
    // not refer to the local `o`.
    Script().Click(o.x + 3, o.y).Type("X").Then([&] { EXPECT_EQ(line_->Data, "abXcdef"); });
    Script().DoubleClick(o.x + 2, o.y).Type("Y").Key(kbEsc);
  });
  EXPECT_EQ(RunAndGet(), "Y");
}

// A dialog with three input lines A, B, C (inserted in that order) and OK/No buttons.
class DialogKeysTest : public TvTest {
 protected:
  void SetUp() override {
    TvTest::SetUp();
    dialog_ = std::make_unique<RecordingDialog>(TRect(10, 3, 60, 17), "Keys");
    // The insertion order set here decides both the tab order and the first focus, and the tests
    // below count their Tab presses by it. C comes after the buttons although it stands above them
    // on the screen. An input line must exist before its label, which takes a pointer to it.
    a_ = new TInputLine(TRect(10, 2, 20, 3), 5);
    dialog_->Insert(a_);
    dialog_->Insert(new TLabel(TRect(2, 2, 9, 3), "~A~lpha", a_));
    b_ = new TInputLine(TRect(10, 4, 20, 5), 5);
    dialog_->Insert(b_);
    dialog_->Insert(new TLabel(TRect(2, 4, 9, 5), "~B~eta", b_));
    no_ = new TButton(TRect(25, 10, 35, 12), "~N~o", cmNo, bfNormal);
    dialog_->Insert(no_);
    ok_ = new TButton(TRect(10, 10, 20, 12), "O~K~", cmOK, bfDefault);
    dialog_->Insert(ok_);
    c_ = new TInputLine(TRect(10, 6, 20, 7), 5);
    dialog_->Insert(c_);
  }
  // Labels and buttons add no entry to the record, so entries 0, 1 and 2 are A, B and C.
  std::vector<std::string> Data() {
    TTransferRecord rec;
    dialog_->GetData(rec);
    return {Field(rec, 0), Field(rec, 1), Field(rec, 2)};
  }
  std::unique_ptr<RecordingDialog> dialog_;
  TInputLine* a_ = nullptr;
  TInputLine* b_ = nullptr;
  TInputLine* c_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* no_ = nullptr;
};

TEST_F(DialogKeysTest, FocusStartsOnLastInsertedAndTabFollowsInsertionOrder) {
  EXPECT_EQ(dialog_->Current, c_);
  std::vector<TView*> seen;
  auto note = [&] { seen.push_back(dialog_->Current); };
  // From C the first Tab wraps round to A. Five Tabs make the full circle back to C, passing over
  // the labels, and two Shift-Tabs then go back to OK and No.
  Script().Key(kbTab).Then(note).Key(kbTab).Then(note).Key(kbTab).Then(note);
  Script().Key(kbTab).Then(note).Key(kbTab).Then(note);
  Script().Key(kbShiftTab).Then(note).Key(kbShiftTab).Then(note).Key(kbEsc);
  EXPECT_EQ(Exec(dialog_.get()), cmCancel);
  const std::vector<TView*> expected{a_, b_, no_, ok_, c_, ok_, no_};
  EXPECT_EQ(seen, expected);
}

TEST_F(DialogKeysTest, TypedLettersGoToTheInputLineButAltPresses) {
  // "n" is the No button's hot letter, yet an input line has the focus and takes it.
  Script().Type("n").Key(kbAltN);
  EXPECT_EQ(Exec(dialog_.get()), cmNo);
  // Entry 2 is C, which had the focus; the plain "n" became text there and Alt-N alone ended the
  // dialog.
  EXPECT_EQ(Data()[2], "n");
}

TEST_F(DialogKeysTest, PlainHotLetterWorksWhenTheFocusTakesNoCharacters) {
  Script().Key(kbShiftTab).Key(kbShiftTab).Then([&] { EXPECT_EQ(dialog_->Current, no_); });
  Script().Type("a").Then([&] { EXPECT_EQ(dialog_->Current, a_); });  // label focuses its link
  // Going back from A wraps to C and then reaches OK, where a plain letter is no longer taken as
  // text.
  Script().Type("x").Key(kbShiftTab).Key(kbShiftTab).Type("k");       // on OK: "k" presses
  EXPECT_EQ(Exec(dialog_.get()), cmOK);
  EXPECT_EQ(Data()[0], "x");
}

TEST_F(DialogKeysTest, AltLetterOfLabelFocusesItsLinkAndLightsIt) {
  TLabel* alpha = nullptr;
  // SetUp keeps no pointers to the labels, so the right one is found by its link.
  dialog_->ForEach([&](TView* v) {
    if (auto* l = dynamic_cast<TLabel*>(v); l && l->Link == a_) alpha = l;
  });
  ASSERT_NE(alpha, nullptr);
  Script()
      .Then([&] { EXPECT_FALSE(alpha->Light); })
      .Key(kbAltA)
      .Then([&] {
        EXPECT_EQ(dialog_->Current, a_);
        EXPECT_TRUE(alpha->Light);
      })
      .Type("q")
      .Key(kbAltB)
      .Then([&] { EXPECT_FALSE(alpha->Light); })
      .Key(kbEnter);
  EXPECT_EQ(Exec(dialog_.get()), cmOK);
  EXPECT_EQ(Data()[0], "q");
}

TEST_F(DialogKeysTest, ClickOnLabelFocusesItsLink) {
  Script().Then([&] {
    // The tildes in "~B~eta" mark the hot letter and are not drawn, so the search is for the plain
    // word.
    const TPoint p = Screen().Find("Beta");
    ASSERT_GE(p.y, 0);
    Script().Click(p.x, p.y).Then([&] { EXPECT_EQ(dialog_->Current, b_); }).Key(kbEsc);
  });
  Exec(dialog_.get());
}

TEST_F(DialogKeysTest, EscCancelsEnterPressesTheDefault) {
  Script().Key(kbEsc);
  EXPECT_EQ(Exec(dialog_.get()), cmCancel);
  // The same dialog is run a second time, so closing it must leave it fit for another Exec.
  Script().Key(kbEnter);
  EXPECT_EQ(Exec(dialog_.get()), cmOK);
}

TEST_F(DialogKeysTest, FocusedNormalButtonIsDefaultWhileFocused) {
  Script().Key(kbShiftTab).Key(kbShiftTab).Then([&] {
    EXPECT_TRUE(no_->AmDefault);
    EXPECT_FALSE(ok_->AmDefault);
  });
  Script().Key(kbEnter);
  EXPECT_EQ(Exec(dialog_.get()), cmNo);
  // Leaving the button gives the role back.
  Script().Key(kbTab).Key(kbTab).Then([&] {
    EXPECT_EQ(dialog_->Current, c_);
    EXPECT_FALSE(no_->AmDefault);
    EXPECT_TRUE(ok_->AmDefault);
  });
  Script().Key(kbEnter);
  EXPECT_EQ(Exec(dialog_.get()), cmOK);
}

TEST_F(DialogKeysTest, ClickPressesAButton) {
  Script().Then([&] {
    const TPoint p = At(no_, 3, 0);
    Script().Click(p.x, p.y);
  });
  EXPECT_EQ(Exec(dialog_.get()), cmNo);
}

TEST_F(DialogKeysTest, ButtonReleasedOutsideDoesNotPress) {
  Script().Then([&] {
    const TPoint p = At(no_, 3, 0);
    // The button is two rows high, so five rows down is well outside it. Esc then ends the dialog,
    // and cmCancel as the result shows that cmNo was not sent.
    Script().MouseDown(p.x, p.y).MouseMove(p.x, p.y + 5).MouseUp(p.x, p.y + 5).Key(kbEsc);
  });
  EXPECT_EQ(Exec(dialog_.get()), cmCancel);
}

class ButtonTest : public TvTest {};

TEST_F(ButtonTest, DrawsCentredTitleAndShadow) {
  TDialog dialog(TRect(10, 3, 40, 10), "B");
  auto* b = new TButton(TRect(3, 2, 13, 4), "~Y~es", cmYes, bfDefault);
  dialog.Insert(b);
  Script()
      .Then([&] {
        const TPoint o = At(b, 0, 0);
        // Face in columns 1..8, shadow in column 9 and along the bottom row, offset by one.
        EXPECT_EQ(Screen().Text(o.x + 1, o.y, 8), "  Yes   ");
        // In code page 437 0xDC is the lower half block and 0xDF the upper one, so the shadow
        // starts half a row below the top of the face and ends half a row below its bottom.
        EXPECT_EQ(Screen().CharAt(o.x + 9, o.y), 0xDC);
        EXPECT_EQ(Screen().CharAt(o.x + 1, o.y + 1), ' ');
        EXPECT_EQ(Screen().CharAt(o.x + 2, o.y + 1), 0xDF);
        EXPECT_EQ(Screen().CharAt(o.x + 9, o.y + 1), 0xDF);
        // The hot letter stands out from the rest of the face.
        EXPECT_NE(Screen().AttrAt(o.x + 3, o.y), Screen().AttrAt(o.x + 4, o.y));
      })
      .Key(kbEsc);
  Exec(&dialog);
}

TEST_F(ButtonTest, DisabledCommandIsGreyAndInert) {
  constexpr uint16_t cmDo = 200;
  // The set of enabled commands belongs to no single dialog, so the test has to enable this one
  // again at its end or later tests would find it disabled.
  TView::DisableCommand(cmDo);
  RecordingDialog dialog(TRect(10, 3, 40, 10), "B");
  auto* off = new TButton(TRect(3, 2, 13, 4), "~D~o", cmDo, bfNormal);
  dialog.Insert(off);
  auto* on = new TButton(TRect(15, 2, 25, 4), "~G~o", 1000, bfNormal);  // above 255: enabled
  dialog.Insert(on);
  Script().Then([&] {
    // Column 1 is a blank of the face on both buttons, so this compares the face colours and not
    // the hot letters.
    EXPECT_NE(Screen().AttrAt(At(off, 1, 0).x, At(off, 1, 0).y),
              Screen().AttrAt(At(on, 1, 0).x, At(on, 1, 0).y));
    const TPoint p = At(off, 4, 0);
    // The disabled button is tried by Alt key, by plain letter and by mouse. Alt-G then shows that
    // the dialog still reacts, and as command 1000 does not close it, Esc is needed.
    Script().Key(kbAltD).Type("d").Click(p.x, p.y).Key(kbAltG).Key(kbEsc);
  });
  EXPECT_EQ(Exec(&dialog), cmCancel);
  TView::EnableCommand(cmDo);
  // An exact match of the list proves that cmDo never reached the dialog.
  EXPECT_EQ(dialog.Commands, (std::vector<uint16_t>{1000, cmCancel}));
}

class RadioButtonsTest : public TvTest {
 protected:
  void SetUp() override {
    TvTest::SetUp();
    dialog_ = std::make_unique<TDialog>(TRect(5, 2, 75, 14), "Radio");
    // Three rows for seven items give columns of 0 to 2, 3 to 5, and 6 alone; an item's value is
    // its column times three plus its row.
    radio_ =
        new TRadioButtons(TRect(2, 2, 68, 5), {"~V~oid", "~W~rite Check", "~C~redit Card", "~A~TM",
                                               "~S~ervice", "W~i~thdrawal", "D~e~posit"});
    dialog_->Insert(radio_);
  }
  uint16_t Value() {
    TTransferRecord rec;
    dialog_->GetData(rec);
    return std::get<uint16_t>(rec.at(0));
  }
  void SetValue(uint16_t value) {
    TTransferRecord rec{value};
    size_t pos = 0;
    dialog_->SetData(rec, pos);
  }
  std::unique_ptr<TDialog> dialog_;
  TRadioButtons* radio_ = nullptr;
};

TEST_F(RadioButtonsTest, ItemsRunDownThenIntoColumns) {
  Script()
      .Then([&] {
        const TPoint o = At(radio_, 0, 0);
        EXPECT_EQ(Screen().Text(o.x, o.y, 9), std::string(" (\x07) Void"));
        EXPECT_EQ(Screen().Text(o.x, o.y + 2, 16), " ( ) Credit Card");
        // The second column starts after the widest item of the first plus the gap.
        const int col2 = static_cast<int>(std::string("Credit Card").size()) + 6;
        EXPECT_EQ(Screen().Text(o.x + col2, o.y, 8), " ( ) ATM");
        EXPECT_EQ(Screen().Text(o.x + col2, o.y + 2, 15), " ( ) Withdrawal");
      })
      .Key(kbEsc);
  Exec(dialog_.get());
}

TEST_F(RadioButtonsTest, ArrowsSpaceAndHotLettersSelect) {
  struct Step {
    std::vector<uint16_t> keys;
    uint16_t expected;
  };
  // The steps build on each other, starting from 0. Down from 2 runs on into the next column at 3,
  // Right and Left move by three (3 to 6, 5 to 2), and Down from 6 and Up from 0 wrap round.
  const std::vector<Step> steps = {
      {{kbDown}, 1}, {{kbDown, kbDown}, 3}, {{kbRight}, 6},      {{kbUp}, 5},
      {{kbLeft}, 2}, {{kbAltE}, 6},         {{CharKey('a')}, 3}, {{kbDown, kbDown, kbDown}, 6},
      {{kbDown}, 0}, {{kbUp}, 6},
  };
  for (const Step& s : steps) {
    for (uint16_t k : s.keys) Script().Key(k);
    // `expected` is copied because the check runs in Exec, after the loop and its `s` are gone.
    Script().Then([&, expected = s.expected] { EXPECT_EQ(radio_->Value, expected); });
  }
  Script().Key(kbEsc);
  Exec(dialog_.get());
  EXPECT_EQ(Value(), 6);
}

TEST_F(RadioButtonsTest, ClickSelectsAndDataRoundTrips) {
  SetValue(4);
  EXPECT_EQ(radio_->Value, 4);
  Script().Then([&] {
    const TPoint p = At(radio_, 2, 1);  // "Write Check"
    Script().Click(p.x, p.y).Key(kbEsc);
  });
  Exec(dialog_.get());
  EXPECT_EQ(Value(), 1);
}

TEST_F(RadioButtonsTest, OutOfRangeValueMarksNothingAndStaysSafe) {
  SetValue(999);
  Script()
      .Then([&] {
        const TPoint o = At(radio_, 0, 0);
        EXPECT_EQ(Screen().Text(o.x, o.y, 9), " ( ) Void");
      })
      .Key(kbEsc);
  Exec(dialog_.get());
  // The value is neither clamped nor reset by drawing, so the record gives back what was put in.
  EXPECT_EQ(Value(), 999);
}

TEST_F(TvTest, StaticTextDrawsItsLayout) {
  TDialog dialog(TRect(20, 5, 60, 14), "T");
  // The leading \x03 centres its line and \r starts a new one, which is left-aligned again. A hex
  // escape takes in all hex digits that follow, so a text beginning with a letter from A to F
  // would need a split literal.
  auto* t =
      new TStaticText(TRect(3, 2, 38, 6), "\x03The Following Error Has Occured:\rErrorCode: 2");
  dialog.Insert(t);
  Script()
      .Then([&] {
        const TPoint o = At(t, 0, 0);
        // The first line has 32 characters in a width of 35; the odd blank goes to the right, one
        // before and two after.
        EXPECT_EQ(Screen().Text(o.x, o.y, 35), " The Following Error Has Occured:  ");
        EXPECT_EQ(Screen().Text(o.x, o.y + 1, 14), "ErrorCode: 2  ");
      })
      .Key(kbEsc);
  Exec(&dialog);
}

}  // namespace
