// Working in a big register from the Edit menu: Find and Find Next, Go to Date, and
// QuickFill in the Add dialogs of both registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_harness.h"
#include "tv/core/view.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Window 1 fills the desktop; its view starts one cell inside, on screen row 2.
constexpr int kViewX = 1;
constexpr int kViewY = 2;
constexpr int kViewRows = 21;
// Ctrl-Y empties an input line.
constexpr uint16_t kClearLine = 0x0019;

class RegisterFindTest : public AppTest {
 protected:
  void WriteHome() {
    MakeDataDir();
    WriteChecks("HOME.CKB", WithRunningBalances({
                                MakeCheck(101, 1, {1992, 1, 5}, "Grocery Store", -45.50),
                                MakeCheck(0, 6, {1992, 1, 10}, "Paycheck", 1000),
                                MakeCheck(102, 1, {1992, 2, 3}, "Electric Company", -80.25),
                                MakeCheck(103, 1, {1992, 2, 20}, "grocery outlet", -12.00),
                                MakeCheck(104, 1, {1992, 3, 1}, "Rent", -500),
                                MakeCheck(105, 1, {1992, 3, 2}, "Pharmacy", -45.51),
                                MakeCheck(0, 6, {1992, 3, 15}, "Refund", 45.50),
                            }));
  }
  // A register opens at its newest record; these cases count from the first (Home).
  THeadlessDriver& OpenHome() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbHome);
  }
  // The register line drawn in the highlight colour, or "" when none is.
  std::string Highlighted() const {
    const int r = HighlightedRow(kViewX + 2, kViewY, kViewRows);
    return r < 0 ? std::string() : Text(kViewX, kViewY + r, 78);
  }
  void ExpectHighlighted(std::string_view description) const {
    EXPECT_NE(Highlighted().find(description), std::string::npos)
        << "highlighted: " << Highlighted() << "\n"
        << Dump();
  }
};

TEST_F(RegisterFindTest, EditMenuCommandsFollowTheActiveRegister) {
  WriteHome();
  Script().Key(kbEnter).Then([] {
    for (const uint16_t cmd : {cmFind, cmFindNext, cmGoToDate})
      EXPECT_FALSE(TView::CommandEnabled(cmd)) << cmd;
  });
  // Ctrl-F with no register open opens nothing.
  Script().Key(kbCtrlF).Then([&] { EXPECT_FALSE(Shows("Description")); });
  Script().Key(kbF2).Type("HOME.CKB").Key(kbEnter).Then([] {
    for (const uint16_t cmd : {cmFind, cmFindNext, cmGoToDate})
      EXPECT_TRUE(TView::CommandEnabled(cmd)) << cmd;
  });
  // The Edit menu sits between the system menu and Checkbook, with its three items.
  Script().Key(kbAltE).Then([&] {
    const TPoint find = Find("Find...");
    ASSERT_GE(find.x, 0) << Dump();
    const struct {
      const char* item;
      const char* key;
    } items[] = {{"Find...", "Ctrl-F"}, {"Find Next", "Shft-F4"}, {"Go to Date...", "Ctrl-G"}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Find(items[i].item), (TPoint{find.x, find.y + i})) << items[i].item;
      EXPECT_NE(Row(find.y + i).find(items[i].key), std::string::npos) << items[i].key;
    }
    EXPECT_LT(Find("Edit").x, Find("Checkbook").x);
  });
  // Its hot letter opens the Find dialog on the description.
  Script().Key('f').Then([&] { EXPECT_TRUE(Shows("Description")); });
  Script().Key(kbEsc).Key(kbAltF3).Then([] { EXPECT_FALSE(TView::CommandEnabled(cmFind)); });
  Run();
}

TEST_F(RegisterFindTest, FindsForwardAndWrapsWithANote) {
  WriteHome();
  // The highlight starts on the first record; the next "GROCERY" after it is the outlet.
  OpenHome().Key(kbCtrlF).Type("GROCERY").Key(kbEnter).Then([&] {
    EXPECT_FALSE(Shows("Description"));
    ExpectHighlighted("grocery outlet");
  });
  // Find Next passes the end and finds the store from the first record on, with a note.
  Script().Key(kbShiftF4).Then(
      [&] { EXPECT_TRUE(Shows("Reached the end of the register")) << Dump(); });
  Script().Key(kbEnter).Then([&] { ExpectHighlighted("Grocery Store"); });
  // F4 opens the dialog with the last search, and the highlight goes on from there.
  Script().Key(kbF4).Then([&] { EXPECT_TRUE(Shows("GROCERY")); });
  Script().Key(kbEnter).Then([&] { ExpectHighlighted("grocery outlet"); });
  Run();
}

