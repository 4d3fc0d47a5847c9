// Entering what the schedules say is due: as Add Check and Add Transaction enter it, into
// both registers for a card payment by check, all of it with the schedules' new dates as one
// undo step; and nothing at all when one entry cannot be entered.
#include "app/schedule_post.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/schedule_commands.h"
#include "cardtrans/card_trans_entry.h"
#include "checkbook/check_entry_rules.h"
#include "cli/command_line.h"
#include "common/globals.h"
#include "data/schedule_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/clock.h"
#include "tests/support/app_harness.h"
#include "tests/support/schedule_fixtures.h"

namespace {

using tw_test::MakeCard;
using tw_test::MakeCardTrans;
using tw_test::MakeCheck;

const auto Monthly = tw_test::MonthlySchedule;

// Gives each test the same small set of books: a checkbook holding 2000, a card with a limit whose
// balance is the credit left, and a card without one whose balance is what is owed. The tests
// adjust the three schedules before writing them, so nothing is in the schedules file until
// WriteSchedules is called.
class SchedulePost : public ::testing::Test, public tw_test::AppHarness {
 protected:
  void SetUp() override {
    MakeDataDir();
    // What is due depends on today; with this date the rent has two dates behind it, 5/1 and 6/1,
    // and the other two schedules one each.
    sys::SetFixedDate({1992, 6, 15});
    WriteChecks("HOME.CKB", {MakeCheck(0, ctDeposit, {1992, 5, 1}, "PAY", 2000, 2000)});
    WriteCards({MakeCard("GOLD", "FIRST BANK", 1000), MakeCard("STORE", "MALL", 0)});
    WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 5, 2}, "SHOES", -100, 900),
                    MakeCardTrans(1, ttPurchase, {1992, 5, 3}, "LAMP", 40, 40)});
    rent_ = Monthly(skCheckbook, ctWriteCheck, "RENT", 700, {1992, 5, 1});
    rent_.CheckNum = 101;
    payGold_ = Monthly(skCheckbook, ctCardPayment, "GOLD", 50, {1992, 6, 10});
    // Cards are counted from 0 in the order written above, so 0 is GOLD and 1 is STORE.
    payGold_.CardNo = 0;
    gym_ = Monthly(skCard, ttPurchase, "GYM", 30, {1992, 6, 12});
    gym_.CardNo = 1;
    // Only this schedule is set to be entered by itself; the command tests rely on the difference
    // from rent_.
    gym_.Mode = smAuto;
  }
  void WriteSchedules(const std::vector<TScheduleRec>& recs) {
    WriteBytes(kSchedulesName, tw_test::ScheduleFileBytes(recs));
  }
  // Opens the file anew, so the result is what reached the disk and not a list a test still holds.
  std::vector<TScheduleRec> ReadSchedules() {
    TScheduleFile file;
    return file.Open(DataDirPath(), false).Recs;
  }
  // Joins the raw bytes of the three files that posting can change, so one comparison shows that
  // none of them differs in a single byte.
  std::string Books() {
    return ReadBytes("HOME.CKB") + "|" + ReadBytes("CARDTRAN.CRD") + "|" +
           ReadBytes(kSchedulesName);
  }

  TScheduleRec rent_, payGold_, gym_;
};

