// `tallywick export`: golden CSV, QIF and ledger texts, the date range, and the journal read
// back by hledger.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "data/categories.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::RunCli;
using report_test::Card;
using report_test::Check;

// What a shell command writes, standard error included.
std::string Shell(const std::string& cmd) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>&1").c_str(), "r"), pclose);
  std::string out;
  char buf[256];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // Check 101 pays the Gold card: check entry names it after the card's bank and description.
    cli_test::WriteRegister(
        dir_.File("HOUSE.CKB"),
        {Check(1, 2, 2024, 0, 6, "OPENING", 1000, 1000, true),
         Check(1, 9, 2024, 101, 2, "FIRST NATIGold", -50, 950, true),
         Check(2, 30, 2024, 0, 3, "ATM, \"MAIN\" \x82", -20.005, 929.995, false),
         Check(3, 1, 2024, 102, 1, "RENT", -500, 429.995, false)});
    TCardFile cards;
    ASSERT_EQ(cards.Init(dir_.File("CREDIT.CRD"), true), 0);
    cards.Append(Card("Gold", "FIRST NATIONAL BANK", 1000));
    cards.Append(Card("Store", "MEGA MART", 0));
    cards.Done();
    TCardTransFile trans;
    ASSERT_EQ(trans.Init(dir_.File("CARDTRAN.CRD"), true), 0);
    const auto add = [&](int16_t card, uint16_t type, const char* desc, double amount,
                         double running, uint16_t day) {
      TCardTransRec r;
      r.CardNo = card;
      r.TransType = type;
      r.Description = desc;
      r.Amount = Real48::FromDouble(amount);
      r.Running = Real48::FromDouble(running);
      r.Year = 2024;
      r.Month = 1;
      r.Day = day;
      trans.Write(trans.Count(), r);
    };
    add(0, ttPurchase, "Groceries", -125.40, 874.60, 3);
    add(0, ttPayment, "PAYMENT", 50, 924.60, 9);
    add(1, ttPurchase, "Shoes", 80, 80, 4);
    add(1, ttFinanceCharge, "Interest", 1.25, 81.25, 20);
    add(DeletedCard, ttPurchase, "Old", -5, -1, 5);
    trans.Done();
  }
  cli_test::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", dir_.Path(), "export"});
    return RunCli(args);
  }
  ScratchDir dir_;
};

