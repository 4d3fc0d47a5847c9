// The credit card register: its lines, its commands' enabling, adding, editing and deleting
// transactions.
#include <string>
#include <vector>

#include "app/account_window.h"
#include "cardtrans/card_trans_view.h"
#include "common/globals.h"
#include "sys/printer.h"
#include "tests/support/app_harness.h"
#include "tv/windows/window.h"
#include "ui/commands.h"
#include "ui/report_print.h"

namespace tw_test {
namespace {

// Opens the credit card register with scripted keys and checks its lines, which of its commands
// are enabled, and what adding, editing and deleting store. A test writes the card file and the
// transaction file, opens the window with F3, and looks at the screen or the command states in
// Then steps while the script runs. Add depends on there being a card; Edit, Delete and Print
// depend on there being a transaction. After a change the running values are recomputed from the
// card's limit, so the tests check them together with the amounts.
constexpr TDate kJuly4{1992, 7, 4};
// Window 1 fills the desktop; its view starts one cell inside, on screen row 2.
constexpr int kViewX = 1;
constexpr int kViewY = 2;
constexpr int kViewWidth = 78;

double MoneyAsDouble(Real48 r) {
  return r.ToDouble();
}

class CardRegisterTest : public AppTest {
 protected:
  // Searches the open windows for an account window whose interior is the card register view,
  // since other windows may have other interiors. ADD_FAILURE marks the test as failed without
  // stopping it, so the null pointer still reaches the caller.
  TCardTransView* View() {
    for (TWindow* w : Windows()) {
      if (auto* aw = dynamic_cast<TAccountWindow*>(w)) {
        if (auto* v = dynamic_cast<TCardTransView*>(aw->Interior)) return v;
      }
    }
    ADD_FAILURE() << "no card register window";
    return nullptr;
  }
  std::string ViewRow(int r) const { return Text(kViewX, kViewY + r, kViewWidth); }
  // The focused row is the one drawn in the highlight colour.
  int FocusedRow() const { return HighlightedRow(kViewX + 2, kViewY, 21); }
};

TEST_F(CardRegisterTest, LinesShowTheCardAndItsRunningValue) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "First National Bank", 1000), MakeCard("Store", "Mall", 0)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Groceries", -25, 975),
                  MakeCardTrans(1, ttPurchase, kJuly4, "Groceries", 25, 25),
                  MakeCardTrans(DeletedCard, ttCredit, {1991, 12, 31}, "Refund", 3.5, -1)});
  const std::string available =
      "First Nati  0|PURCH | 7/ 4/1992|Groceries           | $   -25.00| $   975.00 Available";
  const std::string balance =
      "Mall        1|PURCH | 7/ 4/1992|Groceries           | $    25.00| $    25.00 Balance";
  const std::string deleted =
      "DELETED      |CREDIT|12/31/1991|Refund              | $     3.50| $    -1.00";
  // Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Then([&] {
    ASSERT_EQ(available.size(), 86u);
    ASSERT_EQ(balance.size(), 84u);
    TCardTransView* v = View();
    ASSERT_NE(v, nullptr);
    const auto recs = ReadCardTrans();
    EXPECT_EQ(v->FormatLine(recs[0]), available);
    EXPECT_EQ(v->FormatLine(recs[1]), balance);
    EXPECT_EQ(v->FormatLine(recs[2]), deleted);
    EXPECT_EQ(ViewRow(0), available.substr(0, kViewWidth));
    EXPECT_EQ(ViewRow(2), deleted + std::string(kViewWidth - deleted.size(), ' '));
    EXPECT_EQ(FocusedRow(), 0);
    EXPECT_TRUE(Shows("Credit Card  " + DataPath("CARDTRAN.CRD")));
  });
  // Scrolled sideways by 14 columns, a line starts with its type.
  for (int i = 0; i < 14; ++i) Script().Key(kbRight);
  Script().Then([&] { EXPECT_EQ(ViewRow(0).substr(0, 7), "PURCH |"); });
  Run();
}

TEST_F(CardRegisterTest, TransactionOfALiveCardWithNoCardsLeftHasABlankName) {
  MakeDataDir();
  WriteCards({});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Orphan", 5, 5)});
  // Card number 0 is still shown, unlike for a deleted card; just the 10 columns of the name stay
  // blank, as there is no record to take it from.
  Script().Key(kbEnter).Key(kbF3).Then(
      [&] { EXPECT_EQ(ViewRow(0).substr(0, 40), "            0|PURCH | 7/ 4/1992|Orphan  "); });
  Run();
}

