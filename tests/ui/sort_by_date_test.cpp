// Edit > Sort by Date: both registers put in date order where they stand (same-day records
// keep their order, a card register's cards keep theirs), rebalanced, the highlight kept on
// its record, Go to Date on the new order, one undo step, and a sort whose balances would
// not fit, or a card file gone, refused with the files as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "checkbook/check_entry_rules.h"
#include "tests/support/app_harness.h"
#include "tv/core/view.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Window 1 fills the desktop; its view starts one cell inside, on screen row 2.
constexpr int kViewX = 1;
constexpr int kViewY = 2;
constexpr int kViewRows = 21;

class SortByDateTest : public AppTest {
 protected:
  void SetUp() override { MakeDataDir(); }
  THeadlessDriver& OpenHome() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter);
  }
  THeadlessDriver& SortByDate() { return Script().Key(kbAltE).Key('d'); }
  THeadlessDriver& GoToDate(std::string_view date) {
    return Script().Key(kbCtrlG).Type(date).Key(kbEnter);
  }
  // The register line drawn in the highlight colour, or "" when none is.
  std::string Highlighted() const {
    const int r = HighlightedRow();
    return r < 0 ? std::string() : Text(kViewX, kViewY + r, 78);
  }
  int HighlightedRow() const { return AppHarness::HighlightedRow(kViewX + 2, kViewY, kViewRows); }
};

std::vector<std::string> Descriptions(const std::vector<TCheckRec>& recs) {
  std::vector<std::string> out;
  for (const TCheckRec& r : recs) out.emplace_back(r.Description.View());
  return out;
}

std::vector<std::string> Descriptions(const std::vector<TCardTransRec>& recs) {
  std::vector<std::string> out;
  for (const TCardTransRec& r : recs) out.emplace_back(r.Description.View());
  return out;
}

TEST_F(SortByDateTest, ChecksGoInDateOrderRebalancedAndOneUndoPutsThemBack) {
  WriteChecks("HOME.CKB",
              WithRunningBalances({MakeCheck(101, ctWriteCheck, {1992, 6, 10}, "A", -10),
                                   MakeCheck(0, ctDeposit, {1992, 6, 1}, "B", 100),
                                   MakeCheck(102, ctWriteCheck, {1992, 6, 10}, "C", -5),
                                   MakeCheck(103, ctWriteCheck, {1992, 6, 5}, "D", -20, 0, true),
                                   MakeCheck(104, ctWriteCheck, {1991, 12, 31}, "E", -1)}));
  const std::string before = ReadBytes("HOME.CKB");
  OpenHome();
  GoToDate("6/10/1992").Then([&] { EXPECT_EQ(HighlightedRow(), 0) << Dump(); });
  Script().Key(kbAltE).Then([&] { EXPECT_TRUE(Shows("Sort by Date")) << Dump(); }).Key(kbEsc);
  Script().Key(kbEsc);
  SortByDate().Then([&] {
    const std::vector<TCheckRec> recs = ReadChecks("HOME.CKB");
    // Same-day A and C keep the order they were entered in; nothing but the order and the
    // balances changed.
    EXPECT_EQ(Descriptions(recs), (std::vector<std::string>{"E", "B", "D", "A", "C"}));
    std::vector<double> balances;
    for (const TCheckRec& r : recs) balances.push_back(r.Balance.ToDouble());
    EXPECT_EQ(balances, (std::vector<double>{-1, 99, 79, 69, 64}));
    EXPECT_EQ(recs[2], MakeCheck(103, ctWriteCheck, {1992, 6, 5}, "D", -20, 79, true));
    // The highlight stayed on A, now fourth.
    EXPECT_NE(Highlighted().find("|A "), std::string::npos) << Dump();
    EXPECT_TRUE(TView::CommandEnabled(cmUndo));
  });
  // Go to Date and Find read the new order: from D, the next check of 5.00 is C, now last.
  GoToDate("6/2/1992").Then([&] { EXPECT_NE(Highlighted().find("|D "), std::string::npos); });
  Script().Key(kbCtrlF).Key(kbTab).Type("5.00").Key(kbEnter).Then([&] {
    EXPECT_NE(Highlighted().find("|C "), std::string::npos) << Dump();
    EXPECT_EQ(HighlightedRow(), 4);
  });
  Script().Key(kbAltE).Then([&] { EXPECT_TRUE(Shows("Undo Sort HOME.CKB by date")) << Dump(); });
  Script().Key(kbEsc).Key(kbEsc).Key(kbAltBack).Key(kbAltY).Then([&] {
    EXPECT_EQ(ReadBytes("HOME.CKB"), before);
    EXPECT_FALSE(TView::CommandEnabled(cmUndo)) << "the sort was one step";
  });
  Run();
}