TEST_F(SchedulePost, DueEntriesAreEnteredAsAddEntersThemAsOneUndoStep) {
  WriteSchedules({rent_, payGold_, gym_});
  const std::string before = Books();
  // The history has to be open before the posting, or there would be no undo step to look at
  // below.
  ASSERT_EQ(store::OpenHistory(DataDirPath()), 0);
  TScheduleFile file;
  TScheduleList list = file.Open(DataDirPath(), true);
  // Each due entry is the schedule's index in the list and the date. The rent appears twice, once
  // for each month missed.
  const std::vector<TDueEntry> due = DueEntries(list.Recs, {1992, 6, 15});
  ASSERT_EQ(due,
            (std::vector<TDueEntry>{
                {0, {1992, 5, 1}}, {0, {1992, 6, 1}}, {1, {1992, 6, 10}}, {2, {1992, 6, 12}}}));
  // The May rent is skipped, the rest entered.
  const TPostPlan plan = PlanPost(
      due, {TDueChoice::kSkip, TDueChoice::kEnter, TDueChoice::kEnter, TDueChoice::kEnter});
  const TPostOutcome outcome = PostEntries(file, list.Recs, plan);
  ASSERT_EQ(outcome.Problem, "");
  EXPECT_EQ(outcome.Entered, 3u);
  file.Close();

  // Schedules hold positive amounts, and the checkbook takes them as negative: 2000 - 700 = 1300,
  // then 1300 - 50 = 1250. The payment's description is the card's bank and name joined without a
  // space.
  EXPECT_EQ(ReadChecks("HOME.CKB"),
            (std::vector<TCheckRec>{
                MakeCheck(0, ctDeposit, {1992, 5, 1}, "PAY", 2000, 2000),
                MakeCheck(101, ctWriteCheck, {1992, 6, 1}, "RENT", -700, 1300),
                MakeCheck(0, ctCardPayment, {1992, 6, 10}, "FIRST BANKGOLD", -50, 1250)}));
  // The payment raises the credit left; the purchase on the card without a limit adds to
  // what it owes.
  EXPECT_EQ(ReadCardTrans(), (std::vector<TCardTransRec>{
                                 MakeCardTrans(0, ttPurchase, {1992, 5, 2}, "SHOES", -100, 900),
                                 MakeCardTrans(0, ttPayment, {1992, 6, 10}, "PAYMENT", 50, 950),
                                 MakeCardTrans(1, ttPurchase, {1992, 5, 3}, "LAMP", 40, 40),
                                 MakeCardTrans(1, ttPurchase, {1992, 6, 12}, "GYM", 30, 70)}));
  const std::vector<TScheduleRec> after = ReadSchedules();
  ASSERT_EQ(after.size(), 3u);
  // One date covers both rent entries, the skipped one of May and the entered one of June. The
  // skipped one uses up no check number, so 101 went to June and 102 is next.
  EXPECT_EQ(after[0].LastDone, (TDate{1992, 6, 1}));
  EXPECT_EQ(after[0].CheckNum, 102) << "the check number counts up";
  EXPECT_EQ(after[1].LastDone, (TDate{1992, 6, 10}));
  EXPECT_TRUE(DueEntries(after, {1992, 6, 15}).empty()) << "none is offered again";

  // The label counts the three entries made and leaves out the skipped one, though its date is
  // part of the same step.
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  EXPECT_EQ(store::UndoSteps()[0].label, "Enter 3 scheduled transactions");
  EXPECT_TRUE(store::UndoStep().written);
  // The schedules are among these bytes, so undoing also makes the entries due again.
  EXPECT_EQ(Books(), before);
  store::CloseHistory();
}

// A schedule keeps a single LastDone date. Entering June while May waits would move that date past
// May, and May would not be offered again. So schedule 0 is held back as a whole, schedule 1 goes
// on, and a waiting entry is not counted as skipped.
TEST_F(SchedulePost, AnEntryAfterOneThatWaitsWaitsToo) {
  const std::vector<TDueEntry> due{{0, {1992, 5, 1}}, {1, {1992, 5, 3}}, {0, {1992, 6, 1}}};
  const TPostPlan plan =
      PlanPost(due, {TDueChoice::kLater, TDueChoice::kEnter, TDueChoice::kEnter});
  EXPECT_EQ(plan.Enter, (std::vector<TDueEntry>{{1, {1992, 5, 3}}}));
  EXPECT_TRUE(plan.Skip.empty());
}

TEST_F(SchedulePost, NothingIsWrittenWhenOneEntryCannotBeEntered) {
  TScheduleRec lost = rent_;
  lost.Checkbook = "GONE.CKB";
  // lost was copied before this mode was set, so both schedules need it; otherwise the command
  // would pass them over and the failure would not be reached.
  lost.Mode = smAuto;
  rent_.Mode = smAuto;
  WriteSchedules({rent_, lost});
  const std::string before = Books();
  std::ostringstream out, err;
  int code = 0;
  AddScheduleCommands();
  // The return value says only that the arguments were taken as a command. It is true for failures
  // as well, and code tells how the command ended.
  ASSERT_TRUE(cli::RunCommandLine({"--data", DataDirPath(), "schedule", "post"}, out, err, code));
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.str().find("nothing was entered: GONE.CKB was not found"), std::string::npos)
      << err.str();
  EXPECT_EQ(Books(), before);
}

