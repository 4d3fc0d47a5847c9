// The "Card Add/Edit" dialog: its list, keys and mouse, Selected, and a card file that
// cannot be opened.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/globals.h"
#include "sys/printer.h"
#include "tests/support/app_harness.h"
#include "ui/report_print.h"

namespace tw_test {
namespace {

// The list's first row on screen: the dialog sits at (5, 2) on the desktop, which starts on
// screen row 1; the list window at (2, 1) in the dialog, the list one cell inside it.
constexpr int kListX = 8;
constexpr int kListY = 5;
constexpr int kListRows = 14;

std::vector<TCardRec> NumberedCards(int n) {
  std::vector<TCardRec> cards;
  for (int i = 0; i < n; ++i) {
    char bank[16];
    std::snprintf(bank, sizeof bank, "Bank%02d", i);
    cards.push_back(MakeCard("Card", bank, 0));
  }
  return cards;
}

class CardDialogTest : public AppTest {
 protected:
  // The bank names shown on the list's rows, "" for a blank row.
  std::vector<std::string> ListBanks() const {
    std::vector<std::string> banks;
    for (int r = 0; r < kListRows; ++r) {
      std::string bank = Text(kListX, kListY + r, 6);
      banks.push_back(bank == "      " ? "" : bank);
    }
    return banks;
  }
  // The row drawn in the highlight colour (the one whose colour differs from the others).
  int HighlightedRow() const { return AppHarness::HighlightedRow(kListX + 1, kListY, kListRows); }
  static std::vector<std::string> Banks(int first, int last) {
    std::vector<std::string> banks;
    for (int i = first; i <= last; ++i) {
      char bank[16];
      std::snprintf(bank, sizeof bank, "Bank%02d", i);
      banks.push_back(bank);
    }
    while (banks.size() < static_cast<size_t>(kListRows)) banks.push_back("");
    return banks;
  }
};

TEST_F(CardDialogTest, ListScrollsWithTheHighlightOnTheEighthRow) {
  MakeDataDir();
  WriteCards(NumberedCards(20));
  Script().Key(kbEnter).Key(kbF9).Then([&] {
    EXPECT_EQ(ListBanks(), Banks(0, 13));
    EXPECT_EQ(HighlightedRow(), 0);
  });
  for (int i = 0; i < 15; ++i) Script().Key(kbDown);
  Script().Then([&] {
    EXPECT_EQ(ListBanks(), Banks(8, 19)) << Dump();
    EXPECT_EQ(HighlightedRow(), 7);
    EXPECT_EQ(Selected, 15);
  });
  Script().Key(kbCtrlPgDn).Then([&] {
    EXPECT_EQ(ListBanks(), Banks(12, 19));
    EXPECT_EQ(HighlightedRow(), 7);
    EXPECT_EQ(Selected, 19);
  });
  Script().Key(kbCtrlPgUp).Key(kbPgDn).Then([&] { EXPECT_EQ(Selected, 13); });
  // The list's keys work while a button has the focus.
  Script().Key(kbTab).Key(kbUp).Key(kbUp).Then([&] { EXPECT_EQ(Selected, 11); });
  Script().Key(kbEsc).Then([&] { EXPECT_FALSE(Shows("Card Add/Edit")); });
  Run();
  EXPECT_EQ(Selected, 11);  // kept after the dialog is gone
}

TEST_F(CardDialogTest, ClickOnARowHighlightsItsCard) {
  MakeDataDir();
  WriteCards(NumberedCards(25));
  Script().Key(kbEnter).Key(kbF9);
  for (int i = 0; i < 15; ++i) Script().Key(kbDown);
  Script().Then([&] { EXPECT_EQ(ListBanks(), Banks(8, 21)); });
  Script().Click(kListX + 5, kListY + 3).Then([&] {
    EXPECT_EQ(Selected, 11);
    EXPECT_EQ(ListBanks(), Banks(4, 17));
    EXPECT_EQ(HighlightedRow(), 7);
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(Selected, 11);
}

TEST_F(CardDialogTest, ClickBelowTheLastCardHighlightsIt) {
  MakeDataDir();
  WriteCards(NumberedCards(3));
  Script().Key(kbEnter).Key(kbF9).Click(kListX + 2, kListY + 10).Then([&] {
    EXPECT_EQ(Selected, 2);
    EXPECT_EQ(HighlightedRow(), 2);
  });
  Script().Key(kbEnter);
  Run();
}

TEST_F(CardDialogTest, RowsShowWholeLimitsOrNone) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "First National Bank", 1000), MakeCard("Store card", "Mall", 0),
              MakeCard("Small", "Credit Union", 500)});
  Script().Key(kbEnter).Key(kbF9).Then([&] {
    EXPECT_EQ(Text(kListX, kListY, 50), "First National Bank  Gold                 $1000.00");
    EXPECT_EQ(Text(kListX, kListY + 1, 50), "Mall                 Store card            NONE   ");
    EXPECT_EQ(Text(kListX, kListY + 2, 50), "Credit Union         Small                $ 500.00");
  });
  Script().Key(kbEnter);
  Run();
}

