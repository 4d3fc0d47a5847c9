// `tallywick import CARDTRAN.CRD statement --card N|TEXT`: the card chosen, the sign rule of
// a card with and without a limit, matching what was typed, the running values, one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/convert.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCli;
using cli_test::WriteText;
using report_test::Card;
using report_test::Trans;

// A card statement as banks send it (OFX 1, CCSTMTRS): money in is positive.
const char* const kStatement =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n"
    "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CURDEF>USD\n"
    "<CCACCTFROM><ACCTID>4111000011112222</CCACCTFROM><BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240111<TRNAMT>-10.00<FITID>1<NAME>STARBUCKS 114\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240112<TRNAMT>-25.50<FITID>2<NAME>MEGA MART #12\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240115<TRNAMT>100.00<FITID>3<NAME>PAYMENT THANK YOU\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>INT<DTPOSTED>20240116<TRNAMT>-1.25<FITID>4<NAME>INTEREST CHARGE\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240117<TRNAMT>-2.00<FITID>5<NAME>LATE FEE\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240120<TRNAMT>5.00<FITID>6<NAME>RETURNED GOODS\n"
    "</STMTTRN>\n"
    "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";

struct Row {
  int16_t card;
  uint16_t type;
  std::string desc, amount, running;
};

class CardImport : public ::testing::Test {
 protected:
  void SetUp() override {
    TCardFile cards;
    ASSERT_EQ(cards.Init(dir_.File("CREDIT.CRD"), true), 0);
    cards.Append(Card("Gold", "FIRST NATIONAL BANK", 1000));
    cards.Append(Card("Store", "MEGA MART", 0));
    cards.Append(Card("Travel", "FIRST NATIONAL BANK", 500));
    cards.Done();
    // Typed by hand: a coffee on card 0 the day before the bank posts it, shoes on card 1,
    // and a transaction of a deleted card at the end.
    TCardTransFile trans;
    ASSERT_EQ(trans.Init(dir_.File("CARDTRAN.CRD"), true), 0);
    for (const TCardTransRec& r : {Trans(1, 10, 2024, 0, ttPurchase, "Coffee", -10, 990),
                                   Trans(1, 4, 2024, 1, ttPurchase, "Shoes", 80, 80),
                                   Trans(1, 5, 2024, DeletedCard, ttPurchase, "Old", -5, -1)})
      trans.Write(trans.Count(), r);
    trans.Done();
    WriteText(dir_.File("card.ofx"), kStatement);
  }
  CliRun Run(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--data", dir_.Path(), "import", "CARDTRAN.CRD",
                                     dir_.File("card.ofx")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  std::vector<Row> Rows() {
    TCardTransFile f;
    std::vector<Row> rows;
    if (f.Init(dir_.File("CARDTRAN.CRD"), false) != 0) return rows;
    for (const TCardTransRec& r : f.ReadRange(0, f.Count()))
      rows.push_back({r.CardNo, r.TransType, r.Description.Str(), AmountStr(r.Amount, 0),
                      AmountStr(r.Running, 0)});
    f.Done();
    return rows;
  }
  ScratchDir dir_;
};

void ExpectRows(const std::vector<Row>& got, const std::vector<Row>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].card, want[i].card) << i;
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].desc, want[i].desc) << i;
    EXPECT_EQ(got[i].amount, want[i].amount) << i;
    EXPECT_EQ(got[i].running, want[i].running) << i;
  }
}

