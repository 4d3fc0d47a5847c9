// `tallywick import` through the command line: matching, idempotence, dry runs, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/globals.h"
#include "sys/env.h"
#include "tests/support/outside_write.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadRegister;
using cli_test::RunCli;
using cli_test::WriteRegister;
using cli_test::WriteText;
using report_test::Check;

// Drives the tallywick command line and checks what a user would see: the exit code, the text on
// each stream and the bytes left in the register. The import cases write a register and a
// statement to a scratch directory, run the import and compare the register with its earlier
// state. Code 0 means done, 1 a refused import and 2 misused arguments. The last cases need no
// register; they cover usage errors, help, version and a start without a command.
class ImportCommand : public cli_test::ImportTest {};

// The register already holds check 101 (unpaid, typed by hand with another description) and
// the paycheck (paid): the check is marked paid, the paycheck is already there, the rest is
// added after the existing records with running balances from the last one.
TEST_F(ImportCommand, MatchesMarksAndAppends) {
  // The balances run on from record to record: 100 - 42.50 = 57.50, then + 1500 = 1557.50.
  // Appended records must continue from that last figure.
  WriteRegister(Book(), {Check(1, 1, 2024, 0, 6, "OPENING", 100, 100, true),
                         Check(1, 2, 2024, 101, 1, "Plumber", -42.5, 57.5, false),
                         Check(1, 5, 2024, 0, 6, "payroll acme", 1500, 1557.5, true)});
  const auto run = Run(Fixture("bank_v1.ofx"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "4 added, 1 marked paid, 1 already there\n");
  const auto recs = ReadRegister(Book());
  // Three records were there and four were added. Any other count stops the test, since the
  // indexes below could run past the end.
  ASSERT_EQ(recs.size(), 7u);
  EXPECT_EQ(recs[1].Paid, 1);
  EXPECT_EQ(recs[1].Description.Str(), "Plumber");
  EXPECT_EQ(recs[3].Description.Str(), "ATM MAIN ST");
  EXPECT_EQ(AmountStr(recs[3].Balance, 0), "1497.50");
  EXPECT_EQ(AmountStr(recs[6].Balance, 0), "1469.17");

  // The same statement again changes nothing.
  const auto before = Bytes();
  const auto again = Run(Fixture("bank_v1.ofx"));
  EXPECT_EQ(again.Code, 0);
  // Six is the 4 added, 1 marked and 1 found by the first run, so records the import wrote itself
  // must match the next time.
  EXPECT_EQ(again.Out, "0 added, 0 marked paid, 6 already there\n");
  EXPECT_EQ(Bytes(), before);
}

// Two equal lines on one statement are two transactions; one matching record answers
// for one of them only.
TEST_F(ImportCommand, EqualLinesAreSeparateTransactions) {
  WriteRegister(Book(), {Check(3, 1, 2024, 0, 5, "COFFEE", -3, -3, true)});
  WriteText(dir_.File("s.csv"),
            "Date,Amount,Payee\n2024-03-01,-3.00,COFFEE\n2024-03-01,-3.00,COFFEE\n");
  const auto run = Run(dir_.File("s.csv"));
  EXPECT_EQ(run.Out, "1 added, 0 marked paid, 1 already there\n");
  // The first run appended the missing twin, so now each of the two lines has a record of its own
  // to match.
  EXPECT_EQ(Run(dir_.File("s.csv")).Out, "0 added, 0 marked paid, 2 already there\n");
}

TEST_F(ImportCommand, DryRunListsAndChangesNothing) {
  WriteRegister(Book(), {Check(1, 2, 2024, 101, 1, "Plumber", -42.5, -42.5, false)});
  const auto before = Bytes();
  const auto run = Run(Fixture("bank.qif"), {"--dry-run"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(run.Out.find("mark paid   1/ 2/2024  CHECK     101  Plumber"), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("add         1/10/2024  ATM WD         ATM MAIN ST"), std::string::npos);
  // The register holds only the unpaid check, so the statement's five transactions split into 4 to
  // add and 1 to mark.
  EXPECT_NE(run.Out.find("dry run: 4 to add, 1 to mark paid, 0 already there; nothing changed\n"),
            std::string::npos);
}

// The near match of a typed record: the same amount within seven days, the nearest first,
// one line per record. Each case is a slip a change of the matching could make.
TEST_F(ImportCommand, NearMatchesKeepTheirWindowAndAnswerForOneLine) {
  const struct {
    const char* what;
    std::vector<TCheckRec> typed;
    const char* statement;  // CSV lines after the header
    int added, marked;
    std::vector<uint8_t> paid;  // of the typed records afterwards
  } cases[] = {
      {"a line 19 days later is another transaction",
       {Check(1, 1, 2024, 0, 5, "Groceries", -10, -10, false)},
       "2024-01-20,-10.00,MEGA MART\n",
       1,
       0,
       {0}},
      {"seven days is still the window",
       {Check(1, 1, 2024, 0, 5, "Groceries", -10, -10, false)},
       "2024-01-08,-10.00,MEGA MART\n",
       0,
       1,
       {1}},
      {"eight days earlier is outside it",
       {Check(1, 20, 2024, 0, 5, "Groceries", -10, -10, false)},
       "2024-01-12,-10.00,MEGA MART\n",
       1,
       0,
       {0}},
      {"one typed record answers for one of two lines",
       {Check(1, 10, 2024, 0, 5, "Groceries", -10, -10, false)},
       "2024-01-11,-10.00,MEGA MART\n2024-01-12,-10.00,CORNER SHOP\n",
       1,
       1,
       {1}},
      {"two typed records answer for two lines, nearest first",
       {Check(1, 10, 2024, 0, 5, "Groceries", -10, -10, false),
        Check(1, 13, 2024, 0, 5, "Bakery", -10, -20, false)},
       "2024-01-11,-10.00,MEGA MART\n2024-01-12,-10.00,CORNER SHOP\n",
       0,
       2,
       {1, 1}},
  };
  for (const auto& c : cases) {
    WriteRegister(Book(), c.typed);
    WriteText(dir_.File("s.csv"), std::string("Date,Amount,Payee\n") + c.statement);
    const auto dry = Run(dir_.File("s.csv"), {"--dry-run"});
    const auto run = Run(dir_.File("s.csv"));
    ASSERT_EQ(run.Code, 0) << c.what << ": " << run.Err;
    const std::string counts = std::to_string(c.added) + " added, " + std::to_string(c.marked) +
                               " marked paid, 0 already there\n";
    EXPECT_EQ(run.Out, counts) << c.what;
    EXPECT_TRUE(dry.Out.ends_with("dry run: " + std::to_string(c.added) + " to add, " +
                                  std::to_string(c.marked) +
                                  " to mark paid, 0 already there; nothing changed\n"))
        << c.what << ": " << dry.Out;
    const auto recs = ReadRegister(Book());
    for (std::size_t i = 0; i < c.paid.size(); ++i) EXPECT_EQ(recs[i].Paid, c.paid[i]) << c.what;
    // And a second import of the same statement adds nothing.
    EXPECT_EQ(Run(dir_.File("s.csv")).Out,
              "0 added, 0 marked paid, " + std::to_string(c.added + c.marked) + " already there\n")
        << c.what;
  }
}

// A bad line anywhere refuses the whole statement: the register's bytes stay as they were.
TEST_F(ImportCommand, OneBadLineImportsNothing) {
  WriteRegister(Book(), {Check(1, 2, 2024, 101, 1, "Plumber", -42.5, -42.5, false)});
  const auto before = Bytes();
  const struct {
    const char *Name, *Text, *Message;
  } cases[] = {
      {"s.qif", "!Type:Bank\nD1/15/2024\nT-42.50\nN101\n^\nD1/16/2024\nTten\n^\n",
       "7: amount does not read: ten; nothing imported\n"},
      {"s.csv", "Date,Amount\n2024-01-15,-42.50\n2024-01-16,-1.00\n2024-1x-17,2\n",
       "4: date does not read: 2024-1x-17; nothing imported\n"},
      {"s.ofx",
       "<OFX><BANKTRANLIST>\n<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240115<TRNAMT>-42.50<CHECKNUM>101\n"
       "</STMTTRN>\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240116\n</STMTTRN>\n</BANKTRANLIST></OFX>\n",
       "4: transaction without an amount (TRNAMT); nothing imported\n"},
  };
  for (const auto& c : cases) {
    WriteText(dir_.File(c.Name), c.Text);
    const auto run = Run(dir_.File(c.Name));
    EXPECT_EQ(run.Code, 1) << c.Name;
    EXPECT_EQ(run.Err, "tallywick: " + dir_.File(c.Name) + ":" + c.Message);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Bytes(), before) << c.Name;
  }
}

// A running balance that would leave the Real48 range refuses the import.
TEST_F(ImportCommand, BalanceOutOfRangeImportsNothing) {
  WriteRegister(Book(), {Check(1, 2, 2024, 0, 6, "BIG", 1.6e38, 1.6e38, true)});
  const auto before = Bytes();
  WriteText(dir_.File("s.qif"), "!Type:Bank\nD1/15/2024\nT900000000000000\n^\n");
  const auto run = Run(dir_.File("s.qif"));
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + dir_.File("s.qif") +
                         ":2: running balance out of range; nothing imported\n");
  EXPECT_EQ(Bytes(), before);
}

TEST_F(ImportCommand, RefusesWhatItCannotWrite) {
  WriteText(dir_.File("s.qif"), "!Type:Bank\nD1/15/2024\nT1\n^\n");
  auto run = Run(dir_.File("s.qif"));
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err,
            "tallywick: house.CKB: file not found (--create makes a new checkbook of that name, "
            "empty, before the import)\n");
  EXPECT_FALSE(dir_.Exists("HOUSE.CKB"));
  EXPECT_FALSE(dir_.Exists("house.CKB"));

  run = RunCli({"--data", dir_.Path(), "import", "CREDIT.CRD", dir_.File("s.qif")});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err,
            "tallywick: CREDIT.CRD: the card list holds no transactions: import into "
            "CARDTRAN.CRD with --card\n");
}

