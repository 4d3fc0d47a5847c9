// QIF as programs write it (Quicken's year-2000 dates, comments, day-first dates, type words,
// paid marks, account blocks and investment sections), and our own export read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/import_plan.h"
#include "cli/statement.h"
#include "common/convert.h"
#include "common/real48.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadRegister;
using cli_test::RunCli;
using cli_test::WriteRegister;
using cli_test::WriteText;

// Feeds QIF text to the reader and checks the outcome at two levels. The QifReader tests look at
// the parsed statement, mostly through Records, which plans an import into an empty register and
// returns the records to append; these come in date order, not in the file's. The QifImport tests
// run the import command on HOUSE.CKB in a scratch directory and check exit code, messages and the
// register's contents. Records only notes a failed parse and carries on, so its callers assert the
// number of records before indexing them.
std::vector<TCheckRec> Records(const cli::Statement& st) {
  EXPECT_TRUE(st.Ok) << st.Error.Line << ": " << st.Error.Problem;
  const cli::ImportPlan plan = cli::PlanImport({}, st.Lines);
  EXPECT_TRUE(plan.Ok);
  return plan.Appends;
}

TDate DateOf(const TCheckRec& r) {
  return {r.Year, r.Month, r.Day};
}

TEST(QifReader, QuickenYearsAndComments) {
  // Lines starting with "#" are skipped both before the header and between records, and a space
  // may pad a one-digit day or year, as in "6/ 1' 0".
  const auto recs = Records(cli::ReadQif(
      "# exported by a budgeting program\n!Type:Bank\nD8/31' 0\nT-1.00\n^\n"
      "# a comment between records\nD6/ 1' 0\nT-2.00\n^\nD1/5'05\nT-3.00\n^\nD12/31'99\nT-4.00\n^\n"
      "D2/29' 4\nT-5.00\n^\n"));
  ASSERT_EQ(recs.size(), 5u);
  // The second record of the text comes first here, because June 1 precedes August 31.
  EXPECT_EQ(DateOf(recs[0]), (TDate{2000, 6, 1}));
  EXPECT_EQ(DateOf(recs[1]), (TDate{2000, 8, 31}));
  EXPECT_EQ(DateOf(recs[2]), (TDate{2004, 2, 29}));
  EXPECT_EQ(DateOf(recs[3]), (TDate{2005, 1, 5}));
  // An apostrophe puts the two digits in the 2000s whatever their value: '99 is 2099, not 1999,
  // and so sorts last.
  EXPECT_EQ(DateOf(recs[4]), (TDate{2099, 12, 31}));

  const cli::Statement bad = cli::ReadQif("!Type:Bank\nD8/31'200\nT-1.00\n^\n");
  ASSERT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Error.Line, 2);
}

// Two digits after a slash are the year of that century nearest to today, month first or,
// with a day-first --date-format, day first.
TEST(QifReader, TwoDigitYearsAreTheNearestYear) {
  auto recs = Records(cli::ReadQif(cli_test::ReadText(Fixture("autoswitch.qif"))));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(DateOf(recs[0]), (TDate{2018, 12, 19}));
  recs = Records(cli::ReadQif(cli_test::ReadText(Fixture("day_first.qif")), true));
  ASSERT_EQ(recs.size(), 2u);
  // This holds while 1998 is nearer to today than 2098, so until about 2048.
  EXPECT_EQ(DateOf(recs[0]), (TDate{1998, 6, 3}));
  EXPECT_EQ(DateOf(recs[1]), (TDate{2020, 5, 19}));
}

// Days all 12 or less: only the option tells which is the month.
TEST(QifReader, DayFirstWhenTheDateFormatSaysSo) {
  // The second date mixes a dot with an apostrophe year, so the day-first order has to hold for
  // that form too: 05.06'24 is June 5.
  const std::string text = "!Type:Bank\nD03/04/2024\nT-1.00\n^\nD05.06'24\nT-2.00\n^\n";
  auto recs = Records(cli::ReadQif(text));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(DateOf(recs[0]), (TDate{2024, 3, 4}));
  recs = Records(cli::ReadQif(text, true));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(DateOf(recs[0]), (TDate{2024, 4, 3}));
  EXPECT_EQ(DateOf(recs[1]), (TDate{2024, 6, 5}));
  // Day first makes 31 the month, and the file is refused rather than read again with the month
  // first.
  EXPECT_FALSE(cli::ReadQif("!Type:Bank\nD12/31/2024\nT-1.00\n^\n", true).Ok);
}

