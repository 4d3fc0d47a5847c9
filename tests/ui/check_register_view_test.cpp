// The check register view: its lines, the highlight and scrolling, the mouse, and the two
// commands it carries out itself (Delete Record, Toggle Paid).
#include "checkbook/check_register_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/convert.h"
#include "common/globals.h"
#include "tests/support/app_harness.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/window.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Checks the check register both as plain text and on the running screen. The line layout is
// compared directly through FormatLine, while the other tests write HOME.CKB, queue keys, mouse
// actions and checks on a script, and then call Run() to play them in order. Checks inside Then
// see the screen at that point of the script, and checks after Run() look at what was left on
// disk. Positions in the view are zero-based through Delta.y, whereas the check numbers written by
// WriteRegister start at 1.
struct LineCase {
  const char* name;
  TCheckRec rec;
  std::string line;
};

// Expected lines follow fixed columns: number at 1 to 4, type at 6 to 11, date at 13 to 22,
// description at 24 to 43, and the two amounts after that. An unpaid line stops after the blank at
// column 68, giving 69 characters; "Paid" brings it to 73. A number too wide for its column pushes
// the rest to the right instead of being cut.
std::vector<LineCase> LineCases() {
  TCheckRec badType = MakeCheck(7, 99, {1992, 6, 15}, "Odd", 1.0, 1.0);
  return {
      {"paid check", MakeCheck(101, 1, {1992, 6, 1}, "Grocery Store", -45.5, 954.5, true),
       "| 101|CHECK | 6/ 1/1992|Grocery Store       | $   -45.50| $   954.50 Paid"},
      {"unpaid deposit without number", MakeCheck(0, 6, {1991, 12, 31}, "Paycheck", 1000, 1000),
       "|    |DPOSIT|12/31/1991|Paycheck            | $  1000.00| $  1000.00 "},
      {"tiny negative keeps its sign", MakeCheck(0, 4, {1992, 1, 2}, "Fee", -0.004, 0),
       "|    |SVCCHG| 1/ 2/1992|Fee                 | $    -0.00| $     0.00 "},
      {"wide numbers push right",
       MakeCheck(12345, 1, {1992, 6, 1}, "Car", -1234567.89, -1234567.89),
       "|12345|CHECK | 6/ 1/1992|Car                 | $-1234567.89| $-1234567.89 "},
      {"long description is cut", MakeCheck(1, 5, {1992, 6, 1}, "ABCDEFGHIJKLMNOPQRST", 0, 0),
       "|   1|OTHER | 6/ 1/1992|ABCDEFGHIJKLMNOPQRST| $     0.00| $     0.00 "},
      {"type code outside the table", badType,
       "|   7|??????| 6/15/1992|Odd                 | $     1.00| $     1.00 "},
      {"control bytes stay bytes", MakeCheck(2, 3, {1992, 6, 1}, "A\x07\x1b[2J\n", 0, 0, true),
       "|   2|ATM WD| 6/ 1/1992|A\x07\x1b[2J\n             | $     0.00| $     0.00 Paid"},
  };
}

TEST(CheckRegisterLineTest, LaysOutEveryField) {
  for (const auto& c : LineCases())
    EXPECT_EQ(TCheckRegisterView::FormatLine(c.rec), c.line) << c.name;
}

// The first window's view starts at screen column 1, row 2.
constexpr int kViewX = 1;
constexpr int kViewY = 2;

// Looks among the direct children of the desktop's first window and returns null if there is no
// window or no register view in it. Call it inside Then, once the script has opened the register.
TCheckRegisterView* FrontView() {
  auto* w = dynamic_cast<TWindow*>(TProgram::DeskTop->First());
  if (w == nullptr) return nullptr;
  for (TView* v : w->Children())
    if (auto* view = dynamic_cast<TCheckRegisterView*>(v)) return view;
  return nullptr;
}

class RegisterViewTest : public AppTest {
 protected:
  // `count` records; record i has check number i + 1 and the description "Item i".
  void WriteRegister(int count) {
    std::vector<TCheckRec> recs;
    for (int i = 0; i < count; ++i)
      recs.push_back(MakeCheck(static_cast<int16_t>(i + 1), 1, {1992, 6, 1},
                               "Item " + std::to_string(i), -(i + 1)));
    // Amounts run -1, -2, -3 and so on, so three records get the balances -1, -3 and -6.
    WriteChecks("HOME.CKB", WithRunningBalances(recs));
  }
  // The first Enter closes the About box, F2 leads to the file name, and the last Enter accepts
  // it. The keys are merely queued here, so HOME.CKB has to be written before Run().
  THeadlessDriver& OpenHomeAsOpened() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter);
  }
  // A register opens at its newest record; these cases count from the first (Home).
  THeadlessDriver& OpenHome() { return OpenHomeAsOpened().Key(kbHome); }
  // The text of view row `r` as far as a line reaches.
  std::string ViewRow(int r, int width = 73) const { return Text(kViewX, kViewY + r, width); }
};