// A card file emptied or made again under transactions that still name its cards: those
// transactions are edited and deleted as ones of a deleted card, their running values left
// alone, and the program goes on.
TEST_F(CardRegisterTest, TransactionsOfCardsNoLongerInTheCardFileAreEditedAndDeleted) {
  MakeDataDir();
  WriteCards({});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Orphan", -5, 95),
                  MakeCardTrans(1, ttPurchase, kJuly4, "Other", -7, 93)});
  // Edit/View and Enter keeps the record as it was shown. Opened at the newest transaction;
  // Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbShiftF8).Then(
      [&] { EXPECT_TRUE(Shows("Edit Transaction")) << Dump(); });
  Script().Key(kbEnter).Then([&] {
    const auto t = ReadCardTrans();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(MoneyAsDouble(t[0].Amount), -5);
    EXPECT_EQ(t[0].Description.Str(), "Orphan");
  });
  // A changed description is stored.
  Script().Key(kbShiftF8).Key(kbAltR).Type("Kept").Key(kbEnter).Then(
      [&] { EXPECT_EQ(ReadCardTrans()[0].Description.Str(), "Kept"); });
  Script().Command(cmDeleteCardTrans).Key(kbAltY).Then([&] {
    const auto t = ReadCardTrans();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Description.Str(), "Other");
    EXPECT_EQ(MoneyAsDouble(t[0].Running), 93);
    EXPECT_TRUE(Shows("Other")) << Dump();
  });
  Run();
}

// A card file made again with fewer cards: a transaction of a card past its end is no other
// card's. It shows no card's name or kind, an edit stores what was typed with the running
// placeholder of a deleted card's (no card's limit is summed into it, nor is it into the
// other card's), and the printed report names no card for it.
TEST_F(CardRegisterTest, TransactionsOfACardPastTheEndOfTheCardFileBelongToNoOtherCard) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "First Bank", 1000)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Books", -10, 990),
                  MakeCardTrans(1, ttPurchase, kJuly4, "Shoes", 30, 30)});
  Script().Key(kbEnter).Key(kbF3).Then([&] {
    EXPECT_EQ(ViewRow(1).substr(0, 40), "            1|PURCH | 7/ 4/1992|Shoes   ") << Dump();
    TCardTransView* v = View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->FormatLine(ReadCardTrans()[1]),
              "            1|PURCH | 7/ 4/1992|Shoes               | $    30.00| $    30.00");
  });
  Script().Key(kbDown).Key(kbShiftF8).Key(kbAltR).Type("Boots").Key(kbEnter).Then([&] {
    const auto t = ReadCardTrans();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].Description.Str(), "Boots");
    EXPECT_EQ(MoneyAsDouble(t[1].Amount), 30);
    EXPECT_EQ(MoneyAsDouble(t[1].Running), -1);
    EXPECT_EQ(MoneyAsDouble(t[0].Running), 990);
  });
  Script().Command(cmPrintCardTrans).Key(kbEsc).Type("y");
  OpenPrinter();
  Run();
  sys::Lpt1().Bind("");
  const std::string report = ReadBytes("LPT1.TXT");
  EXPECT_NE(report.find("First BankGold|      Books|"), std::string::npos) << report;
  EXPECT_NE(report.find("|                    |      Boots|"), std::string::npos) << report;
}