// Types: 1 CHECK, 3 ATM WD, 5 OTHER, 6 DPOSIT.
TEST(QifReader, NumberWordsAndPaidMarks) {
  const auto recs = Records(
      cli::ReadQif("!Type:Bank\nD1/1/2024\nT-20.00\nNATM\nC*\n^\nD1/2/2024\nT500.00\nNDEP\nCX\n^\n"
                   "D1/3/2024\nT-50.00\nNTXFR\nCc\n^\nD1/4/2024\nT50.00\nNTXFR\nCR\n^\n"
                   "D1/5/2024\nT-9.00\nNEFT\n^\nD1/6/2024\nT-30.00\nN1001\nC\n^\n"));
  ASSERT_EQ(recs.size(), 6u);
  // TXFR takes its type from the sign of the amount: -50.00 is OTHER and 50.00 is DPOSIT. The
  // marks *, X, c and R all mean paid. The last two records stay unpaid, one having no "C" line in
  // a file that has them elsewhere, the other an empty one.
  const struct {
    uint16_t Type;
    uint8_t Paid;
  } want[] = {{3, 1}, {6, 1}, {5, 1}, {6, 1}, {5, 0}, {1, 0}};
  for (std::size_t i = 0; i < recs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recs[i].TransType, want[i].Type);
    EXPECT_EQ(recs[i].Paid, want[i].Paid);
  }
  // A bank's file without any "C" line is all cleared.
  const auto bank = Records(cli::ReadQif("!Type:Bank\nD1/1/2024\nT-20.00\n^\nD1/2/2024\nT5\n^\n"));
  ASSERT_EQ(bank.size(), 2u);
  EXPECT_EQ(bank[0].Paid, 1);
  EXPECT_EQ(bank[1].Paid, 1);
}

TEST(QifReader, AccountBlocksAndInvestmentSections) {
  const cli::Statement st = cli::ReadQif(cli_test::ReadText(Fixture("accounts.qif")));
  ASSERT_TRUE(st.Ok) << st.Error.Problem;
  ASSERT_EQ(st.Accounts.size(), 3u);
  EXPECT_EQ(st.Accounts[0].Id, "Everyday Checking");
  EXPECT_EQ(st.Accounts[0].Kind, "bank");
  EXPECT_EQ(st.Accounts[0].Transactions, 2);
  EXPECT_EQ(st.Accounts[1].Id, "Visa Card");
  EXPECT_EQ(st.Accounts[1].Kind, "credit card");
  EXPECT_EQ(st.Accounts[1].Transactions, 1);
  EXPECT_EQ(st.Accounts[2].Id, "Retirement");
  EXPECT_TRUE(st.Accounts[2].Investment);
  EXPECT_EQ(st.Accounts[2].InvestmentLines, 2);
  // Two checking lines and one card line: investment lines are counted in their account but do not
  // enter Lines.
  EXPECT_EQ(st.Lines.size(), 3u);
}

// Each test starts from a register without records, so a refusal must leave HOUSE.CKB at zero
// bytes, and whatever is read back after a success came from the import.
class QifImport : public cli_test::ImportTest {
 protected:
  void SetUp() override { WriteRegister(dir_.File("HOUSE.CKB"), {}); }
};

TEST_F(QifImport, OneAccountOutOfSeveral) {
  const std::string path = Fixture("accounts.qif");
  auto run = Run(path);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": the statement holds 3 accounts; import one at a time with --account ID "
                         "(its number, its last digits or its name); nothing imported\n"
                         "  Everyday Checking  bank  2 transactions\n"
                         "  Visa Card  credit card  1 transaction\n"
                         "  Retirement  investment  0 transactions, 2 investment lines\n");
  EXPECT_TRUE(dir_.ReadBytes("HOUSE.CKB").empty());

  // Names match whatever their case: "retirement" finds Retirement. The account is found and then
  // refused for its kind, hence exit code 1.
  run = Run(path, {"--account", "retirement"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": investment account Retirement (!Type:Invst, 2 investment "
                         "transactions): a checkbook takes bank and card accounts only; nothing "
                         "imported\n");

  // The transfer to the card comes in once, from the account picked: nothing is merged.
  run = Run(path, {"--account", "Everyday checking"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The investment lines are reported even though they belong to Retirement and not to the account
  // picked.
  EXPECT_EQ(run.Out, "2 added, 0 marked paid, 0 already there, 2 investment lines left out\n");
  const auto recs = ReadRegister(dir_.File("HOUSE.CKB"));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(DateOf(recs[0]), (TDate{2000, 6, 1}));
  EXPECT_EQ(recs[0].CheckNum, 1002);
  EXPECT_EQ(recs[0].Paid, 1);
  EXPECT_EQ(recs[1].Description.Str(), "Transfer to Visa");
  EXPECT_EQ(recs[1].Paid, 0);  // the file marks what cleared; this did not
}

// A desktop program's export of several accounts: AutoSwitch on and never cleared, each
// "!Account" block followed by its "!Type:Bank" section.
TEST_F(QifImport, EachAccountOfADesktopExportKeepsItsName) {
  const std::string path = Fixture("autoswitch.qif");
  auto run = Run(path);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": the statement holds 2 accounts; import one at a time with --account ID "
                         "(its number, its last digits or its name); nothing imported\n"
                         "  Dave's Checking  bank  2 transactions\n"
                         "  Joint Savings  bank  1 transaction\n");
  EXPECT_TRUE(dir_.ReadBytes("HOUSE.CKB").empty());
  // The name is given just as the list printed it, apostrophe and space included. The one Joint
  // Savings record has to stay out, which leaves two.
  run = Run(path, {"--account", "Dave's Checking"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "2 added, 0 marked paid, 0 already there\n");
  const auto recs = ReadRegister(dir_.File("HOUSE.CKB"));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].Description.Str(), "GAS COMPANY");
  EXPECT_EQ(recs[1].Description.Str(), "PAYROLL");
}

