// Money > Upcoming and Money > Scheduled Transactions as a user meets them: the balance
// ahead with its lows and marks, more days on PgDn, in a window that keeps the account
// windows' numbers free; a schedule added in the list is in the file and undone as one step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extra_windows.h"
#include "checkbook/check_entry_rules.h"
#include "data/due_dates_file.h"
#include "data/schedule_file.h"
#include "tests/support/app_harness.h"
#include "tests/support/schedule_fixtures.h"
#include "tv/windows/window.h"

namespace tw_test {
namespace {

// Each test starts from one checkbook holding a 1000.00 deposit and one card with a 500.00 limit,
// 450.00 of it used and 50.00 left. The figures expected in the tests follow from these, so a
// change here moves nearly all of them.
class UpcomingTest : public AppTest {
 protected:
  void SetUp() override {
    MakeDataDir();
    WriteChecks("HOME.CKB", {MakeCheck(0, ctDeposit, {1992, 5, 1}, "PAY", 1000, 1000)});
    WriteCards({MakeCard("GOLD", "BANK", 500)});
    WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 6, 1}, "TV", -450, 50)});
  }
  void WriteSchedules(const std::vector<TScheduleRec>& recs) {
    WriteBytes(kSchedulesName, ScheduleFileBytes(recs));
  }
  static TScheduleRec Rent() {
    // Taken from the 1000.00 deposit, this leaves 400.00 on 7/1 and -200.00 on 8/1.
    return MonthlySchedule(skCheckbook, ctWriteCheck, "RENT", 600, {1992, 7, 1});
  }
  static TScheduleRec Dinner() {
    // The card has 50.00 left, so the first charge takes it to -30.00 on 6/20 and the second to
    // -110.00 on 7/20.
    return MonthlySchedule(skCard, ttPurchase, "DINNER", 80, {1992, 6, 20});
  }
};

TEST_F(UpcomingTest, ShowsEachEntryWithTheBalanceAfterItAndTheLowestAhead) {
  WriteSchedules({Rent(), Dinner()});
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("u")
      .Then([&] {
        // An ASSERT leaves the lambda at once, so Windows()[0] below is not read when no window
        // has opened.
        ASSERT_EQ(Windows().size(), 1u) << Dump();
        EXPECT_GE(Windows()[0]->Number, kFirstExtraWindow) << "not an account window's number";
        // 50.00 less 80.00. The trailing mark goes with a balance below zero; the RENT row at
        // 400.00 is expected without one.
        EXPECT_TRUE(
            Shows(" 6/20/1992  GOLD            DINNER                   -80.00      -30.00  !"))
            << Dump();
        EXPECT_TRUE(
            Shows(" 7/ 1/1992  HOME.CKB        RENT                    -600.00      400.00"))
            << Dump();
        EXPECT_TRUE(
            Shows(" 8/ 1/1992  HOME.CKB        RENT                    -600.00     -200.00  !"))
            << Dump();
        // The same row must appear after the two PgDn keys, which shows that they add days and do
        // not just scroll.
        EXPECT_FALSE(Shows(" 9/ 1/1992")) << "past 60 days";
        EXPECT_TRUE(Shows("HOME.CKB            -200.00 on  8/ 1/1992  below zero")) << Dump();
        // The lowest point is the second DINNER, -30.00 less 80.00. A card's low is worded as past
        // its limit, a checkbook's as below zero.
        EXPECT_TRUE(Shows("GOLD                -110.00 on  7/20/1992  past the limit")) << Dump();
      })
      .Keys({kbPgDn, kbPgDn})
      .Then([&] { EXPECT_TRUE(Shows(" 9/ 1/1992  HOME.CKB        RENT")) << Dump(); });
  // The calls above only queue keys and checks; they are played here, so whatever reads the files
  // afterwards has to come below.
  Run();
}