TEST_F(RegisterFindTest, NoMatchSaysSoAndKeepsTheHighlight) {
  WriteHome();
  OpenHome().Key(kbDown).Key(kbDown).Key(kbCtrlF).Type("mortgage").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("No matching record found.")) << Dump();
  });
  Script().Key(kbEnter).Then([&] { ExpectHighlighted("Electric Company"); });
  // A bad amount is refused with a message and the dialog opens again as typed.
  Script().Key(kbCtrlF).Key(kbTab).Type("12,00").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("The amount must be a number")) << Dump();
    // The dialog stays on the screen under the box.
    EXPECT_TRUE(Shows("Find")) << Dump();
  });
  Script().Key(kbEnter).Then([&] { EXPECT_TRUE(Shows("12,00")); });
  Script().Key(kbEsc).Then([&] { ExpectHighlighted("Electric Company"); });
  Run();
}

struct FindCase {
  const char* name;
  // Description, amount, check number, from, to, as typed into the fields in order.
  std::vector<std::string> fields;
  const char* found;  // from the first record
};

TEST(RegisterFindCases, FindsByEachField) {
  const std::vector<FindCase> cases = {
      // Exact to the cent and either sign: 45.50 is the refund, not the 45.51 before it.
      {"amount", {"", "45.5"}, "Refund"},
      {"negative amount", {"", "-80.25"}, "Electric Company"},
      {"check number", {"", "", "104"}, "Rent"},
      {"date range", {"", "", "", "2/1/1992", "2/28/1992"}, "Electric Company"},
      {"from only", {"", "", "", "3/2/92"}, "Pharmacy"},
      {"text and amount", {"gro", "12"}, "grocery outlet"},
      {"part of a word in any case", {"RMAC"}, "Pharmacy"},
  };
  for (const FindCase& c : cases) {
    AppHarness h;
    h.MakeDataDir();
    h.WriteChecks("HOME.CKB", WithRunningBalances({
                                  MakeCheck(101, 1, {1992, 1, 5}, "Grocery Store", -45.50),
                                  MakeCheck(102, 1, {1992, 2, 3}, "Electric Company", -80.25),
                                  MakeCheck(103, 1, {1992, 2, 20}, "grocery outlet", -12.00),
                                  MakeCheck(104, 1, {1992, 3, 1}, "Rent", -500),
                                  MakeCheck(105, 1, {1992, 3, 2}, "Pharmacy", -45.51),
                                  MakeCheck(0, 6, {1992, 3, 15}, "Refund", 45.50),
                              }));
    // Opened at the newest record; Home goes to the first, where the search starts.
    auto& s =
        h.Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbHome).Key(kbCtrlF);
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      if (i > 0) s.Key(kbTab);
      s.Type(c.fields[i]);
    }
    s.Key(kbEnter).Then([&] {
      const int r = h.HighlightedRow(kViewX + 2, kViewY, kViewRows);
      ASSERT_GE(r, 0) << c.name << "\n" << h.Dump();
      EXPECT_NE(h.Text(kViewX, kViewY + r, 78).find(c.found), std::string::npos) << c.name << "\n"
                                                                                 << h.Dump();
    });
    h.Run();
  }
}

TEST_F(RegisterFindTest, FindsByCardInTheCardRegister) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "First Bank", 1000), MakeCard("Store", "Mall", 0)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 5, 1}, "Shoes", -40, 960),
                  MakeCardTrans(0, ttPurchase, {1992, 5, 9}, "Books", -20, 940),
                  MakeCardTrans(1, ttPurchase, {1992, 5, 2}, "Books", 15, 15),
                  MakeCardTrans(1, ttPurchase, {1992, 5, 3}, "Lamp", 30, 45)});
  // Description, amount, from, to, then the card: books on card 1.
  // Opened at the newest transaction; Home goes to the first, where the search starts.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbCtrlF).Type("books").Keys(
      {kbTab, kbTab, kbTab, kbTab});
  Script().Type("1").Key(kbEnter).Then(
      [&] { ExpectHighlighted("Mall        1|PURCH | 5/ 2/1992|Books"); });
  // Card 0 alone has books at record 1: Find wraps to it.
  Script().Key(kbCtrlF).Keys({kbTab, kbTab, kbTab, kbTab, kClearLine}).Type("0").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows("Reached the end of the register")); });
  Script().Key(kbEnter).Then([&] { ExpectHighlighted("First Bank  0|PURCH | 5/ 9/1992|Books"); });
  // Go to Date works on the card register too: the first record on or after 5/2 in file order.
  Script().Key(kbCtrlG).Type("5/2/1992").Key(kbEnter).Then([&] {
    ExpectHighlighted("First Bank  0|PURCH | 5/ 9/1992|Books");
  });
  Run();
}