// A card with a limit: charges are stored negative and the running value is the credit
// left. The typed coffee answers for the bank's line a day later.
TEST_F(CardImport, ChargesAndPaymentsOnACardWithALimit) {
  const auto dry = Run({"--card", "gold", "--dry-run"});
  ASSERT_EQ(dry.Code, 0) << dry.Err;
  EXPECT_NE(dry.Out.find("add         1/12/2024  PURCH   MEGA MART #12             -25.50\n"),
            std::string::npos)
      << dry.Out;
  EXPECT_TRUE(dry.Out.ends_with("dry run: 5 to add, 1 already there; nothing changed\n"))
      << dry.Out;

  const auto run = Run({"--card", "gold"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "5 added, 1 already there\n");
  ExpectRows(Rows(), {{0, ttPurchase, "Coffee", "-10.00", "990.00"},
                      {0, ttPurchase, "MEGA MART #12", "-25.50", "964.50"},
                      {0, ttPayment, "PAYMENT THANK YOU", "100.00", "1064.50"},
                      {0, ttFinanceCharge, "INTEREST CHARGE", "-1.25", "1063.25"},
                      {0, ttServiceCharge, "LATE FEE", "-2.00", "1061.25"},
                      {0, ttCredit, "RETURNED GOODS", "5.00", "1066.25"},
                      {1, ttPurchase, "Shoes", "80.00", "80.00"},
                      {DeletedCard, ttPurchase, "Old", "-5.00", "-1.00"}});

  // A second import adds nothing and writes nothing.
  const std::string before = cli_test::ReadText(dir_.File("CARDTRAN.CRD"));
  EXPECT_EQ(Run({"--card", "0"}).Out, "0 added, 6 already there\n");
  EXPECT_EQ(cli_test::ReadText(dir_.File("CARDTRAN.CRD")), before);
}

// Without a limit the signs turn (a purchase positive) and the running value is what is
// owed; the card's new transactions go after its own, before later cards'.
TEST_F(CardImport, ChargesAndPaymentsOnACardWithoutALimit) {
  const auto run = Run({"--card", "MEGA"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "6 added, 0 already there\n");
  ExpectRows(Rows(), {{0, ttPurchase, "Coffee", "-10.00", "990.00"},
                      {1, ttPurchase, "Shoes", "80.00", "80.00"},
                      {1, ttPurchase, "STARBUCKS 114", "10.00", "90.00"},
                      {1, ttPurchase, "MEGA MART #12", "25.50", "115.50"},
                      {1, ttPayment, "PAYMENT THANK YOU", "-100.00", "15.50"},
                      {1, ttFinanceCharge, "INTEREST CHARGE", "1.25", "16.75"},
                      {1, ttServiceCharge, "LATE FEE", "2.00", "18.75"},
                      {1, ttCredit, "RETURNED GOODS", "-5.00", "13.75"},
                      {DeletedCard, ttPurchase, "Old", "-5.00", "-1.00"}});
}

TEST_F(CardImport, IsOneUndoStep) {
  const std::string before = cli_test::ReadText(dir_.File("CARDTRAN.CRD"));
  ASSERT_EQ(Run({"--card", "2"}).Code, 0);
  const auto list = RunCli({"--data", dir_.Path(), "undo", "--list"});
  EXPECT_NE(list.Out.find("Import of card.ofx into CARDTRAN.CRD: 6 added to Travel"),
            std::string::npos)
      << list.Out;
  ASSERT_EQ(RunCli({"--data", dir_.Path(), "undo"}).Code, 0);
  EXPECT_EQ(cli_test::ReadText(dir_.File("CARDTRAN.CRD")), before);
}

// A --card that names no card or several is a usage error naming the candidates; nothing
// changes.
TEST_F(CardImport, RefusesACardItCannotTellApart) {
  const std::string before = cli_test::ReadText(dir_.File("CARDTRAN.CRD"));
  const std::string all =
      "0 Gold (FIRST NATIONAL BANK), 1 Store (MEGA MART), 2 Travel (FIRST NATIONAL BANK)";
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "a card statement needs --card N|TEXT: the cards are " + all},
      {{"--card", "first"},
       "\"first\" names 2 cards: 0 Gold (FIRST NATIONAL BANK), 2 Travel (FIRST NATIONAL BANK); "
       "give its number"},
      {{"--card", "visa"}, "no card is named \"visa\": the cards are " + all},
      {{"--card", "3"}, "there is no card 3: the cards are " + all},
  };
  for (const auto& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Err, "tallywick: CARDTRAN.CRD: " + c.problem + "\n");
  }
  EXPECT_EQ(Run({"--card", "1", "--create"}).Code, 2);
  EXPECT_EQ(
      RunCli({"--data", dir_.Path(), "import", "HOUSE", dir_.File("card.ofx"), "--card", "1"}).Code,
      2);
  EXPECT_EQ(cli_test::ReadText(dir_.File("CARDTRAN.CRD")), before);
}

