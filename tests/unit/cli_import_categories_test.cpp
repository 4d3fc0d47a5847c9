// `tallywick import ... --categories` with a statement's category column: the layouts
// budgeting programs and banks write, the statements refused (and the files left as they
// were), our own export read back, and the categories as hledger then shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/categories.h"
#include "data/check_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadText;
using cli_test::WriteRegister;
using cli_test::WriteText;
using report_test::Check;

// Each record of a register with its own category ("" for none): "DESCRIPTION=Category".
std::vector<std::string> OwnOfEach(const std::string& path) {
  TCheckFile file;
  std::vector<std::string> out;
  if (file.Init(path, false) != 0) return out;
  const data::TOwnCategories own = file.OwnCategories();
  EXPECT_EQ(own.Notice, "");
  for (int32_t i = 0; i < file.Count(); ++i) {
    TCheckRec rec;
    file.Read(i, rec);
    out.push_back(rec.Description.Str() + "=" + std::string(own.At(i)));
  }
  file.Done();
  return out;
}

class ImportCategories : public cli_test::ImportTest {
 protected:
  void SetUp() override {
    WriteRegister(Book(), {Check(1, 1, 2026, 0, 6, "OPENING", 100, 100, true)});
  }
};

struct Layout {
  const char* File;
  std::vector<std::string> Extra;
  std::vector<std::string> Own;  // every record of the new checkbook
};

// The category column of real exports: a group and its category as a parent and a child,
// blanks around ":" taken off; an empty cell and "Uncategorized" are no category; Latin-1
// text read as such. A name the folder does not list yet is kept as it is.
TEST_F(ImportCategories, TheColumnOfRealExportsGivesTheRecordsTheirOwn) {
  WriteText(dir_.File("s.csv"),
            "Date,Description,Amount,Category\n2026-02-01,Kiosk,-3.00,Uncategorized\n"
            "2026-02-02,Bakery,-4.00,Food:Bread\n");
  const Layout layouts[] = {
      {"budget_groups.csv",
       {},
       {"Acme Payroll=Inflow:Ready to Assign", "Corner Grocer=Everyday Expenses:Groceries",
        "Transfer : Savings=", "City Power=Monthly Bills:Electric"}},
      {"card_app.csv", {}, {"Coffee Shop=Coffee Shops", "Refund=Shopping", "Gas=Gas"}},
      {"kategorie.csv",
       {"--date-format", "DD.MM.YYYY"},
       {"Einkauf=Lebensmittel:Supermarkt", "Abschlag Strom=Wohnen:Nebenkosten",
        "Kontof\x81hrung=Geb\xC3\xBChren", "Gehalt Januar="}},
      {"spending_category.csv",
       {"--date-format", "DD/MM/YYYY", "--desc-col", "Counter Party"},
       {"Corner Shop=GROCERIES", "Acme Ltd=INCOME"}},
      {"", {}, {"Kiosk=", "Bakery=Food:Bread"}},
  };
  int n = 0;
  for (const Layout& l : layouts) {
    const std::string book = "BOOK" + std::to_string(n++);
    std::vector<std::string> args = {"--data",
                                     dir_.Path(),
                                     "import",
                                     book,
                                     *l.File != 0 ? Fixture(l.File) : dir_.File("s.csv"),
                                     "--create",
                                     "--categories"};
    args.insert(args.end(), l.Extra.begin(), l.Extra.end());
    const auto run = cli_test::RunCli(args);
    ASSERT_EQ(run.Code, 0) << l.File << ": " << run.Err;
    EXPECT_EQ(OwnOfEach(dir_.File(book + ".CKB")), l.Own) << l.File;
  }
}