TEST_F(RegisterViewTest, DrawsRecordsFromTheTopWithTheFirstHighlighted) {
  const auto recs = WithRunningBalances({
      MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500),
      MakeCheck(101, 1, {1992, 6, 2}, "Rent", -300, 0, true),
  });
  WriteChecks("HOME.CKB", recs);
  OpenHome().Then([&] {
    // An unpaid line is 69 characters long, and the four added blanks fill the 73 columns that
    // ViewRow reads.
    EXPECT_EQ(ViewRow(0), TCheckRegisterView::FormatLine(ReadChecks("HOME.CKB")[0]) + "    ");
    EXPECT_EQ(ViewRow(1),
              "| 101|CHECK | 6/ 2/1992|Rent                | $  -300.00| $   200.00 Paid");
    EXPECT_EQ(ViewRow(2), std::string(73, ' '));
    // Compares attributes with each other instead of with fixed colours: row 0 must differ from
    // row 1, while an ordinary record and a blank row must look the same.
    EXPECT_NE(AttrAt(kViewX, kViewY), AttrAt(kViewX, kViewY + 1)) << "row 0 is not highlighted";
    EXPECT_EQ(AttrAt(kViewX, kViewY + 1), AttrAt(kViewX, kViewY + 2));
    EXPECT_TRUE(TView::CommandEnabled(cmTogglePaid));
    EXPECT_TRUE(TView::CommandEnabled(cmDeleteCheck));
  });
  Run();
}

TEST_F(RegisterViewTest, DamagedRecordsAreDrawnAsBytesWithinTheLine) {
  uint8_t raw[TCheckRec::kSize];
  // Starts from a valid record and then damages chosen bytes, so the number, date and amounts
  // still have known values to compare.
  MakeCheck(3, 1, {1992, 6, 1}, "", -5, -5).Encode(raw);
  raw[0] = 200;  // length byte above the capacity of 20
  for (int i = 1; i <= 20; ++i) raw[i] = static_cast<uint8_t>(i);  // control bytes 1..20
  raw[27] = 0xFF, raw[28] = 0xFF;                                  // type code 65535
  // The size is passed explicitly because the record may hold zero bytes, which would end a C
  // string early.
  WriteBytes("HOME.CKB", std::string(reinterpret_cast<char*>(raw), sizeof raw));
  OpenHome().Then([&] {
    const std::string row = ViewRow(0);
    EXPECT_EQ(row.substr(0, 24), "|   3|??????| 6/ 1/1992|");
    // The description begins at column 24, so byte i is found at column 23 + i. Despite the length
    // byte of 200, the text must stop after 20 bytes.
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(static_cast<uint8_t>(row[23 + i]), i);
    // Column 44 must hold the separator again, which shows that the bad length did not shift the
    // amounts. The 28 characters are two amount columns of 12, then four blanks where an unpaid
    // record shows nothing.
    EXPECT_EQ(row.substr(44, 28), "| $    -5.00| $    -5.00    ");
  });
  Run();
}

TEST_F(RegisterViewTest, EmptyRegisterShowsABlankHighlightedFirstRow) {
  WriteRegister(0);
  OpenHome().Then([&] {
    // Reads 78 columns, past the 73 that a paid line fills, so stray text to the right would be
    // caught too.
    EXPECT_EQ(ViewRow(0, 78), std::string(78, ' '));
    EXPECT_NE(AttrAt(kViewX, kViewY), AttrAt(kViewX, kViewY + 1));
    EXPECT_TRUE(TView::CommandEnabled(cmAddCheck));
    // These commands need a record to work on and must be off here, while adding one stays
    // possible.
    for (uint16_t cmd : {cmEditCheck, cmDeleteCheck, cmBalance, cmTogglePaid, cmPrintCheckbook})
      EXPECT_FALSE(TView::CommandEnabled(cmd)) << cmd;
  });
  Run();
}

