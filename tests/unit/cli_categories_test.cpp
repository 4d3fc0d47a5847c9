// `tallywick report categories` and `tallywick rules` as a user types them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/categories.h"
#include "data/check_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using report_test::Check;

// Drives the rules, report, import, export and undo commands through the command-line harness and
// checks exit codes, printed text and what is left on disk. The fixture writes two registers into
// a scratch folder, and Run points each command at that folder. Commands share state only through
// its files, so a rule added by one call is what a later list, report or undo finds. Order within
// a test therefore matters. Code 2 is expected for arguments that are not accepted, 1 for a file
// or register that cannot be used.
class CliCategories : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last number of each record is its running balance, so changing an amount means changing
    // the balances after it: 950 - 20.50 = 929.50, then 429.50.
    cli_test::WriteRegister(dir_.File("HOUSE.CKB"),
                            {Check(1, 2, 2026, 0, 6, "ACME PAYROLL", 1000, 1000, true),
                             Check(1, 9, 2026, 101, 1, "Corner Market", -50, 950, true),
                             Check(2, 3, 2026, 102, 1, "MARKET 7", -20.5, 929.5, false),
                             Check(3, 1, 2026, 103, 1, "RENT", -500, 429.5, false)});
    // A second February record matching "market" makes a report over both registers differ from
    // one over HOUSE alone.
    cli_test::WriteRegister(dir_.File("WORK.CKB"),
                            {Check(2, 20, 2026, 0, 1, "market", -7, -7, false)});
  }
  cli_test::CliRun Run(std::vector<std::string> args) {
    // The folder option goes before the command; args is a copy, so the caller's list stays as it
    // was.
    args.insert(args.begin(), {"--data", dir_.Path()});
    return cli_test::RunCli(args);
  }
  // GoogleTest builds a new fixture for each test, so rules and registers never carry over.
  ScratchDir dir_;
};

TEST_F(CliCategories, RulesAreAddedListedRemovedAndUndoneByCommand) {
  EXPECT_EQ(Run({"rules", "add", "Food:Groceries", "market"}).Code, 0);
  EXPECT_EQ(Run({"rules", "add", "Income", "acme*", "checktype=DPOSIT"}).Code, 0);
  const auto bad = Run({"rules", "add", "Car", "x", "colour=red"});
  EXPECT_EQ(bad.Code, 2);
  EXPECT_EQ(bad.Err, "tallywick: the rule is not taken: no such option\n");
  // Two entries, not three: the refused rule left nothing behind.
  EXPECT_EQ(Run({"rules", "list"}).Out,
            "1\tFood:Groceries\tmarket\n2\tIncome\tacme*\tchecktype=DPOSIT\n");
  // Rules are numbered from 1, so with two of them 3 names none.
  EXPECT_EQ(Run({"rules", "remove", "3"}).Code, 2);
  EXPECT_EQ(Run({"rules", "remove", "1"}).Code, 0);
  // Numbers are positions: with the first rule gone, Income moves from 2 to 1.
  EXPECT_EQ(Run({"rules", "list"}).Out, "1\tIncome\tacme*\tchecktype=DPOSIT\n");
  EXPECT_EQ(Run({"undo"}).Out.find("undo "), 0u);
  // Undo puts the rule back in its old place, not at the end.
  EXPECT_EQ(Run({"rules", "list"}).Out,
            "1\tFood:Groceries\tmarket\n2\tIncome\tacme*\tchecktype=DPOSIT\n");
}

TEST_F(CliCategories, RulesGoOutAndComeBackAsTextAndABadFileChangesNothing) {
  Run({"rules", "add", "Food:Groceries", "market"});
  const std::string text = Run({"rules", "export"}).Out;
  EXPECT_NE(text.find("Food:Groceries\tmarket\n"), std::string::npos);
  cli_test::WriteText(dir_.File("mine.txt"), "Home\trent\n# kept\nBad\tx\tcard=z\nCar\tshell\n");
  const auto refused = Run({"rules", "import", dir_.File("mine.txt")});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_NE(refused.Err.find("mine.txt line 3: the card is not a number from 0 to 9998\n"),
            std::string::npos)
      << refused.Err;
  EXPECT_EQ(Run({"rules", "export"}).Out, text);
  // A folder opens, but reading it fails: it is no empty list that would replace the rules.
  const auto folder = Run({"rules", "import", dir_.Path()});
  EXPECT_EQ(folder.Code, 1);
  EXPECT_EQ(folder.Err, "tallywick: " + dir_.Path() + ": cannot be read\n");
  EXPECT_EQ(Run({"rules", "export"}).Out, text);
  cli_test::WriteText(dir_.File("mine.txt"), "Home\trent\nCar\tshell\n");
  EXPECT_EQ(Run({"rules", "import", dir_.File("mine.txt")}).Code, 0);
  // Import replaces the list: Food:Groceries is gone.
  EXPECT_EQ(Run({"rules", "list"}).Out, "1\tHome\trent\n2\tCar\tshell\n");
}