// The dry run lists the category each record would get; without --categories the column is
// read past, as before.
TEST_F(ImportCategories, TheDryRunSaysThemAndWithoutTheOptionTheyAreNotUsed) {
  const auto dry = Run(Fixture("budget_groups.csv"), {"--categories", "--dry-run"});
  ASSERT_EQ(dry.Code, 0) << dry.Err;
  EXPECT_NE(dry.Out.find("  Corner Grocer             -54.20     1545.80  Everyday "
                         "Expenses:Groceries\n"),
            std::string::npos)
      << dry.Out;
  EXPECT_NE(dry.Out.find("  Transfer : Savings       -200.00     1345.80\n"), std::string::npos)
      << dry.Out;
  const auto run = Run(Fixture("budget_groups.csv"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "4 added, 0 marked paid, 0 already there\n");
  EXPECT_FALSE(dir_.Exists(std::string("HOUSE.CKB") + data::kOwnCategoriesSuffix));
}

// A statement that gives no categories, or one whose name no record can keep, is refused
// whole with --categories: never imported without them in silence.
TEST_F(ImportCategories, WhatCannotBeKeptRefusesTheImport) {
  const std::string tooLong(41, 'x');
  const struct {
    const char* Name;
    std::string Text;
    std::string Message;
  } cases[] = {
      {"s.csv", "Date,Amount,Payee\n2026-01-02,-1.00,X\n",
       ": --categories: the statement gives no categories (no category column such as Category "
       "or Kategorie, no QIF L line); nothing imported\n"},
      {"s.qif", "!Type:Bank\nD01/02/2026\nT-1.00\nPX\nLCheck\n^\n",
       ": --categories: the statement gives no categories (no category column such as Category "
       "or Kategorie, no QIF L line); nothing imported\n"},
      {"s.ofx", ReadText(Fixture("bank_v2.ofx")),
       ": --categories: the statement gives no categories (no category column such as Category "
       "or Kategorie, no QIF L line); nothing imported\n"},
      {"s.csv",
       "Date,Amount,Payee,Category\n2026-01-02,-1.00,X,Food\n2026-01-03,-2.00,Y," + tooLong + "\n",
       (":3: category \"" + tooLong +
        "\" cannot be kept: the name is longer than 40 characters; nothing imported\n")},
      {"s.qif", "!Type:Bank\nD01/02/2026\nT-1.00\nPX\nL" + tooLong + "\n^\n",
       (":2: category \"" + tooLong +
        "\" cannot be kept: the name is longer than 40 characters; nothing imported\n")},
      {"s.csv", "Date,Amount,Payee,Category\n2026-01-02,-1.00,X,Food:\n",
       ":2: category \"Food:\" cannot be kept: the name has an empty part around \":\"; nothing "
       "imported\n"},
  };
  for (const auto& c : cases) {
    WriteText(dir_.File(c.Name), c.Text);
    const auto before = Bytes();
    for (const bool dry : {true, false}) {
      std::vector<std::string> extra = {"--categories"};
      if (dry) extra.emplace_back("--dry-run");
      const auto run = Run(dir_.File(c.Name), extra);
      EXPECT_EQ(run.Code, 1) << c.Text;
      EXPECT_EQ(run.Err, "tallywick: " + dir_.File(c.Name) + c.Message);
      EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(dir_.Exists(std::string("HOUSE.CKB") + data::kOwnCategoriesSuffix));
  }
}

// Our CSV export ends with a category column where the folder keeps categories: imported
// into another checkbook it comes back with its types, paid marks and categories.
TEST_F(ImportCategories, OurOwnExportComesBackWithItsCategories) {
  WriteRegister(Book(), {Check(1, 2, 2026, 0, 6, "PAYROLL", 1000, 1000, true),
                         Check(1, 9, 2026, 101, 1, "Corner Market", -50, 950, true),
                         Check(1, 12, 2026, 0, 3, "CASH", -40, 910, false)});
  {
    TCheckFile house;
    ASSERT_EQ(house.Init(Book(), false), 0);
    house.SetOwnCategory(1, "Food:Groceries");
    house.SetOwnCategory(2, "Pocket Money");
    house.Done();
  }
  const auto exported = cli_test::RunCli({"--data", dir_.Path(), "export", "HOUSE"});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  WriteText(dir_.File("house.csv"), exported.Out);
  const auto run = cli_test::RunCli({"--data", dir_.Path(), "import", "COPY",
                                     dir_.File("house.csv"), "--create", "--categories"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(
      OwnOfEach(dir_.File("COPY.CKB")),
      (std::vector<std::string>{"PAYROLL=", "Corner Market=Food:Groceries", "CASH=Pocket Money"}));
  EXPECT_EQ(dir_.ReadBytes("COPY.CKB"), Bytes());  // types, numbers and paid marks as they were
}

std::string Shell(const std::string& command) {
  std::string out;
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  return out;
}

// The categories a statement brought in are the accounts of the ledger export: hledger's
// income statement shows them, the checkbook's and the card's, and no type account.
TEST_F(ImportCategories, ImportedCategoriesAreWhatHledgerShows) {
  {
    TCardFile cards;
    ASSERT_EQ(cards.Init(dir_.File("CREDIT.CRD"), true), 0);
    cards.Append(report_test::Card("Visa", "FIRST NATIONAL BANK", 1000));
    cards.Done();
    TCardTransFile trans;
    ASSERT_EQ(trans.Init(dir_.File("CARDTRAN.CRD"), true), 0);
    trans.Done();
  }
  ASSERT_EQ(Run(Fixture("budget_groups.csv"), {"--categories"}).Code, 0);
  const auto card =
      cli_test::RunCli({"--data", dir_.Path(), "import", "CARDTRAN.CRD",
                        Fixture("card_categories.csv"), "--card", "0", "--categories"});
  ASSERT_EQ(card.Code, 0) << card.Err;
  const auto run =
      cli_test::RunCli({"--data", dir_.Path(), "export", "--all", "--format", "ledger"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  if (std::system("hledger --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "hledger is not installed (tools/deps.sh installs it for make test)";
  WriteText(dir_.File("books.journal"), run.Out);
  const std::string is = Shell("hledger -f - is --flat < '" + dir_.File("books.journal") + "'");
  for (const char* account :
       {"income:Inflow:Ready to Assign", "expenses:Everyday Expenses:Groceries",
        "expenses:Monthly Bills:Electric", "expenses:Groceries", "expenses:Gas", "income:Shopping"})
    EXPECT_NE(is.find(account), std::string::npos) << account << "\n" << is;
  EXPECT_EQ(is.find("expenses:check"), std::string::npos) << is;
  EXPECT_EQ(is.find("expenses:other"), std::string::npos) << is;
}

}  // namespace