// --create makes the checkbook, empty, and the import fills it as one undo step; a dry run
// and a statement that is refused make nothing.
TEST_F(ImportCommand, CreateMakesTheCheckbookWithTheImport) {
  WriteText(dir_.File("s.qif"), "!Type:Bank\nD1/15/2024\nT-12.00\nPCOFFEE\n^\n");
  WriteText(dir_.File("bad.qif"), "!Type:Bank\nD1/15/2024\nTten\n^\n");
  EXPECT_EQ(Run(dir_.File("bad.qif"), {"--create"}).Code, 1);
  auto run = Run(dir_.File("s.qif"), {"--create", "--dry-run"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("dry run: 1 to add, 0 to mark paid"), std::string::npos) << run.Out;
  EXPECT_FALSE(dir_.Exists("house.CKB"));

  run = Run(dir_.File("s.qif"), {"--create"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 added, 0 marked paid, 0 already there\n");
  ASSERT_EQ(ReadRegister(dir_.File("house.CKB")).size(), 1u);
  // Once it is there, --create changes nothing about it: the import matches as always.
  EXPECT_EQ(Run(dir_.File("s.qif"), {"--create"}).Out, "0 added, 0 marked paid, 1 already there\n");

  const auto list = RunCli({"--data", dir_.Path(), "undo", "--list"});
  EXPECT_NE(list.Out.find("Import of s.qif into house.CKB: new checkbook, 1 added"),
            std::string::npos)
      << list.Out;
  ASSERT_EQ(RunCli({"--data", dir_.Path(), "undo"}).Code, 0);
  EXPECT_TRUE(ReadRegister(dir_.File("house.CKB")).empty());
}

TEST(CommandLine, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"bogus"},
      {"--bogus"},
      {"export"},
      {"export", "A", "B"},
      {"export", "A", "--format", "xml"},
      {"export", "A", "--from", "2024-13-01"},
      {"export", "A", "--from"},
      {"export", "A", "--dry-run"},
      {"import", "A"},
      {"import", "A", "s.qif", "--format", "pdf"},
      {"import", "A", "s.txt"},
      {"import", "A", "s.csv", "--date-format", "XX"},
      {"--data"},
      {"--dry-run"},
  };
  for (const auto& args : cases) {
    const auto run = RunCli(args);
    EXPECT_EQ(run.Code, 2) << args[0];
    EXPECT_EQ(run.Out, "");
    // One line saying what is wrong and where the usage is, not the usage itself.
    EXPECT_TRUE(run.Err.starts_with("tallywick: ")) << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\nTry 'tallywick --help' for more information.\n")) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << run.Err;
  }
}

TEST(CommandLine, HelpAndVersion) {
  for (const char* flag : {"--help", "-h"}) {
    const auto run = RunCli({flag});
    EXPECT_EQ(run.Code, 0);
    EXPECT_TRUE(run.Out.starts_with("Usage: tallywick")) << run.Out;
  }
  const auto run = RunCli({"--version"});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "tallywick 2.0\n");
}