TEST_F(RegisterViewTest, TheCurrentRecordStaysNearTheMiddleUpToTheEnd) {
  WriteRegister(100);
  OpenHome();
  // Make the view 10 rows high: drag the window's lower right corner up.
  Script().MouseDown(79, 23).MouseMove(79, 12).MouseUp(79, 12);
  for (int i = 0; i < 99; ++i) Script().Key(kbDown);
  Script().Then([&] {
    TCheckRegisterView* view = FrontView();
    ASSERT_NE(view, nullptr);
    // The drag moves the corner up 11 rows, from 23 to 12, which takes the view from 21 rows to
    // 10. The row numbers below depend on this height, hence the assert.
    ASSERT_EQ(view->Size.y, 10) << Dump();
    EXPECT_EQ(view->Delta.y, 99);
    // Row 5 is the middle of 10 rows and holds the current record, number 100, so row r shows
    // number 95 + r. Rows 6 to 9 lie past the end and stay blank.
    for (int r = 0; r <= 5; ++r)
      EXPECT_EQ(ViewRow(r, 23).substr(0, 5), IntStr(95 + r, 4).insert(0, "|")) << r;
    for (int r = 6; r < 10; ++r) EXPECT_EQ(ViewRow(r, 73), std::string(73, ' ')) << r;
    const TAttr hi = AttrAt(kViewX, kViewY + 5);
    // The attribute of row 5 must appear on that row and on none of the other nine.
    for (int r = 0; r < 10; ++r) EXPECT_EQ(AttrAt(kViewX, kViewY + r) == hi, r == 5) << "row " << r;
  });
  Script().Key(kbDown).Then(
      [&] { EXPECT_EQ(FrontView()->Delta.y, 99) << "moved past the last record"; });
  Run();
}

TEST_F(RegisterViewTest, RegistersBeyond32767LinesScrollToEveryRecord) {
  // More records than a signed 16-bit position can count, so a position kept in 16 bits would fail
  // here.
  constexpr int kCount = 40000;
  std::string bytes;
  uint8_t buf[TCheckRec::kSize];
  for (int i = 0; i < kCount; ++i) {
    // The remainder keeps the number within int16_t. Numbers therefore repeat (record 39999 has
    // 9999), and the description is what identifies a record.
    MakeCheck(static_cast<int16_t>(i % 30000), 1, {1992, 6, 1}, "Rec " + std::to_string(i), -1)
        .Encode(buf);
    bytes.append(reinterpret_cast<char*>(buf), sizeof buf);
  }
  WriteBytes("HOME.CKB", bytes);
  OpenHome().Key(kbCtrlPgDn).Then([&] {
    EXPECT_EQ(FrontView()->Delta.y, kCount - 1);
    EXPECT_TRUE(Shows("Rec 39999")) << Dump();
  });
  Script().Key(kbPgUp).Then([&] {
    // A page is one row less than the 21-row view, so PgUp goes from 39999 to 39979.
    EXPECT_EQ(FrontView()->Delta.y, kCount - 1 - 20);
    EXPECT_TRUE(Shows("Rec 39979")) << Dump();
  });
  Run();
}

// With three records the list starts at the top row, so row 1 is record 1. Row 12 is blank, and a
// click there falls back to record 2, which Alt-Space then marks as paid.
TEST_F(RegisterViewTest, AClickSelectsItsRowAndBelowTheLastSelectsTheLast) {
  WriteRegister(3);
  OpenHome()
      .Click(10, kViewY + 1)
      .Then([&] { EXPECT_EQ(FrontView()->Delta.y, 1); })
      .Click(10, kViewY + 12)
      .Then([&] { EXPECT_EQ(FrontView()->Delta.y, 2); })
      .Key(kbAltSpace);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  EXPECT_EQ(recs[2].Paid, 1);
  EXPECT_EQ(recs[0].Paid, 0);
}

TEST_F(RegisterViewTest, TogglePaidTwiceRestoresTheRecord) {
  WriteRegister(2);
  const std::string before = ReadBytes("HOME.CKB");
  OpenHome()
      .Key(kbDown)
      .Key(kbAltSpace)
      .Then([&] {
        EXPECT_EQ(ReadChecks("HOME.CKB")[1].Paid, 1);
        // Column 68 is the blank before the paid mark, so both checks cover the same five columns.
        EXPECT_EQ(ViewRow(1).substr(68), " Paid");
      })
      .Key(kbAltSpace)
      .Then([&] { EXPECT_EQ(ViewRow(1).substr(68), "     "); });
  Run();
  // Comparing whole files shows that toggling back left no other byte changed, in either record.
  EXPECT_EQ(ReadBytes("HOME.CKB"), before);
}