TEST_F(CardRegisterTest, CommandsFollowWhatTheFilesAllow) {
  struct Case {
    const char* name;
    int cards;
    int trans;
    bool add, editDeletePrint;
  };
  // The four cases cross cards with transactions: add follows the number of cards alone, and
  // editDeletePrint the number of transactions alone.
  const std::vector<Case> cases = {
      {"no card, no transaction", 0, 0, false, false},
      // A transaction of a deleted card can still be edited, deleted and printed.
      {"no card, one transaction", 0, 1, false, true},
      {"a card, no transaction", 1, 0, true, false},
      {"a card and a transaction", 1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    // Every case has its own harness and data directory, so neither files nor open windows carry
    // over from the case before.
    app.MakeDataDir();
    app.WriteCards(std::vector<TCardRec>(c.cards, MakeCard("d", "b", 100)));
    app.WriteCardTrans(
        std::vector<TCardTransRec>(c.trans, MakeCardTrans(0, ttPurchase, kJuly4, "x", -1, 99)));
    app.Script().Key(kbEnter).Then([] {
      EXPECT_TRUE(TView::CommandEnabled(cmOpenCardTrans));
      EXPECT_TRUE(TView::CommandEnabled(cmNewCardTrans));
    });
    app.Script().Key(kbF3).Then([&] {
      EXPECT_EQ(TView::CommandEnabled(cmAddCardTrans), c.add);
      EXPECT_EQ(TView::CommandEnabled(cmEditCardTrans), c.editDeletePrint);
      EXPECT_EQ(TView::CommandEnabled(cmDeleteCardTrans), c.editDeletePrint);
      EXPECT_EQ(TView::CommandEnabled(cmPrintCardTrans), c.editDeletePrint);
      // At most one card register.
      EXPECT_FALSE(TView::CommandEnabled(cmOpenCardTrans));
      EXPECT_FALSE(TView::CommandEnabled(cmNewCardTrans));
    });
    // Closing the register gives Open and New back and takes away the commands that need its
    // window.
    app.Script().Key(kbAltF3).Then([] {
      EXPECT_TRUE(TView::CommandEnabled(cmOpenCardTrans));
      EXPECT_TRUE(TView::CommandEnabled(cmNewCardTrans));
      EXPECT_FALSE(TView::CommandEnabled(cmAddCardTrans));
      EXPECT_FALSE(TView::CommandEnabled(cmEditCardTrans));
    });
    app.Run();
  }
}

TEST_F(CardRegisterTest, CardsAddedWithF9EnableAdd) {
  MakeDataDir();
  WriteCardTrans({});
  Script().Key(kbEnter).Key(kbF3).Then([] { EXPECT_FALSE(TView::CommandEnabled(cmAddCardTrans)); });
  // Alt+A and the bank name add a card, the first Enter stores it and the second closes the card
  // dialog. Add has to become enabled in the register that is already open, while Edit stays
  // disabled because there is still no transaction.
  Script().Key(kbF9).Key(kbAltA).Type("Bank").Key(kbEnter).Key(kbEnter).Then([] {
    EXPECT_TRUE(TView::CommandEnabled(cmAddCardTrans));
    EXPECT_FALSE(TView::CommandEnabled(cmEditCardTrans));
  });
  Run();
}

TEST_F(CardRegisterTest, OpenWithoutATransactionFileReportsAndShowsNoWindow) {
  MakeDataDir();
  Script().Key(kbEnter).Key(kbF3).Then([&] { EXPECT_TRUE(Shows("ErrorCode: 2")) << Dump(); });
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(TView::CommandEnabled(cmOpenCardTrans));
  });
  Run();
  EXPECT_TRUE(FileExists("CREDIT.CRD"));  // the card file is made on the way
}

TEST_F(CardRegisterTest, NewAsksBeforeEmptyingTheFile) {
  MakeDataDir();
  WriteCards({MakeCard("d", "b", 100)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "x", -1, 99)});
  Script().Key(kbEnter).Key(kbCtrlF3).Then([&] {
    EXPECT_TRUE(Shows("Are you sure you want to create a")) << Dump();
    EXPECT_TRUE(Shows("new Transaction File?"));
  });
  Script().Key(kbAltN).Then([&] { EXPECT_TRUE(Windows().empty()); });
  // Answering yes both empties the file and opens the register on it, so one window is there and
  // the old transaction is gone.
  Script().Key(kbCtrlF3).Key(kbAltY).Then([&] { EXPECT_EQ(Windows().size(), 1u); });
  Run();
  EXPECT_TRUE(ReadCardTrans().empty());
}