TEST_F(SortByDateTest, CardTransactionsSortWithinEachCardAndEveryCardIsRebalanced) {
  WriteCards({MakeCard("Gold", "First Bank", 1000), MakeCard("Store", "Mall", 0)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 6, 9}, "Late", -30, 970),
                  MakeCardTrans(0, ttPurchase, {1992, 6, 2}, "First", -10, 960),
                  MakeCardTrans(0, ttPurchase, {1992, 6, 9}, "Later", -5, 955),
                  MakeCardTrans(1, ttPurchase, {1992, 6, 8}, "S1", 20, 20),
                  MakeCardTrans(1, ttPurchase, {1992, 1, 3}, "S2", 7, 27),
                  MakeCardTrans(DeletedCard, ttCredit, {1992, 5, 1}, "D1", 1, 1),
                  MakeCardTrans(DeletedCard, ttCredit, {1992, 4, 1}, "D2", 2, 3)});
  const std::string before = ReadBytes("CARDTRAN.CRD");
  Script().Key(kbEnter).Key(kbF3);
  SortByDate().Then([&] {
    const std::vector<TCardTransRec> recs = ReadCardTrans();
    EXPECT_EQ(Descriptions(recs),
              (std::vector<std::string>{"First", "Late", "Later", "S2", "S1", "D1", "D2"}));
    std::vector<double> running;
    for (const TCardTransRec& r : recs) running.push_back(r.Running.ToDouble());
    // Each card from its limit; the deleted cards' transactions stay as they were.
    EXPECT_EQ(running, (std::vector<double>{990, 960, 955, 7, 27, 1, 3}));
    EXPECT_EQ(recs[3].CardNo, 1);
  });
  Script().Key(kbAltBack).Then(
      [&] { EXPECT_TRUE(Shows("Sort card transactions by date")) << Dump(); });
  Script().Key(kbAltY).Then([&] { EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before); });
  Run();
}

TEST_F(SortByDateTest, ASortWhoseBalancesWouldNotFitIsRefusedAndWritesNothing) {
  // In entry order the balances stay in range; in date order two large deposits meet.
  WriteChecks("HOME.CKB",
              WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Big", 1e38),
                                   MakeCheck(101, ctWriteCheck, {1992, 6, 3}, "Out", -1e38),
                                   MakeCheck(0, ctDeposit, {1992, 6, 2}, "Again", 1e38)}));
  const std::string before = ReadBytes("HOME.CKB");
  OpenHome();
  SortByDate().Then([&] {
    EXPECT_TRUE(Shows("Amount out of range")) << Dump();
    EXPECT_EQ(ReadBytes("HOME.CKB"), before);
  });
  Script().Key(kbEnter).Then([&] { EXPECT_FALSE(TView::CommandEnabled(cmUndo)); });
  Run();
}

TEST_F(SortByDateTest, IsGreyWithoutARegisterAndLeavesAnOrderedRegisterUntouched) {
  WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "One", 10),
                                               MakeCheck(0, ctDeposit, {1992, 6, 1}, "Two", 20)}));
  const std::string before = ReadBytes("HOME.CKB");
  Script().Key(kbEnter).Then([&] { EXPECT_FALSE(TView::CommandEnabled(cmSortByDate)); });
  OpenHome().Then([&] { EXPECT_TRUE(TView::CommandEnabled(cmSortByDate)); });
  SortByDate().Then([&] {
    EXPECT_EQ(ReadBytes("HOME.CKB"), before);
    EXPECT_FALSE(TView::CommandEnabled(cmUndo)) << "nothing changed, nothing to undo";
  });
  Run();
}

// A card file emptied outside: its transactions have no limit to start from, so, as an edit
// or a delete leaves them, the sort moves them whole and recomputes none of their running
// values (an ordered register is not written at all).
TEST_F(SortByDateTest, TransactionsOfACardNoLongerOnFileKeepTheirRunningValues) {
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 6, 2}, "First", -10, 990),
                  MakeCardTrans(0, ttPurchase, {1992, 6, 9}, "Late", -30, 960),
                  MakeCardTrans(1, ttPurchase, {1992, 6, 8}, "S1", 20, 20),
                  MakeCardTrans(1, ttPurchase, {1992, 1, 3}, "S2", 7, 27)});
  WriteBytes("CREDIT.CRD", "");
  Script().Key(kbEnter).Key(kbF3);
  SortByDate().Then([&] {
    const std::vector<TCardTransRec> recs = ReadCardTrans();
    EXPECT_EQ(Descriptions(recs), (std::vector<std::string>{"First", "Late", "S2", "S1"}));
    std::vector<double> running;
    for (const TCardTransRec& r : recs) running.push_back(r.Running.ToDouble());
    EXPECT_EQ(running, (std::vector<double>{990, 960, 27, 20}));
  });
  Run();
}

TEST_F(SortByDateTest, ACardFileGoneRefusesTheSortWithItsNameAndWritesNothing) {
  WriteCards({MakeCard("Gold", "First Bank", 1000)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 6, 9}, "Late", -30, 970),
                  MakeCardTrans(0, ttPurchase, {1992, 6, 2}, "First", -10, 960)});
  const std::string before = ReadBytes("CARDTRAN.CRD");
  Script().Key(kbEnter).Key(kbF3).Then([&] { std::remove(DataPath("CREDIT.CRD").c_str()); });
  SortByDate().Then([&] {
    EXPECT_TRUE(Shows("CREDIT.CRD was not found in")) << Dump();
    EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
  });
  Script().Key(kbEnter);
  Run();
}

}  // namespace
}  // namespace tw_test