TEST_F(RegisterViewTest, OpensAtTheNewestRecord) {
  WriteRegister(100);
  OpenHomeAsOpened().Then([&] {
    TCheckRegisterView* view = FrontView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Delta.y, 99);
    ASSERT_EQ(view->Size.y, 21);
    // Near the middle, as everywhere else in the register.
    EXPECT_EQ(HighlightedRow(kViewX, kViewY, 21), 10) << Dump();
    // Row 10 is the middle of 21 rows. It shows record 99 with number 100, so row 0 is ten records
    // earlier, number 90.
    EXPECT_EQ(ViewRow(10, 5), "| 100");
    EXPECT_EQ(ViewRow(0, 5), "|  90");
  });
  Run();
}

// Zooming (a new height) keeps the highlighted record: the scroll range follows the height.
TEST_F(RegisterViewTest, ZoomingKeepsTheHighlightedRecord) {
  WriteRegister(5);
  // Opening puts the highlight on position 4 and Up moves it to 3, which must hold at both
  // heights. The height check proves that F5 really changed the size.
  const auto expectFourth = [&](bool zoomed) {
    TCheckRegisterView* view = FrontView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Size.y > 21, zoomed);
    EXPECT_EQ(view->Delta.y, 3) << Dump();
  };
  // A 40-row screen gives the zoomed view room to grow beyond its usual 21 rows.
  Script().ResizeTo(120, 40);
  OpenHomeAsOpened().Key(kbUp).Key(kbF5).Then([&] { expectFourth(true); }).Key(kbF5).Then([&] {
    expectFourth(false);
  });
  Run();
}

TEST_F(RegisterViewTest, HomeEndCtrlPageKeysAndTheWheelMoveAlongTheRecords) {
  WriteRegister(100);
  struct Step {
    const char* what;
    std::function<void(THeadlessDriver&)> input;
    int32_t y;
    int32_t x;  // sideways stays on the arrows
  };
  // Steps build on each other, so their order matters: each begins where the one before ended. A
  // wheel notch moves three records, 99 to 96 and back, and the sideways offset of 1 lasts through
  // Home and End until Left undoes it.
  const Step steps[] = {
      {"Home", [](auto& s) { s.Key(kbHome); }, 0, 0},
      {"End", [](auto& s) { s.Key(kbEnd); }, 99, 0},
      {"Ctrl-PgUp", [](auto& s) { s.Key(kbCtrlPgUp); }, 0, 0},
      {"Ctrl-PgDn", [](auto& s) { s.Key(kbCtrlPgDn); }, 99, 0},
      {"wheel up", [](auto& s) { s.Wheel(20, kViewY + 5, -1); }, 96, 0},
      {"wheel down", [](auto& s) { s.Wheel(20, kViewY + 5, 1); }, 99, 0},
      {"Right", [](auto& s) { s.Key(kbRight); }, 99, 1},
      {"Home after Right", [](auto& s) { s.Key(kbHome); }, 0, 1},
      {"End after Right", [](auto& s) { s.Key(kbEnd); }, 99, 1},
      {"Left", [](auto& s) { s.Key(kbLeft); }, 99, 0},
  };
  OpenHomeAsOpened();
  for (const Step& step : steps) {
    step.input(Script());
    // The lambda runs later, during Run(), and refers to step by reference. That works because the
    // steps array lives until the end of the test.
    Script().Then([&] {
      TCheckRegisterView* view = FrontView();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->Delta.y, step.y) << step.what;
      EXPECT_EQ(view->Delta.x, step.x) << step.what;
      const int row = HighlightedRow(kViewX, kViewY, 21);
      ASSERT_GE(row, 0) << step.what;
      // The number begins at view column 1 and moves one column left for each step of Delta.x.
      // After Right, " 100" is therefore read from column 0 of the view.
      EXPECT_EQ(Text(kViewX + 1 - step.x, kViewY + row, 4), IntStr(step.y + 1, 4)) << step.what;
    });
  }
  Run();
}

TEST_F(RegisterViewTest, EnterDoubleClickInsAndDelActOnTheHighlightedRecord) {
  WriteRegister(5);
  const std::string before = ReadBytes("HOME.CKB");
  OpenHome()
      .Keys({kbDown, kbDown, kbEnter})
      .Then([&] {
        EXPECT_TRUE(Shows("Edit Check")) << Dump();
        EXPECT_TRUE(Shows("Item 2")) << Dump();
      })
      .Key(kbEsc)
      .DoubleClick(20, kViewY + 4)
      .Then([&] {
        EXPECT_TRUE(Shows("Edit Check")) << Dump();
        EXPECT_TRUE(Shows("Item 4")) << Dump();
      })
      .Key(kbEsc)
      .DoubleClick(20, kViewY + 12)  // below the records: the last is picked, not opened
      .Then([&] {
        EXPECT_FALSE(Shows("Edit Check")) << Dump();
        EXPECT_EQ(FrontView()->Delta.y, 4);
      })
      .Key(kbIns)
      .Then([&] { EXPECT_TRUE(Shows("Add Check")) << Dump(); })
      .Key(kbEsc)
      .Key(kbUp)
      .Key(kbDel)
      .Then([&] {
        EXPECT_TRUE(Shows("Are you sure you want to delete")) << Dump();
        EXPECT_TRUE(Shows("record # 3")) << Dump();
        // The question alone must leave the file unchanged; the record goes once Alt-Y answers it.
        EXPECT_EQ(ReadBytes("HOME.CKB"), before) << "written before Yes";
      })
      .Key(kbAltY);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 4u);
  // Up moved from position 4 to 3, so "Item 3" was deleted and "Item 4" took its place at index 3.
  EXPECT_EQ(recs[3].Description.View(), "Item 4");
  EXPECT_EQ(recs[2].Description.View(), "Item 2");
}