TEST_F(CardRegisterTest, AddInsertsAfterTheCardsTransactionsAndKeepsTheFocus) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500), MakeCard("Store", "Bank B", 0)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 8, 1}, "late", -100, 400),
                  MakeCardTrans(1, ttPurchase, kJuly4, "other", 30, 30)});
  // Purchase of 12.50 on card 0 (with a limit), dated earlier than card 0's transaction.
  // Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbF8).Then(
      [&] { EXPECT_TRUE(Shows("Add Transaction")); });
  Script().Key(kbDown).Key(kbAltU).Type("12.50").Key(kbAltR).Type("Lunch").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows("Card Add/Edit")); }).Key(kbEnter);
  // Payment of 100 on card 1 (no limit).
  Script().Key(kbF8).Key(kbDown).Key(kbDown).Key(kbAltU).Type("100").Key(kbEnter).Key(kbDown);
  Script().Key(kbEnter).Then([&] {
    TCardTransView* v = View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Delta.y, 0);
    EXPECT_EQ(FocusedRow(), 0);
  });
  // Without a type the transaction is a Void of 0, whatever the amount.
  Script().Key(kbF8).Key(kbAltU).Type("77").Key(kbEnter).Key(kbEnter);
  Run();

  const auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].Description.Str(), "late");
  EXPECT_EQ(t[1].Description.Str(), "Lunch");
  EXPECT_EQ(t[1].CardNo, 0);
  EXPECT_EQ(t[1].TransType, ttPurchase);
  EXPECT_EQ(MoneyAsDouble(t[1].Amount), -12.5);
  EXPECT_EQ(MoneyAsDouble(t[1].Running), 387.5);
  EXPECT_EQ((TDate{t[1].Year, t[1].Month, t[1].Day}), (TDate{1992, 6, 15}));
  EXPECT_EQ(t[2].Description.Str(), "");  // the void, also on card 0
  EXPECT_EQ(t[2].TransType, ttVoid);
  EXPECT_EQ(MoneyAsDouble(t[2].Amount), 0);
  EXPECT_EQ(MoneyAsDouble(t[2].Running), 387.5);
  EXPECT_EQ(t[3].Description.Str(), "other");
  EXPECT_EQ(t[4].CardNo, 1);
  EXPECT_EQ(t[4].TransType, ttPayment);
  EXPECT_EQ(MoneyAsDouble(t[4].Amount), -100);
  EXPECT_EQ(MoneyAsDouble(t[4].Running), -70);
}

TEST_F(CardRegisterTest, AddRefusesWhatIsNoAmountOrDateAndSignsByTheType) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "late", -100, 400)});
  // A purchase typed "12,50": refused, then typed over as -12.50, still a charge.
  Script().Key(kbEnter).Key(kbF3).Key(kbF8).Key(kbDown).Key(kbAltU).Type("12,50").Key(kbEnter);
  Script().Then([&] {
    EXPECT_TRUE(Shows("Amount: 12,50 is not an amount")) << Dump();
    EXPECT_FALSE(Shows("Card Add/Edit")) << Dump();
  });
  Script().Key(kbEnter).Type("-12.50").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows("Card Add/Edit")) << Dump(); }).Key(kbEnter);
  // A payment of (100) on 2/30: the date is refused, the day typed over; a payment always
  // lowers what is owed.
  Script().Key(kbF8).Key(kbDown).Key(kbDown).Key(kbAltU).Type("(100)");
  Script().Key(kbAltM).Type("2").Key(kbAltD).Type("30").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows("2/30/1992 is not a date")) << Dump(); });
  Script().Key(kbEnter).Type("28").Key(kbEnter).Key(kbEnter);
  Run();
  const auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(MoneyAsDouble(t[1].Amount), -12.5);
  EXPECT_EQ(MoneyAsDouble(t[1].Running), 387.5);
  EXPECT_EQ(MoneyAsDouble(t[2].Amount), 100);
  EXPECT_EQ(MoneyAsDouble(t[2].Running), 487.5);
  EXPECT_EQ((TDate{t[2].Year, t[2].Month, t[2].Day}), (TDate{1992, 2, 28}));
}

TEST_F(CardRegisterTest, FirstAddEnablesEditDeleteAndPrint) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({});
  Script().Key(kbEnter).Key(kbF3).Then(
      [] { EXPECT_FALSE(TView::CommandEnabled(cmEditCardTrans)); });
  // Both dialogs are accepted untouched. The void this stores is a transaction like the others and
  // is enough to enable the three commands.
  Script().Key(kbF8).Key(kbEnter).Key(kbEnter).Then([] {
    EXPECT_TRUE(TView::CommandEnabled(cmEditCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmDeleteCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmPrintCardTrans));
  });
  Run();
  EXPECT_EQ(ReadCardTrans().size(), 1u);
}