TEST_F(CliCategories, TheReportSumsEachCategoryByMonth) {
  Run({"rules", "add", "Food:Groceries", "market"});
  Run({"rules", "add", "Income", "payroll"});
  // The two bounds use different date forms on purpose; both are accepted.
  auto run =
      Run({"report", "categories", "--format", "csv", "--from", "1/1/2026", "--to", "2026-03-31"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // February is -20.50 from HOUSE plus -7.00 from WORK, and Food repeats its subcategory's sums.
  // RENT matches no rule, so its -500.00 is Uncategorized.
  EXPECT_EQ(run.Out,
            "kind,category,2026-01,2026-02,2026-03,total\r\n"
            "Income,Income,1000.00,0.00,0.00,1000.00\r\n"
            "Expense,Food,-50.00,-27.50,0.00,-77.50\r\n"
            "Expense,Food:Groceries,-50.00,-27.50,0.00,-77.50\r\n"
            ",Uncategorized,0.00,0.00,-500.00,-500.00\r\n");
  run = Run({"report", "categories", "--format", "csv", "--register", "house", "--from",
             "2026-02-01", "--to", "2026-02-28"});
  EXPECT_NE(run.Out.find("Expense,Food:Groceries,-20.50,-20.50\r\n"), std::string::npos) << run.Out;
  run = Run({"report", "categories", "--to", "2026-03-31"});
  EXPECT_NE(run.Out.find("Mar 2026"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("    Groceries"), std::string::npos) << run.Out;
  EXPECT_EQ(Run({"report", "categories", "--register", "NOPE"}).Code, 1);
  EXPECT_EQ(Run({"report", "budgets"}).Code, 2);
  EXPECT_EQ(Run({"export", "HOUSE", "--register", "HOUSE"}).Code, 2);
}

TEST_F(CliCategories, ImportWithCategoriesGivesTheStatementsCategoriesAsTheRecordsOwn) {
  // Only Bakery should gain a category, without the class after the slash. The bracketed name is a
  // transfer to an account, and Check is a type word, like the Deposit that export writes on L
  // lines.
  const std::string qif =
      "!Type:Bank\nD03/05/2026\nT-12.50\nPBakery\nLFood:Bread/home\n^\n"
      "D03/06/2026\nT-30.00\nPTo savings\nL[Savings]\n^\n"
      "D03/07/2026\nT-5.00\nPCoffee\nLCheck\n^\n";
  cli_test::WriteText(dir_.File("march.qif"), qif);
  cli_test::WriteRegister(dir_.File("OTHER.CKB"), {});
  EXPECT_EQ(Run({"import", "OTHER", dir_.File("march.qif")}).Code, 0);
  EXPECT_FALSE(dir_.Exists("OTHER.CKB.CAT"));  // without --categories: none
  const auto run = Run({"import", "HOUSE", dir_.File("march.qif"), "--categories"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  TCheckFile house;
  ASSERT_EQ(house.Init(dir_.File("HOUSE.CKB"), false), 0);
  const data::TOwnCategories own = house.OwnCategories();
  EXPECT_EQ(own.Notice, "");
  ASSERT_EQ(own.Entries.size(), 1u);
  TCheckRec rec;
  // An entry holds a record position, so the record is read to prove the category belongs to
  // Bakery.
  house.Read(own.Entries[0].Position, rec);
  EXPECT_EQ(rec.Description.View(), "Bakery");
  EXPECT_EQ(own.Entries[0].Category, "Food:Bread");
  house.Done();
  // One step: undone, the register and its own categories go back together.
  EXPECT_EQ(Run({"undo"}).Code, 0);
  ASSERT_EQ(house.Init(dir_.File("HOUSE.CKB"), false), 0);
  // Back from seven records to the four of SetUp.
  EXPECT_EQ(house.Count(), 4);
  EXPECT_TRUE(house.OwnCategories().Entries.empty());
  house.Done();
  EXPECT_EQ(Run({"export", "HOUSE", "--categories"}).Code, 2);
}

}  // namespace