TEST_F(RegisterViewTest, EnterAndDelDoNothingInAnEmptyRegister) {
  WriteRegister(0);
  OpenHome()
      .Keys({kbEnter, kbDel})
      .Then([&] {
        EXPECT_FALSE(Shows("Edit Check")) << Dump();
        EXPECT_FALSE(Shows("Are you sure")) << Dump();
      })
      .Key(kbIns)
      .Then([&] { EXPECT_TRUE(Shows("Add Check")) << Dump(); })
      .Key(kbEsc);
  Run();
  EXPECT_TRUE(ReadChecks("HOME.CKB").empty());
}

// One delete scenario; current and current_after are zero-based positions. PrintTo is found by
// GoogleTest and makes a failure show the case name.
struct DeleteCase {
  const char* name;
  int count;     // records in the register
  int current;   // position made current before deleting
  uint16_t key;  // the answer to the question
  int left;      // records left
  int current_after;
  friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
};

class DeleteRecordTest : public RegisterViewTest,
                         public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRecordTest, AsksThenDeletesOnlyOnYes) {
  const DeleteCase& c = GetParam();
  WriteRegister(c.count);
  OpenHome();
  for (int i = 0; i < c.current; ++i) Script().Key(kbDown);
  Script()
      .Key(kbAltB)
      .Type("D")
      .Then([&] {
        EXPECT_TRUE(Shows("Are you sure you want to delete")) << Dump();
        // The question gives the zero-based position, not the check number: position 1 is asked
        // about as "record # 1" although its check number is 2.
        EXPECT_TRUE(Shows("record # " + std::to_string(c.current))) << Dump();
        EXPECT_TRUE(Shows("Confirm")) << Dump();
      })
      .Key(c.key)
      .Then([&] {
        EXPECT_EQ(static_cast<int>(ReadChecks("HOME.CKB").size()), c.left);
        TCheckRegisterView* view = FrontView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Delta.y, c.current_after);
        // So few records never scroll, so the position is also the view row. The row below serves
        // as the unhighlighted one, blank if need be.
        EXPECT_NE(AttrAt(kViewX, kViewY + c.current_after),
                  AttrAt(kViewX, kViewY + c.current_after + 1))
            << "highlight not on the current row";
        EXPECT_EQ(TView::CommandEnabled(cmTogglePaid), c.left > 0);
        EXPECT_TRUE(TView::CommandEnabled(cmAddCheck));
      });
  Run();
  // Skips "no" and "cancel", which keep the full count, and the case that leaves the register
  // empty.
  if (c.left == c.count - 1 && c.left > 0) {
    // The deleted record is gone and the balances run on without it.
    const auto recs = ReadChecks("HOME.CKB");
    double sum = 0;
    for (const auto& r : recs) {
      EXPECT_NE(r.Description.Str(), "Item " + std::to_string(c.current));
      // Adds the amounts up afresh: deleting the first of -1, -2, -3 must leave the balances -2
      // and -5.
      sum += r.Amount.ToDouble();
      EXPECT_DOUBLE_EQ(r.Balance.ToDouble(), sum);
    }
  }
}

// After a delete the next record moves into the freed position, so the position stays the same,
// except that deleting the last of three steps back from 2 to 1.
INSTANTIATE_TEST_SUITE_P(Answers, DeleteRecordTest,
                         ::testing::Values(DeleteCase{"yes_first", 3, 0, kbAltY, 2, 0},
                                           DeleteCase{"no", 3, 1, kbAltN, 3, 1},
                                           DeleteCase{"cancel", 3, 1, kbEsc, 3, 1},
                                           DeleteCase{"yes_last_moves_up", 3, 2, kbAltY, 2, 1},
                                           DeleteCase{"yes_only_record", 1, 0, kbAltY, 0, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tw_test