TEST_F(UpcomingTest, AScheduleAddedInTheListIsOneUndoStep) {
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("h")
      .Then([&] { ASSERT_TRUE(Shows("Scheduled Transactions")) << Dump(); })
      .Key(kbAltA)
      .Then([&] { ASSERT_TRUE(Shows("Register")) << Dump(); })
      .Key(kbEnter)  // a checkbook
      .Then([&] { ASSERT_TRUE(Shows("Add Schedule")) << Dump(); })
      .Key(kbTab)  // from the type (Write Check) to the checkbook
      .Type("HOME")
      .Key(kbTab)
      .Type("RENT")
      .Key(kbTab)
      .Type("600")
      .Key(kbTab)
      .Type("101")
      .Key(kbEnter)
      .Then([&] {
        // No date is typed: the dialog offers 6/15/1992, and the monthly day 15 follows from it.
        // The amount is typed as 600 and listed as negative because a check takes money out.
        EXPECT_TRUE(Shows(" 6/15/1992 HOME.CKB   RENT             -600.00 monthly on day 15"))
            << Dump();
      })
      .Key(kbEnter)    // OK
      .Key(kbAltBack)  // Undo
      .Then([&] { EXPECT_TRUE(Shows("Undo \"Add schedule RENT\"")) << Dump(); })
      .Key(kbEnter);
  Run();
  // Reads the schedules back from disk after the program has run, so the undo is checked in the
  // file and not just in the list on screen.
  TScheduleFile file;
  EXPECT_TRUE(file.Open(DataDirPath(), false).Recs.empty()) << "undone";
}

TEST_F(UpcomingTest, ACardsDueDatesAreSetInTheirDialogAndShownAhead) {
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("d")
      .Then([&] { ASSERT_TRUE(Shows("Card Due Dates")) << Dump(); })
      .Key(kbAltE)
      .Type("10")
      .Key(kbTab)
      .Type("17")
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(Shows("GOLD                      10   17")) << Dump(); })
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("u")
      .Then([&] {
        // The 6/1 purchase falls before the closing day 10, so 450.00 is on the statement due on
        // the 17th. The last figure is the credit left, 500.00 less 450.00.
        EXPECT_TRUE(Shows("GOLD               450.00   6/17/1992        50.00")) << Dump();
      });
  Run();
  // The record is the closing day 10, the due day 17 and two zero bytes. The length must be given,
  // since a string built from the bare literal would stop at the first zero.
  EXPECT_EQ(ReadBytes(kDueDatesName), std::string("\x0A\x11\0\0", 4));
}

// At start, a statement due within three days that nothing pays is named in the due dialog;
// one a schedule pays is not.
TEST_F(UpcomingTest, AnUnpaidStatementDueSoonIsNamedAtStart) {
  WriteBytes(kDueDatesName, std::string("\x0A\x11\0\0", 4));
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Due Transactions")) << Dump();
    EXPECT_TRUE(Shows("Card GOLD: 450.00 due 6/17/1992, not paid or scheduled")) << Dump();
  });
  // Queued behind the checks above, so the dialog is still up when they look for it.
  Script().Key(kbEsc);
  Run();
}

TEST_F(UpcomingTest, AStatementAScheduleWillPayIsNotNamed) {
  WriteBytes(kDueDatesName, std::string("\x0A\x11\0\0", 4));
  // Turns the rent into a payment to GOLD, record 0 of the card file, on 6/16, a day before the
  // statement is due. Its 600.00 is more than the 450.00 owed.
  TScheduleRec pay = Rent();
  pay.TransType = ctCardPayment;
  pay.CardNo = 0;
  pay.First = {1992, 6, 16};
  // Set along with the first date, so that the monthly rule and its first occurrence name the same
  // day.
  pay.MonthDay = 16;
  WriteSchedules({pay});
  Script().Key(kbEnter).Then([&] { EXPECT_FALSE(Shows("Due Transactions")) << Dump(); });
  Run();
}

}  // namespace
}  // namespace tw_test