TEST(CommandLine, NoCommandRunsTheFullScreenProgramInTheDataDirectory) {
  // RunCommandLine overwrites the global DataDir, so it is saved here and put back for later
  // tests. The checks in between are EXPECT, which carry on after a failure; a failed ASSERT would
  // return before the value is restored.
  const std::string saved = DataDir;
  int code = -1;
  std::ostringstream out, err;
  EXPECT_FALSE(cli::RunCommandLine({"--data", "/tmp/books/"}, out, err, code));
  EXPECT_EQ(DataDir, "/tmp/books");
  EXPECT_EQ(out.str() + err.str(), "");
  DataDir = saved;
}

// Another program writes the register while the import writes it (after the import read
// it): nothing is imported, and the command says so instead of a count.
TEST_F(ImportCommand, ARegisterWrittenByAnotherProgramMeanwhileTakesNothing) {
  // Enough records before the ones matched that the import reads them past its read-ahead.
  std::vector<TCheckRec> recs(2000, Check(1, 1, 2020, 0, 6, "OLD", 1, 1, true));
  for (std::size_t i = 0; i < recs.size(); ++i)
    recs[i].Balance = Real48::FromDouble(static_cast<double>(i + 1));
  recs.push_back(Check(1, 1, 2024, 0, 6, "OPENING", 100, 2100, true));
  recs.push_back(Check(1, 2, 2024, 101, 1, "Plumber", -42.5, 2057.5, false));
  WriteRegister(Book(), recs);
  std::vector<uint8_t> theirs = Bytes();
  theirs[1] = 'X';  // the same length
  tw_test::WritesDuringAnOperation env;
  env.write = [&] { dir_.WriteBytes("HOUSE.CKB", theirs); };
  sys::SetEnv(&env);
  const auto run = Run(Fixture("bank_v1.ofx"));
  sys::SetEnv(nullptr);
  EXPECT_FALSE(env.write) << "the import read nothing while it wrote";
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("changed by another program while the import ran; nothing was imported"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Bytes(), theirs);
}

}  // namespace