// With --categories the card's new transactions get the statement's categories (a CSV
// column, QIF "L" lines) as their own, on the records they landed on before later cards'
// transactions, in the same undo step; an empty cell is no category, and a statement that
// gives none is refused.
TEST_F(CardImport, CategoriesGoWithTheTransactionsTheyCameWith) {
  const std::string before = cli_test::ReadText(dir_.File("CARDTRAN.CRD"));
  const auto ofx = Run({"--card", "0", "--categories"});
  EXPECT_EQ(ofx.Code, 1);
  EXPECT_NE(ofx.Err.find("--categories: the statement gives no categories"), std::string::npos)
      << ofx.Err;
  WriteText(dir_.File("store.qif"),
            "!Type:CCard\nD01/20/2026\nT-19.99\nPBOOK SHOP\nLLeisure:Books\n^\n"
            "D01/21/2026\nT-5.00\nPSNACK BAR\n^\n");
  const auto import = [&](const std::string& statement, const std::string& card) {
    return RunCli({"--data", dir_.Path(), "import", "CARDTRAN.CRD", statement, "--card", card,
                   "--categories"});
  };
  auto run = import(dir_.File("store.qif"), "1");
  ASSERT_EQ(run.Code, 0) << run.Err;
  run = RunCli({"--data", dir_.Path(), "import", "CARDTRAN.CRD",
                cli_test::Fixture("card_categories.csv"), "--card", "0", "--categories",
                "--dry-run"});
  EXPECT_NE(run.Out.find("  SHELL OIL 5742            -38.00  Gas\n"), std::string::npos)
      << run.Out;
  run = import(cli_test::Fixture("card_categories.csv"), "0");
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "4 added, 0 already there\n");

  const auto own = [&] {
    TCardTransFile f;
    std::vector<std::string> out;
    if (f.Init(dir_.File("CARDTRAN.CRD"), false) != 0) return out;
    const data::TOwnCategories cats = f.OwnCategories();
    EXPECT_EQ(cats.Notice, "");
    for (int32_t i = 0; i < f.Count(); ++i) {
      TCardTransRec r;
      f.Read(i, r);
      out.push_back(std::to_string(r.CardNo) + " " + r.Description.Str() + "=" +
                    std::string(cats.At(i)));
    }
    f.Done();
    return out;
  };
  EXPECT_EQ(own(), (std::vector<std::string>{
                       "0 Coffee=", "0 WHOLEFDS MKT 10234=Groceries", "0 SHELL OIL 5742=Gas",
                       "0 Payment Thank You-Mo=", "0 AMAZON MKTPL RETURN=Shopping",
                       "1 Shoes=", "1 BOOK SHOP=Leisure:Books", "1 SNACK BAR=", "9999 Old="}));
  ASSERT_EQ(RunCli({"--data", dir_.Path(), "undo"}).Code, 0);
  EXPECT_EQ(own(), (std::vector<std::string>{"0 Coffee=", "1 Shoes=", "1 BOOK SHOP=Leisure:Books",
                                             "1 SNACK BAR=", "9999 Old="}));
  ASSERT_EQ(RunCli({"--data", dir_.Path(), "undo"}).Code, 0);
  EXPECT_EQ(cli_test::ReadText(dir_.File("CARDTRAN.CRD")), before);
  EXPECT_EQ(own(), (std::vector<std::string>{"0 Coffee=", "1 Shoes=", "9999 Old="}));
}

}  // namespace