TEST_F(Export, CheckbookCsv) {
  const auto run = Run({"house"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "date,number,type,description,amount,balance,paid\r\n"
            "2024-01-02,,DPOSIT,OPENING,1000.00,1000.00,yes\r\n"
            "2024-01-09,101,CCPYMT,FIRST NATIGold,-50.00,950.00,yes\r\n"
            "2024-02-30,,ATM WD,\"ATM, \"\"MAIN\"\" \xC3\xA9\",-20.01,930.00,no\r\n"
            "2024-03-01,102,CHECK,RENT,-500.00,430.00,no\r\n");
}

TEST_F(Export, CardsCsvAndRange) {
  const auto run = Run({"cardtran.crd", "--from", "1/4/2024", "--to", "1/9/2024"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "date,bank,card,type,description,amount,running\r\n"
            "2024-01-09,FIRST NATIONAL BANK,Gold,PAYMNT,PAYMENT,50.00,924.60\r\n"
            "2024-01-04,MEGA MART,Store,PURCH,Shoes,80.00,80.00\r\n"
            "2024-01-05,deleted,,PURCH,Old,-5.00,-1.00\r\n");
}

TEST_F(Export, Qif) {
  auto run = Run({"HOUSE.CKB", "--format", "qif", "--to", "1/31/2024"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "!Type:Bank\nD01/02/2024\nT1000.00\nPOPENING\nLDeposit\nC*\n^\n"
            "D01/09/2024\nT-50.00\nN101\nPFIRST NATIGold\nLCard Payment\nC*\n^\n");
  run = Run({"CARDTRAN.CRD", "--format", "qif", "--from", "1/4/2024", "--to", "1/4/2024"});
  EXPECT_EQ(run.Out,
            "!Account\nNMEGA MART Store\nTCCard\n^\n!Type:CCard\n"
            "D01/04/2024\nT-80.00\nPShoes\n^\n");
}

// A posting is the amount as the register shows it (-20.005 shows as -20.01), and the cent
// by which the register's rounded running balance moved less (950.00 to 930.00) is booked on
// its own, so the journal is not left a cent away from the register's 930.00.
// (--to 2/30/2024 is no calendar date and a usage error: the range ends on 3/1.)
TEST_F(Export, Ledger) {
  const auto run = Run({"HOUSE", "--format", "ledger", "--from", "1/5/2024", "--to", "3/1/2024"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "2024-01-05 * balance brought forward\n"
            "    assets:checking:HOUSE  1000.00\n    equity:opening balances  -1000.00\n\n"
            "2024-01-09 * (101) FIRST NATIGold\n"
            "    assets:checking:HOUSE  -50.00\n"
            "    liabilities:cards:FIRST NATIONAL BANK Gold  50.00\n\n"
            "2024-02-29 ATM, \"MAIN\" \xC3\xA9  ; date as stored: 2024-02-30\n"
            "    assets:checking:HOUSE  -20.01\n    expenses:atm withdrawal  20.01\n\n"
            "2024-02-29 * rounding to the register's running balance"
            "  ; date as stored: 2024-02-30\n"
            "    assets:checking:HOUSE  0.01\n    equity:rounding  -0.01\n\n"
            "2024-03-01 (102) RENT\n"
            "    assets:checking:HOUSE  -500.00\n    expenses:check  500.00\n\n");
}

TEST_F(Export, RefusesTheCardListAndMissingFiles) {
  auto run = Run({"CREDIT.CRD"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("CREDIT.CRD: the card list is not a register"), std::string::npos);
  run = Run({"NOPE"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: NOPE.CKB: file not found\n");
  EXPECT_EQ(run.Out, "");
}

// The journals read back by hledger: the checkbook ends at its last running balance, each
// card at what it owes (a liability, so negative): limit minus Available for the Gold card,
// the running Balance for the card without a limit.
TEST_F(Export, HledgerBalancesMatchTheRegisters) {
  if (std::system("hledger --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "hledger is not installed (tools/deps.sh installs it for make test)";
  for (const char* file : {"HOUSE", "CARDTRAN.CRD"}) {
    const auto run = Run({file, "--format", "ledger"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    cli_test::WriteText(dir_.File(std::string(file) + ".journal"), run.Out);
  }
  const auto balance = [&](const std::string& journal) {
    return Shell("hledger -f '" + dir_.File(journal) + "' balance --flat --no-total");
  };
  const std::string book = balance("HOUSE.journal");
  EXPECT_NE(book.find("430.00  assets:checking:HOUSE\n"), std::string::npos) << book;
  const std::string cards = balance("CARDTRAN.CRD.journal");
  // Gold: limit 1000.00, Available 924.60 -> owes 75.40. Store: Balance 81.25.
  EXPECT_NE(cards.find("-75.40  liabilities:cards:FIRST NATIONAL BANK Gold\n"), std::string::npos)
      << cards;
  EXPECT_NE(cards.find("-81.25  liabilities:cards:MEGA MART Store\n"), std::string::npos) << cards;
}

// Where the folder keeps categories the exports carry them: the ledger books each record
// against expenses:<category> or income:<category> (unknown for none), QIF writes them on
// "L" lines and the CSV ends with a category column; hledger's income statement shows them.
TEST_F(Export, CategoriesGoToTheirAccountsLinesAndColumn) {
  cli_test::WriteText(dir_.File(data::kRulesName), "Food:Groceries\tgrocer\nHome:Rent\trent\n");
  ::chmod(dir_.File(data::kRulesName).c_str(), 0600);
  {
    TCheckFile house;
    ASSERT_EQ(house.Init(dir_.File("HOUSE.CKB"), false), 0);
    house.SetOwnCategory(2, "Cash");
    house.Done();
  }
  auto run = Run({"HOUSE", "--format", "ledger"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string house = run.Out;
  EXPECT_NE(house.find("    expenses:Home:Rent  500.00\n"), std::string::npos) << house;
  EXPECT_NE(house.find("    expenses:Cash  20.01\n"), std::string::npos)
      << house;  // the amount as the register shows -20.005
  EXPECT_NE(house.find("    income:unknown  -1000.00\n"), std::string::npos) << house;
  EXPECT_NE(house.find("liabilities:cards:FIRST NATIONAL BANK Gold  50.00"), std::string::npos)
      << house;  // the card payment still books against the card
  run = Run({"CARDTRAN.CRD", "--format", "ledger"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("    expenses:Food:Groceries  125.40\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("    expenses:unknown  80.00\n"), std::string::npos) << run.Out;

  run = Run({"HOUSE", "--format", "qif"});
  EXPECT_NE(run.Out.find("PRENT\nLHome:Rent\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("LCash\n"), std::string::npos) << run.Out;
  run = Run({"HOUSE"});
  EXPECT_EQ(run.Out.substr(0, run.Out.find('\r')),
            "date,number,type,description,amount,balance,paid,category");
  EXPECT_NE(run.Out.find(",RENT,-500.00,430.00,no,Home:Rent\r\n"), std::string::npos) << run.Out;

  if (std::system("hledger --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "hledger is not installed (tools/deps.sh installs it for make test)";
  cli_test::WriteText(dir_.File("house.journal"), house);
  const std::string is = Shell("hledger -f - is --flat < '" + dir_.File("house.journal") + "'");
  EXPECT_NE(is.find("expenses:Home:Rent"), std::string::npos) << is;
  EXPECT_NE(is.find("expenses:Cash"), std::string::npos) << is;
  EXPECT_EQ(is.find("expenses:check"), std::string::npos) << is;
}

// The whole books as one journal: both checkbooks and the cards, the Gold card's payment
// by check 101 counted once (the check books it against the card; the card's own record
// of it is left out), so hledger and ledger show what the registers show.
TEST_F(Export, WholeBooksCountEachCardPaymentOnce) {
  if (std::system("hledger --version > /dev/null 2>&1") != 0 ||
      std::system("ledger --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "hledger or ledger is not installed (tools/deps.sh --test installs them)";
  cli_test::WriteRegister(dir_.File("SAVINGS.CKB"),
                          {Check(1, 3, 2024, 0, 6, "TRANSFER IN", 200, 200, true)});
  const auto run = Run({"--all", "--format", "ledger"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.find("income:payment"), std::string::npos) << run.Out;
  const std::string journal = dir_.File("books.journal");
  cli_test::WriteText(journal, run.Out);
  // Gold: limit 1000.00, Available 924.60 -> owes 75.40. Store: Balance 81.25.
  const std::string h = Shell("hledger -f - bs --flat -O csv < '" + journal + "'");
  for (const char* row :
       {"\"assets:checking:HOUSE\",\"430.00\"", "\"assets:checking:SAVINGS\",\"200.00\"",
        "\"liabilities:cards:FIRST NATIONAL BANK Gold\",\"75.40\"",
        "\"liabilities:cards:MEGA MART Store\",\"81.25\"", "\"Net:\",\"468.35\""})
    EXPECT_NE(h.find(row), std::string::npos) << row << "\n" << h;
  const std::string l =
      Shell("ledger -f '" + journal + "' bal --flat --no-total assets liabilities");
  // ledger writes amounts without a commodity in their shortest form.
  for (const char* row : {" 430  assets:checking:HOUSE\n", " 200  assets:checking:SAVINGS\n",
                          " -75.4  liabilities:cards:FIRST NATIONAL BANK Gold\n",
                          " -81.25  liabilities:cards:MEGA MART Store\n"})
    EXPECT_NE(l.find(row), std::string::npos) << row << "\n" << l;
}

// In CSV and QIF too the whole books name each record's account and give the card payment
// once: on the check, with the card's account as where it went.
TEST_F(Export, WholeBooksCsvAndQif) {
  auto run = Run({"--all", "--to", "2024-01-09"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(
      run.Out,
      "account,date,number,type,description,amount,balance,paid,transfer\r\n"
      "assets:checking:HOUSE,2024-01-02,,DPOSIT,OPENING,1000.00,1000.00,yes,\r\n"
      "assets:checking:HOUSE,2024-01-09,101,CCPYMT,FIRST NATIGold,-50.00,950.00,yes,"
      "liabilities:cards:FIRST NATIONAL BANK Gold\r\n"
      "liabilities:cards:FIRST NATIONAL BANK Gold,2024-01-03,,PURCH,Groceries,-125.40,874.60,,"
      "\r\n"
      "liabilities:cards:MEGA MART Store,2024-01-04,,PURCH,Shoes,80.00,80.00,,\r\n"
      "liabilities:cards:deleted,2024-01-05,,PURCH,Old,-5.00,-1.00,,\r\n");
  run = Run({"--all", "--format", "qif", "--from", "1/9/2024", "--to", "1/9/2024"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "!Account\nNHOUSE\nTBank\n^\n!Type:Bank\n"
            "D01/09/2024\nT-50.00\nN101\nPFIRST NATIGold\nL[FIRST NATIONAL BANK Gold]\nC*\n^\n");
  // Export --all takes no FILE, and only export takes --all.
  EXPECT_EQ(Run({"--all", "HOUSE"}).Code, 2);
  EXPECT_EQ(RunCli({"--data", dir_.Path(), "import", "HOUSE", "s.qif", "--all"}).Code, 2);
}

// A description that begins like a code or a status mark, or holds a comment mark or two
// blanks, comes back from hledger and ledger as the payee it is; status and code are the
// record's own.
TEST_F(Export, LedgerPayeesStayPayees) {
  const bool haveLedger = std::system("ledger --version > /dev/null 2>&1") == 0;
  if (std::system("hledger --version > /dev/null 2>&1") != 0 || !haveLedger)
    GTEST_SKIP() << "hledger or ledger is not installed (tools/deps.sh --test installs them)";
  cli_test::WriteRegister(dir_.File("BOOK.CKB"),
                          {Check(1, 2, 2024, 0, 6, "*SALE*", 10, 10, true),
                           Check(1, 3, 2024, 101, 1, "(HOME) DEPOT", -5, 5, false),
                           Check(1, 4, 2024, 0, 5, "!NOTICE", -1, 4, false),
                           Check(1, 5, 2024, 0, 5, "(PARENS", -1, 3, false),
                           Check(1, 6, 2024, 0, 5, "TWO  BLANKS; X", -1, 2, true)});
  const auto run = Run({"BOOK", "--format", "ledger"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string journal = dir_.File("book.journal");
  cli_test::WriteText(journal, run.Out);
  // hledger: "txnidx","date","date2","status","code","description",...
  const std::string h = Shell("hledger -f '" + journal + "' print -O csv");
  // ledger: state (0 uncleared, 1 cleared) | code | payee
  const std::string l =
      Shell("ledger -f '" + journal + "' reg --format '%(state)|%(code)|%(payee)\\n'");
  const struct {
    const char *Date, *Status, *Code, *Payee, *State;
  } want[] = {
      {"2024-01-02", "*", "", "*SALE*", "1"},
      {"2024-01-03", "", "101", "(HOME) DEPOT", "0"},
      {"2024-01-04", "", "", "!NOTICE", "0"},
      {"2024-01-05", "", "", "(PARENS", "0"},
      {"2024-01-06", "*", "", "TWO  BLANKS, X", "1"},  // ";" would begin a comment
  };
  for (const auto& w : want) {
    const std::string hrow = std::string("\"") + w.Date + "\",\"\",\"" + w.Status + "\",\"" +
                             w.Code + "\",\"" + w.Payee + "\",";
    EXPECT_NE(h.find(hrow), std::string::npos) << hrow << "\n" << h;
    const std::string lrow = std::string(w.State) + "|" + w.Code + "|" + w.Payee + "\n";
    EXPECT_NE(l.find(lrow), std::string::npos) << lrow << "\n" << l;
  }
}

// A record of bad bytes (an amount of all FF) is refused alike by every format, with its
// position; outside the range it is not written and nothing is refused.
TEST_F(Export, AnAmountOfBadBytesIsRefusedByEveryFormat) {
  TCardTransFile trans;
  ASSERT_EQ(trans.Init(dir_.File("CARDTRAN.CRD"), false), 0);
  TCardTransRec r;
  r.CardNo = 0;
  r.TransType = ttPurchase;
  r.Description = "BAD";
  const std::array<uint8_t, 6> ff = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  r.Amount = Real48::Decode(ff.data());
  r.Running = Real48::FromDouble(900);
  r.Year = 2024;
  r.Month = 1;
  r.Day = 30;
  trans.Write(trans.Count(), r);
  trans.Done();
  for (const char* format : {"csv", "qif", "ledger"}) {
    auto run = Run({"CARDTRAN.CRD", "--format", format});
    EXPECT_EQ(run.Code, 1) << format;
    EXPECT_EQ(run.Err,
              "tallywick: CARDTRAN.CRD: record # 5 holds an amount out of range (bad bytes); "
              "nothing exported\n");
    EXPECT_EQ(run.Out, "");
    run = Run({"CARDTRAN.CRD", "--format", format, "--to", "1/29/2024"});
    EXPECT_EQ(run.Code, 0) << format << run.Err;
  }
}

}  // namespace