TEST_F(RegisterFindTest, GoesToTheFirstRecordOnOrAfterADate) {
  WriteHome();
  // 2/4 has no record: the next one is the outlet on 2/20.
  OpenHome().Key(kbCtrlG).Then([&] { EXPECT_TRUE(Shows("Go to Date")); });
  Script().Type("2/4/1992").Key(kbEnter).Then([&] { ExpectHighlighted("grocery outlet"); });
  // An exact date, typed with blanks around it, from a record further down.
  Script()
      .Keys({kbDown, kbDown, kbDown})
      .Key(kbAltE)
      .Key('g')
      .Type(" 1/10/1992 ")
      .Key(kbEnter)
      .Then([&] { ExpectHighlighted("Paycheck"); });
  // Nothing that late: a box, and the highlight stays.
  Script().Key(kbCtrlG).Type("1/1/1993").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("No matching record found."));
  });
  Script().Key(kbEnter).Then([&] { ExpectHighlighted("Paycheck"); });
  // A date that does not read asks again.
  Script().Key(kbCtrlG).Type("March 1").Key(kbEnter).Then(
      [&] { EXPECT_TRUE(Shows("M/D/YYYY, such as")) << Dump(); });
  Script().Key(kbEnter).Key(kClearLine).Type("3/1/1992").Key(kbEnter).Then([&] {
    ExpectHighlighted("Rent");
  });
  Run();
}

// QuickFill: the Add Check dialog's description field; Alt-R focuses it.
class QuickFillTest : public RegisterFindTest {
 protected:
  // The description field as shown (a blank, then the text), and whether its `column` is
  // drawn selected.
  std::string Field() const { return Text(kFieldX, kFieldY, 19); }
  bool Selected(int column) const {
    return AttrAt(kFieldX + column, kFieldY) != AttrAt(kFieldX, kFieldY);
  }
  std::string LastDescription() { return ReadChecks("HOME.CKB").back().Description.Str(); }

  // The Add Check dialog's description line (dialog 15,2 on the desktop; line 28,9 in it).
  static constexpr int kFieldX = 15 + 28;
  static constexpr int kFieldY = 1 + 2 + 9;
};

TEST_F(QuickFillTest, OffersTheMostRecentDescriptionAndOkAcceptsIt) {
  WriteHome();
  // Of "Grocery Store" (1/5) and "grocery outlet" (2/20), the later one is offered, the
  // added letters selected.
  OpenHome().Key(kbF7).Key(kbAltR).Type("Gro").Then([&] {
    EXPECT_EQ(Field(), " grocery outlet    ") << Dump();
    EXPECT_FALSE(Selected(3));
    EXPECT_TRUE(Selected(4));
    EXPECT_TRUE(Selected(14));
    EXPECT_FALSE(Selected(15));
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(LastDescription(), "grocery outlet");
}

TEST_F(QuickFillTest, TypingOnNarrowsTheOffer) {
  WriteHome();
  OpenHome().Key(kbF7).Key(kbAltR).Type("gro").Type("cery s").Then([&] {
    EXPECT_EQ(Field(), " Grocery Store     ") << Dump();
    EXPECT_TRUE(Selected(10));
  });
  // Tab accepts it and moves on.
  Script().Key(kbTab).Then([&] {
    EXPECT_EQ(Field(), " Grocery Store     ");
    EXPECT_FALSE(Selected(10));
  });
  // A text no description begins with offers nothing.
  Script().Key(kbAltR).Type("Pay").Type("day").Then(
      [&] { EXPECT_EQ(Field(), " Payday            ") << Dump(); });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(LastDescription(), "Payday");
}

TEST_F(QuickFillTest, BackspaceRefusesTheOffer) {
  WriteHome();
  OpenHome().Key(kbF7).Key(kbAltR).Type("re").Then(
      [&] { EXPECT_EQ(Field(), " Refund            ") << Dump(); });
  // The letters typed keep their case once the offer is gone.
  Script().Key(kbBack).Then([&] {
    EXPECT_EQ(Field(), " re                ");
    EXPECT_FALSE(Selected(2));
  });
  // Backspace once more deletes a typed letter, and nothing is offered for it.
  Script().Key(kbBack).Then([&] { EXPECT_EQ(Field(), " r                 "); });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(LastDescription(), "r");
}

TEST_F(QuickFillTest, TheCardRegisterOffersItsOwnDescriptions) {
  WriteHome();
  WriteCards({MakeCard("Gold", "First Bank", 1000)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 5, 1}, "Hardware", -40, 960)});
  // Same dialog bounds as Add Check; "Gro" is only in the checkbook, so nothing is offered.
  Script().Key(kbEnter).Key(kbF3).Key(kbF8).Key(kbAltR).Type("Gro").Then(
      [&] { EXPECT_EQ(Field(), " Gro               ") << Dump(); });
  Script().Key(kClearLine).Type("h").Then([&] { EXPECT_EQ(Field(), " Hardware          "); });
  Script().Key(kbEsc);
  Run();
}

}  // namespace
}  // namespace tw_test