TEST_F(CardRegisterTest, AddEndingWithoutCardsLeavesTheTransactionsEditableAndPrintable) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Lunch", -12.5, 487.5)});
  OpenPrinter();
  // The only card is deleted inside the card dialog, then the dialog is confirmed.
  Script().Key(kbEnter).Key(kbF3).Key(kbF8).Key(kbEnter).Key(kbAltD).Key(kbAltY).Key(kbEnter);
  // With no card left to pick, the add ends without a new record. The command states must still be
  // brought up to date: Add goes off because the cards are gone, and the others stay on because
  // "Lunch" remains.
  Script().Then([&] {
    EXPECT_FALSE(TView::CommandEnabled(cmAddCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmEditCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmDeleteCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmPrintCardTrans));
  });
  Script().Command(cmPrintCardTrans).Key(kbEsc).Type("y");
  Run();
  // The printer is unbound before its output file is read, and so that the binding does not
  // outlive the test.
  sys::Lpt1().Bind("");
  const auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 1u);
  // Deleting the card inside the dialog marked its transaction as belonging to a deleted card; the
  // record itself is kept.
  EXPECT_EQ(t[0].CardNo, DeletedCard);
  EXPECT_NE(ReadBytes("LPT1.TXT").find("DELETED CARD"), std::string::npos);
}

TEST_F(CardRegisterTest, PrintAfterTheCardFileWasEmptiedElsewhereLeavesTheNameBlank) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Lunch", -12.5, 487.5)});
  OpenPrinter();
  // The card file is emptied while the register is open, so the report meets a transaction whose
  // card number no longer has a record.
  Script().Key(kbEnter).Key(kbF3).Then([&] { WriteCards({}); });
  Script().Command(cmPrintCardTrans).Key(kbEsc).Type("y");
  Run();
  sys::Lpt1().Bind("");
  // The 20 blanks between the type and the description are the name column.
  EXPECT_NE(ReadBytes("LPT1.TXT").find(" 7/ 4/1992|PURCH|                    |      Lunch|"),
            std::string::npos)
      << ReadBytes("LPT1.TXT").substr(0, 800);
}

TEST_F(CardRegisterTest, EditStoresTheAmountAsShownOrTyped) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Lunch", -12.5, 487.5),
                  MakeCardTrans(0, ttPurchase, kJuly4, "Car", -123456.78, -122969.28)});
  // Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbShiftF8).Then([&] {
    EXPECT_TRUE(Shows("Edit Transaction"));
    EXPECT_TRUE(Shows("   -12.50"));
  });
  // A new description and the type Payment: a payment raises the credit left, so the
  // amount takes the payment's sign.
  Script().Key(kbDown).Key(kbAltR).Type("Dinner").Key(kbEnter);
  // An amount too wide for its field is kept when left alone ...
  Script().Key(kbDown).Key(kbShiftF8).Key(kbAltY).Type("93").Key(kbEnter);
  Run();
  auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Description.Str(), "Dinner");
  EXPECT_EQ(t[0].TransType, ttPayment);
  EXPECT_EQ(MoneyAsDouble(t[0].Amount), 12.5);
  EXPECT_EQ(MoneyAsDouble(t[0].Running), 512.5);
  EXPECT_EQ(t[1].Year, 1993);
  EXPECT_EQ(t[1].Amount, Real48::FromDouble(-123456.78));
  EXPECT_EQ(t[1].Running, Real48::FromDouble(512.5) + Real48::FromDouble(-123456.78));
}

TEST_F(CardRegisterTest, EditShowsAWideAmountUncutAndKeepsItWhenLeftAlone) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "House", -1e8, 500 - 1e8)});
  // Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbShiftF8).Then(
      [&] { EXPECT_TRUE(Shows(" -1.00E+08 ")) << Dump(); });
  Script().Key(kbAltR).Type("Mansion").Key(kbEnter);
  Run();
  const auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Description.Str(), "Mansion");
  EXPECT_EQ(t[0].Amount, Real48::FromDouble(-1e8));
}

TEST_F(CardRegisterTest, EditedAmountTakesTheSignOfItsType) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500), MakeCard("Store", "Mall", 0)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "Lunch", -12.5, 487.5),
                  MakeCardTrans(1, ttPurchase, kJuly4, "Shoes", 12.5, 12.5),
                  MakeCardTrans(1, ttPurchase, kJuly4, "Coat", 5, 17.5)});
  // A purchase is a charge whatever sign is typed: less credit left on a card with a
  // limit, more owed on one without. Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Key(kbShiftF8).Key(kbAltU).Type("-20").Key(kbEnter);
  Script().Key(kbDown).Key(kbShiftF8).Key(kbAltU).Type("-20").Key(kbEnter);
  Script().Key(kbDown).Key(kbShiftF8).Key(kbAltU).Type("$1,000").Key(kbEnter);
  Run();
  const auto t = ReadCardTrans();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(MoneyAsDouble(t[0].Amount), -20);
  EXPECT_EQ(MoneyAsDouble(t[0].Running), 480);
  EXPECT_EQ(MoneyAsDouble(t[1].Amount), 20);
  EXPECT_EQ(MoneyAsDouble(t[1].Running), 20);
  EXPECT_EQ(MoneyAsDouble(t[2].Amount), 1000);
  EXPECT_EQ(MoneyAsDouble(t[2].Running), 1020);
}

