// What is due at start, as a user meets it: the entries that are entered by themselves are
// entered and listed first; the others come in one dialog where each is entered, skipped or
// left for later, and what was chosen is in the registers when the screens show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkbook/check_entry_rules.h"
#include "data/schedule_file.h"
#include "tests/support/app_harness.h"
#include "tests/support/schedule_fixtures.h"

namespace tw_test {
namespace {

// Runs the program on a folder holding one checkbook, one card and three schedules, and answers
// what it reports as due at start. SetUp writes these files before each test; the script then
// passes the About box and the list of automatic entries to reach the dialog. After Run() the
// tests read back the registers, and in two cases the schedules, to see what each choice left
// behind.
const auto Monthly = MonthlySchedule;

class DueDialogTest : public AppTest {
 protected:
  void SetUp() override {
    MakeDataDir();
    // The opening balance of 2000 is the base for the balances expected later.
    WriteChecks("HOME.CKB", {MakeCheck(0, ctDeposit, {1992, 5, 1}, "PAY", 2000, 2000)});
    WriteCards({MakeCard("STORE", "MALL", 0)});
    WriteCardTrans({});
    // Starting on May 1, the rent comes up twice in the dialog, for May and for June.
    TScheduleRec rent = Monthly(skCheckbook, ctWriteCheck, "RENT", 700, {1992, 5, 1});
    rent.CheckNum = 101;
    TScheduleRec water = Monthly(skCheckbook, ctWithdrawal, "WATER", 25, {1992, 6, 3});
    TScheduleRec gym = Monthly(skCard, ttPurchase, "GYM", 30, {1992, 6, 12});
    // Sends the gym to the list shown first instead of the dialog, which is why the scripts press
    // Enter twice before the dialog.
    gym.Mode = smAuto;
    WriteBytes(kSchedulesName, ScheduleFileBytes({rent, water, gym}));
  }
  std::vector<TScheduleRec> Schedules() {
    TScheduleFile file;
    return file.Open(DataDirPath(), false).Recs;
  }
};

TEST_F(DueDialogTest, EachDueEntryIsEnteredSkippedOrLeftForLater) {
  Script()
      .Key(kbEnter)  // the About box
      .Then([&] {
        EXPECT_TRUE(Shows("Entered by Schedule")) << Dump();
        EXPECT_TRUE(Shows(" 6/12/1992  STORE           GYM                       30.00")) << Dump();
      })
      .Key(kbEnter)
      .Then([&] {
        ASSERT_TRUE(Shows("Due Transactions")) << Dump();
        EXPECT_TRUE(Shows(" 5/ 1/1992  HOME.CKB        RENT                    -700.00   Later"))
            << Dump();
        EXPECT_TRUE(Shows(" 6/ 1/1992  HOME.CKB        RENT")) << Dump();
        EXPECT_TRUE(Shows(" 6/ 3/1992  HOME.CKB        WATER                    -25.00   Later"))
            << Dump();
      })
      .Type("s")  // May's rent: skipped
      .Type("e")  // June's: entered
      .Then([&] {
        // After "s" the next key acts on the following row, so "e" lands on June's rent.
        EXPECT_TRUE(Shows("-700.00   Skip")) << Dump();
        EXPECT_TRUE(Shows("-700.00   Enter")) << Dump();
      })
      .Key(kbEnter)  // OK; the water bill waits
      .Then([&] { EXPECT_FALSE(Shows("Due Transactions")) << Dump(); });
  Run();
  // Skipping used up no check number: June's rent gets 101, and 2000 - 700 leaves 1300.
  EXPECT_EQ(
      ReadChecks("HOME.CKB"),
      (std::vector<TCheckRec>{MakeCheck(0, ctDeposit, {1992, 5, 1}, "PAY", 2000, 2000),
                              MakeCheck(101, ctWriteCheck, {1992, 6, 1}, "RENT", -700, 1300)}));
  EXPECT_EQ(
      ReadCardTrans(),
      (std::vector<TCardTransRec>{MakeCardTrans(0, ttPurchase, {1992, 6, 12}, "GYM", 30, 30)}));
  const std::vector<TScheduleRec> after = Schedules();
  ASSERT_EQ(after.size(), 3u);
  // The date moves past both the skipped May entry and the entered June one. A year of 0, as for
  // the water, means nothing has been dealt with yet.
  EXPECT_EQ(after[0].LastDone, (TDate{1992, 6, 1}));
  EXPECT_EQ(after[1].LastDone.Year, 0) << "left for later";
  EXPECT_EQ(after[2].LastDone, (TDate{1992, 6, 12}));
}

TEST_F(DueDialogTest, EscLeavesEverythingForLater) {
  Script()
      .Key(kbEnter)
      .Key(kbEnter)
      .Then([&] { ASSERT_TRUE(Shows("Due Transactions")) << Dump(); })
      .Key(kbEsc);
  Run();
  EXPECT_EQ(ReadChecks("HOME.CKB").size(), 1u);
  EXPECT_EQ(Schedules()[0].LastDone.Year, 0);
}

TEST_F(DueDialogTest, EnterAllEntersEveryEntryInDateOrder) {
  // Alt-A marks the entries to be entered, and the last Enter accepts the dialog.
  Script().Key(kbEnter).Key(kbEnter).Key(kbAltA).Key(kbEnter);
  Run();
  const std::vector<TCheckRec> checks = ReadChecks("HOME.CKB");
  ASSERT_EQ(checks.size(), 4u);
  // Balances run 2000, 1300, 600, 575, and the two rents take numbers 101 and 102 in date order.
  EXPECT_EQ(checks[1], MakeCheck(101, ctWriteCheck, {1992, 5, 1}, "RENT", -700, 1300));
  EXPECT_EQ(checks[2], MakeCheck(102, ctWriteCheck, {1992, 6, 1}, "RENT", -700, 600));
  EXPECT_EQ(checks[3], MakeCheck(0, ctWithdrawal, {1992, 6, 3}, "WATER", -25, 575));
}

}  // namespace
}  // namespace tw_test