TEST_F(SchedulePost, TheCommandEntersOnlyWhatIsEnteredByItself) {
  WriteSchedules({rent_, gym_});
  std::ostringstream out, err;
  int code = 0;
  AddScheduleCommands();
  ASSERT_TRUE(cli::RunCommandLine({"--data", DataDirPath(), "schedule", "post"}, out, err, code));
  EXPECT_EQ(code, 0) << err.str();
  // The rent is due too, but it is not set to be entered by itself, so it is neither listed nor
  // written to the checkbook.
  EXPECT_EQ(out.str(),
            "entered  6/12/1992  STORE                 GYM                      30.00\n");
  EXPECT_EQ(ReadChecks("HOME.CKB").size(), 1u);
  EXPECT_EQ(ReadCardTrans().size(), 3u);
  // A second run finds nothing due.
  std::ostringstream again;
  ASSERT_TRUE(cli::RunCommandLine({"--data", DataDirPath(), "schedule", "post"}, again, err, code));
  EXPECT_EQ(again.str(), "");
  EXPECT_EQ(ReadCardTrans().size(), 3u);
}

TEST_F(SchedulePost, TheCommandIsRefusedWhileTheScreensRun) {
  WriteSchedules({gym_});
  const std::string before = Books();
  // Another process holds the history as the running screens do, until told to go.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child reports only after trying to open the history, so the parent's read below holds
    // the command back until the history is taken.
    const char ok = store::OpenHistory(DataDirPath()) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c = 0;
    (void)!::read(done[0], &c, 1);
    // Ends the child without running exit handlers or flushing copied buffers, which belong to the
    // parent's test run.
    std::_Exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::ostringstream out, err;
  int code = 0;
  AddScheduleCommands();
  ASSERT_TRUE(cli::RunCommandLine({"--data", DataDirPath(), "schedule", "post"}, out, err, code));
  (void)!::write(done[1], "x", 1);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.str().find(store::kHistoryName), std::string::npos) << err.str();
  EXPECT_EQ(Books(), before);
}

}  // namespace

namespace {

TEST_F(SchedulePost, UpcomingShowsEachRegistersBalanceAheadAndItsLowest) {
  // With these dates dealt with, the rent and the payment next come in July, inside the 30 days
  // from 6/15. The amounts are raised so that the checkbook falls below zero: 2000 - 1500 - 600 =
  // -100.
  rent_.LastDone = {1992, 6, 1};
  rent_.Amount = Real48::FromDouble(1500);
  payGold_.LastDone = {1992, 6, 10};
  payGold_.Amount = Real48::FromDouble(600);
  WriteSchedules({rent_, payGold_, gym_});
  std::ostringstream out, err;
  int code = 0;
  AddScheduleCommands();
  ASSERT_TRUE(
      cli::RunCommandLine({"--data", DataDirPath(), "upcoming", "--days", "30"}, out, err, code));
  EXPECT_EQ(code, 0) << err.str();
  // The gym entry of 6/12 is overdue and still listed under its own date. A card payment gives two
  // rows, one for each register. A lowest balance dated 6/15 is the one the register starts from:
  // 40 for STORE before the gym is added, 900 for GOLD before the payment.
  EXPECT_EQ(out.str(),
            "Date        Register        Description              Amount     Balance\n"
            " 6/12/1992  STORE           GYM                       30.00       70.00\n"
            " 7/ 1/1992  HOME.CKB        RENT                   -1500.00      500.00\n"
            " 7/10/1992  HOME.CKB        FIRST BANKGOLD          -600.00     -100.00  !\n"
            " 7/10/1992  GOLD            PAYMENT                  600.00     1500.00\n"
            " 7/12/1992  STORE           GYM                       30.00      100.00\n"
            "\n"
            "Lowest balance ahead\n"
            "STORE                 40.00 on  6/15/1992\n"
            "HOME.CKB            -100.00 on  7/10/1992  below zero\n"
            "GOLD                 900.00 on  6/15/1992\n");
  std::ostringstream bad;
  ASSERT_TRUE(
      cli::RunCommandLine({"--data", DataDirPath(), "upcoming", "--days", "0"}, out, bad, code));
  // Wrong arguments end with 2, unlike the 1 of a command that could not do its work.
  EXPECT_EQ(code, 2);
}

}  // namespace