TEST_F(QifImport, InvestmentOnlyIsRefused) {
  const std::string path = Fixture("invest.qif");
  const auto run = Run(path);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": investment account (no name) (!Type:Invst, 2 investment "
                         "transactions): a checkbook takes bank and card accounts only; nothing "
                         "imported\n");
  EXPECT_TRUE(dir_.ReadBytes("HOUSE.CKB").empty());
  // The date format reaches QIF; column options do not belong to it.
  EXPECT_EQ(Run(path, {"--desc-col", "2"}).Code, 2);
}

TEST_F(QifImport, DateFormatReachesQif) {
  // Both numbers could be a month, so only the option can turn March 4 into April 3.
  WriteText(dir_.File("s.qif"), "!Type:Bank\nD03/04/2024\nT-1.00\n^\n");
  const auto run = Run(dir_.File("s.qif"), {"--date-format", "DD/MM/YYYY"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const auto recs = ReadRegister(dir_.File("HOUSE.CKB"));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(DateOf(recs[0]), (TDate{2024, 4, 3}));
}

// Export then import into an empty register gives the same records, byte for byte: every
// type, paid and unpaid, with and without check numbers.
TEST_F(QifImport, OurExportComesBackTheSame) {
  struct Row {
    uint16_t M, D;
    int16_t Num;
    uint16_t Type;
    const char* Desc;
    double Amount;
    bool Paid;
  };
  // Rows must stand in date order, because an import appends by date and the files are compared as
  // bytes. The two of January 3 also have to keep their order. Paid rows are needed beside unpaid
  // ones: a file without any "C" line would read as all cleared.
  const Row rows[] = {
      {1, 2, 0, 6, "OPENING", 1000, true},        {1, 3, 101, 1, "RENT", -500, false},
      {1, 3, 0, 1, "CHECK BY HAND", -12.5, true}, {1, 9, 102, 2, "FIRST NATIGold", -50, true},
      {1, 10, 0, 3, "ATM MAIN ST", -60, false},   {1, 11, 0, 4, "FEE", -2.25, true},
      {1, 12, 0, 5, "CAF\x82", -3.1, false},      {1, 20, 103, 0, "", 0, false},
      {1, 21, 7, 6, "REFUND", 19.99, true},
  };
  std::vector<TCheckRec> recs;
  Real48 balance;
  for (const Row& r : rows) {
    TCheckRec rec;
    rec.Year = 2024;
    rec.Month = r.M;
    rec.Day = r.D;
    rec.CheckNum = r.Num;
    rec.TransType = r.Type;
    rec.Description = r.Desc;
    rec.Amount = Real48::FromDouble(r.Amount);
    // The balance is summed in Real48, row by row (1000, 500, 487.5 and so on), since a sum kept
    // in double could round differently in the last bits and break the byte comparison.
    balance = balance + rec.Amount;
    rec.Balance = balance;
    rec.Paid = r.Paid ? 1 : 0;
    recs.push_back(rec);
  }
  WriteRegister(dir_.File("OLD.CKB"), recs);
  const auto exported = RunCli({"--data", dir_.Path(), "export", "OLD", "--format", "qif"});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  WriteText(dir_.File("old.qif"), exported.Out);
  const auto run = Run(dir_.File("old.qif"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Nine added means that no row was taken for a repeat of another, not even the two that share a
  // day.
  EXPECT_EQ(run.Out, "9 added, 0 marked paid, 0 already there\n");
  // Comparing bytes also covers what the other tests do not look at, such as the running balance.
  EXPECT_EQ(dir_.ReadBytes("HOUSE.CKB"), dir_.ReadBytes("OLD.CKB"));
}

}  // namespace