TEST_F(CardDialogTest, WideLimitsShowWholeAtTheCostOfTheDescription) {
  MakeDataDir();
  WriteCards({MakeCard("Gold Card For Travel", "First National Bank", 12345678),
              MakeCard("Gold Card For Travel", "Damaged", 1e30)});
  Script().Key(kbEnter).Key(kbF9).Then([&] {
    EXPECT_EQ(Text(kListX, kListY, 50), "First National Bank  Gold Card For Tr $12345678.00");
    EXPECT_EQ(Text(kListX, kListY + 1, 50), "Damaged              Gold Card For Trav $1.000E+30");
  });
  Script().Key(kbEnter);
  Run();
}

TEST_F(CardDialogTest, EmptyFileShowsAHighlightedBlankRowAndOkGivesCardZero) {
  MakeDataDir();
  Script().Key(kbEnter).Key(kbF9).Then([&] {
    EXPECT_EQ(ListBanks(), Banks(0, -1));
    EXPECT_EQ(HighlightedRow(), 0);
  });
  // Edit and Delete have no card to act on.
  Script().Key(kbAltE).Key(kbAltD).Then([&] {
    EXPECT_TRUE(Shows("Card Add/Edit"));
    EXPECT_FALSE(Shows("Edit Card"));
    EXPECT_FALSE(Shows("delete record"));
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(Selected, 0);
  EXPECT_TRUE(FileExists("CREDIT.CRD"));  // created empty
}

TEST_F(CardDialogTest, DeletingTheHighlightedLastCardMovesSelectedBack) {
  MakeDataDir();
  WriteCards(NumberedCards(3));
  WriteCardTrans({});
  Script().Key(kbEnter).Key(kbF9).Key(kbCtrlPgDn).Key(kbAltD).Then([&] {
    EXPECT_TRUE(Shows("Are you sure you want to delete")) << Dump();
    EXPECT_TRUE(Shows("record # 2"));
  });
  Script().Key(kbAltY).Then([&] {
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(ListBanks(), Banks(0, 1));
    EXPECT_EQ(HighlightedRow(), 1);
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(Selected, 1);
  EXPECT_EQ(ReadCards().size(), 2u);
}

TEST_F(CardDialogTest, CardFileThatCannotBeOpenedReportsAndClosesTheDialog) {
  MakeDataDir();
  // A directory of that name can be neither opened nor created as a file.
  std::filesystem::create_directory(DataPath("CREDIT.CRD"));
  Script().Key(kbEnter).Key(kbF9).Then([&] {
    EXPECT_TRUE(Shows("The Following Error Has Occured:")) << Dump();
    EXPECT_TRUE(Shows("ErrorCode:"));
  });
  Script().Key(kbEnter).Key(kbDown).Then([&] { EXPECT_FALSE(Shows("Card Add/Edit")) << Dump(); });
  Run();
}

// The card dialog run from the card register for maintenance (F9) and to pick the card of
// a new transaction (F8): after the "Printer Busy" notice it is still the dialog in charge.
struct PrintRoute {
  const char* name;
  std::vector<uint16_t> keys;  // from the open register to the card dialog
  friend void PrintTo(const PrintRoute& c, std::ostream* os) { *os << c.name; }
};

class CardDialogAfterPrintTest : public CardDialogTest,
                                 public testing::WithParamInterface<PrintRoute> {
 protected:
  void SetUp() override { OpenPrinter(); }
  void TearDown() override { sys::Lpt1().Bind(""); }
};

TEST_P(CardDialogAfterPrintTest, ScreenAndKeysAreAsBeforeThePrint) {
  MakeDataDir();
  WriteCards(NumberedCards(3));
  WriteCardTrans({});
  Script().Key(kbEnter).Key(kbF3);
  for (uint16_t k : GetParam().keys) Script().Key(k);
  // The dialog's frame active, the list's scroll bar shown, the register behind as it was.
  std::string before;
  Script().Then([&] {
    ASSERT_TRUE(Shows("Card Add/Edit")) << Dump();
    before = Dump();
  });
  Script().Key(kbAltP).Type("y").Then([&] {
    EXPECT_FALSE(Shows("Printer Busy"));
    EXPECT_EQ(Dump(), before);
  });
  Script().Key(kbDown).Key(kbDown).Then([&] {
    EXPECT_EQ(Selected, 2);
    EXPECT_EQ(HighlightedRow(), 2);
  });
  Script().Key(kbEsc);
  Run();
  EXPECT_TRUE(FileExists("LPT1.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Routes, CardDialogAfterPrintTest,
                         testing::Values(PrintRoute{"Maintenance", {kbF9}},
                                         PrintRoute{"PickingForATransaction", {kbF8, kbEnter}}),
                         [](const testing::TestParamInfo<PrintRoute>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
}  // namespace tw_test