TEST_F(CardRegisterTest, DeleteAsksAboutTheFocusedRecordAndRebalances) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "a", -10, 490),
                  MakeCardTrans(0, ttPurchase, kJuly4, "b", -20, 470)});
  // Opened at the newest transaction; Home goes to the first.
  Script().Key(kbEnter).Key(kbF3).Key(kbHome).Command(cmDeleteCardTrans).Then([&] {
    EXPECT_TRUE(Shows("Are you sure you want to delete")) << Dump();
    EXPECT_TRUE(Shows("record # 0"));
  });
  Script().Key(kbAltY).Then([&] {
    const auto t = ReadCardTrans();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(MoneyAsDouble(t[0].Running), 480);
    EXPECT_TRUE(TView::CommandEnabled(cmEditCardTrans));
  });
  Script().Command(cmDeleteCardTrans).Key(kbAltY).Then([&] {
    EXPECT_TRUE(ReadCardTrans().empty());
    EXPECT_FALSE(TView::CommandEnabled(cmEditCardTrans));
    EXPECT_FALSE(TView::CommandEnabled(cmDeleteCardTrans));
    EXPECT_FALSE(TView::CommandEnabled(cmPrintCardTrans));
    EXPECT_TRUE(TView::CommandEnabled(cmAddCardTrans));
  });
  Run();
}

TEST_F(CardRegisterTest, ClickBelowTheLastLineFocusesIt) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "a", -10, 490),
                  MakeCardTrans(0, ttPurchase, kJuly4, "b", -20, 470),
                  MakeCardTrans(0, ttPurchase, kJuly4, "c", -20, 450)});
  Script().Key(kbEnter).Key(kbF3).Click(kViewX + 10, kViewY + 1).Then([&] {
    EXPECT_EQ(FocusedRow(), 1);
  });
  // Row 8 lies below the three lines, so the focus goes to the last of them, index 2, rather than
  // to a line that does not exist.
  Script().Click(kViewX + 10, kViewY + 8).Then([&] {
    EXPECT_EQ(FocusedRow(), 2);
    EXPECT_EQ(View()->Delta.y, 2);
  });
  Run();
}

TEST_F(CardRegisterTest, OpensAtTheNewestAndTheListKeysActOnTheFocusedTransaction) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 500)});
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kJuly4, "first", -10, 490),
                  MakeCardTrans(0, ttPurchase, kJuly4, "second", -20, 470),
                  MakeCardTrans(0, ttPurchase, kJuly4, "newest", -30, 440)});
  const std::string before = ReadBytes("CARDTRAN.CRD");
  Script()
      .Key(kbEnter)
      .Key(kbF3)
      .Then([&] {
        EXPECT_EQ(View()->Delta.y, 2);
        EXPECT_EQ(FocusedRow(), 2) << Dump();
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(Shows("Edit Transaction")) << Dump();
        EXPECT_TRUE(Shows("newest")) << Dump();
      })
      .Key(kbEsc)
      .Key(kbHome)
      .Then([&] { EXPECT_EQ(FocusedRow(), 0); })
      .DoubleClick(kViewX + 20, kViewY + 1)
      .Then([&] {
        EXPECT_TRUE(Shows("Edit Transaction")) << Dump();
        EXPECT_TRUE(Shows("second")) << Dump();
      })
      .Key(kbEsc)
      .Key(kbIns)
      .Then([&] { EXPECT_TRUE(Shows("Add Transaction")) << Dump(); })
      .Key(kbEsc)
      .Key(kbEnd)
      .Key(kbDel)
      .Then([&] {
        EXPECT_TRUE(Shows("record # 2")) << Dump();
        EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
      })
      .Key(kbAltN);
  Run();
  EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
}

}  // namespace
}  // namespace tw_test
