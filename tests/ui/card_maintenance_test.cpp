// Add, Edit and Delete Card through the card dialog, with their effect on the transactions.
#include <filesystem>
#include <string>
#include <vector>

#include "common/globals.h"
#include "tests/support/app_harness.h"
#include "tests/support/record_print.h"

namespace tw_test {
namespace {

// Works the card list's Add, Edit and Delete by scripted keys, then reads the card and transaction
// files back after Run. Cards are known by their position in the file, and transactions refer to
// them by that number, so an edit may have to rebalance transactions and a delete has to renumber
// them. Where edits or deletes go through, the transaction file must be written beforehand, even
// if empty, or an error message takes the next keys; the last test does without it deliberately.
constexpr TDate kDay{1992, 7, 4};

double MoneyAsDouble(Real48 r) {
  return r.ToDouble();
}

class CardMaintenanceTest : public AppTest {
 protected:
  // In the Add/Edit Card dialog the cursor starts on the bank name; Tab goes on to the
  // description and the limit. Typing replaces a field's whole text.
  void FillCard(std::string_view bank, std::string_view desc, std::string_view limit) {
    Script().Type(bank).Key(kbTab).Type(desc).Key(kbTab);
    // Typing an empty text would leave the old limit in place, so one Backspace clears the whole
    // field instead. The edit test relies on this to go from 2000 to no limit.
    if (limit.empty()) {
      Script().Key(kbBack);
    } else {
      Script().Type(limit);
    }
    // Accepts the dialog when the limit can be read; otherwise it brings up the refusal, and the
    // caller's next key has to dismiss that.
    Script().Key(kbEnter);
  }
  // (CardNo, amount, running) of every transaction in file order.
  struct Row {
    int card;
    double amount;
    double running;
    // Compares the doubles exactly, which suits the whole amounts used here: they convert from
    // Real48 without loss.
    friend bool operator==(const Row&, const Row&) = default;
    // Lets a failing EXPECT_EQ on a vector of rows show the figures.
    friend std::ostream& operator<<(std::ostream& os, const Row& r) {
      return os << "{" << r.card << ", " << r.amount << ", " << r.running << "}";
    }
  };
  std::vector<Row> TransRows() {
    std::vector<Row> rows;
    for (const auto& t : ReadCardTrans())
      rows.push_back({t.CardNo, MoneyAsDouble(t.Amount), MoneyAsDouble(t.Running)});
    return rows;
  }
};

TEST_F(CardMaintenanceTest, AddStoresTheLimitAsTypedMoney) {
  struct Case {
    const char* typed;
    double stored;
  };
  // An empty limit is no limit; money is read as people write it.
  const std::vector<Case> cases = {
      {"", 0},       {"0", 0},         {"5,000", 5000},       {"500 ", 500},  {" 500", 500},
      {"1e3", 1000}, {"-20.5", -20.5}, {"$1,200.50", 1200.5}, {"99.999", 100}};
  MakeDataDir();
  Script().Key(kbEnter).Key(kbF9);
  // The typed limit doubles as the description, so each record can be matched to its case below
  // and the raw text is seen to be stored unchanged there.
  for (const Case& c : cases) {
    Script().Key(kbAltA).Then([&] { EXPECT_TRUE(Shows("Add Card")); });
    FillCard("Bank", c.typed, c.typed);
  }
  // Two cards of the same names are two records.
  Script().Key(kbAltA);
  // The first case already stored "Bank" with an empty description and limit, so this card repeats
  // it in full.
  FillCard("Bank", "", "");
  // The limit column's NONE starts 43 columns into the row: 4 letters of the bank and 39 blanks,
  // as the description is empty.
  Script().Then([&] { EXPECT_TRUE(Shows("Bank" + std::string(39, ' ') + "NONE")); });
  Script().Key(kbEnter);
  Run();

  const auto cards = ReadCards();
  ASSERT_EQ(cards.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string("limit typed as \"") + cases[i].typed + "\"");
    EXPECT_EQ(cards[i].BankName.Str(), "Bank");
    EXPECT_EQ(cards[i].Description.Str(), cases[i].typed);
    // Limits are rounded to cents: 99.999 is stored as 100. A negative limit is kept as typed.
    EXPECT_EQ(MoneyAsDouble(cards[i].CreditLimit), cases[i].stored);
  }
}

TEST_F(CardMaintenanceTest, ALimitThatIsNoAmountIsRefusedInItsField) {
  MakeDataDir();
  Script().Key(kbEnter).Key(kbF9).Key(kbAltA);
  FillCard("Bank", "Gold", "5,00x");
  Script().Then([&] {
    EXPECT_TRUE(Shows("Credit Limit: 5,00x is not an")) << Dump();  // the line wraps
    // Checked while the message is up: the refusal comes before anything is written.
    EXPECT_TRUE(ReadCards().empty());
  });
  // Back in the limit field: what is typed replaces the refused text, not the bank's name.
  Script().Key(kbEnter).Type("5,000").Key(kbEnter).Key(kbEnter);
  Run();
  const auto cards = ReadCards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].BankName.Str(), "Bank");
  EXPECT_EQ(MoneyAsDouble(cards[0].CreditLimit), 5000);
}

TEST_F(CardMaintenanceTest, CancelledAddStoresNothing) {
  MakeDataDir();
  // The first Esc leaves Add Card, the second the card list.
  Script().Key(kbEnter).Key(kbF9).Key(kbAltA).Type("Bank").Key(kbEsc).Key(kbEsc);
  Run();
  EXPECT_TRUE(ReadCards().empty());
}

TEST_F(CardMaintenanceTest, EditRebalancesAndNegatesWhenTheLimitComesOrGoes) {
  MakeDataDir();
  WriteCards({MakeCard("Other", "Bank A", 300), MakeCard("Gold", "Bank B", 1000)});
  WriteCardTrans({MakeCardTrans(0, 1, kDay, "a", -10, 290),
                  MakeCardTrans(1, 1, kDay, "b", -200, 800),
                  MakeCardTrans(1, 2, kDay, "c", 50, 850)});
  // Each step starts from the files the one before it left, so their order matters.
  struct Step {
    const char* limit;
    std::vector<Row> after;
  };
  // With a limit, running values start from it: 2000 - 200 = 1800, then + 50 = 1850. Without one
  // the amounts change sign and start from 0: 200, then 200 - 50 = 150. Setting 1000 turns the
  // signs back. Card 0's row must stay as it is throughout.
  const std::vector<Step> steps = {
      {"2000", {{0, -10, 290}, {1, -200, 1800}, {1, 50, 1850}}},
      {"", {{0, -10, 290}, {1, 200, 200}, {1, -50, 150}}},
      {"1000", {{0, -10, 290}, {1, -200, 800}, {1, 50, 850}}},
  };
  Script().Key(kbEnter).Key(kbF9).Key(kbDown);
  Script().Key(kbAltE).Then([&] {
    EXPECT_TRUE(Shows("Edit Card"));
    EXPECT_TRUE(Shows("  1000.00"));  // the limit as stored, in nine columns
  });
  Script().Key(kbEsc);
  for (const Step& s : steps) {
    Script().Key(kbAltE);
    FillCard("Bank B", "Gold", s.limit);
    // The check holds a reference into `steps`, which therefore has to live until Run is over.
    Script().Then([&] {
      SCOPED_TRACE(std::string("limit \"") + s.limit + "\"");
      EXPECT_EQ(TransRows(), s.after);
    });
  }
  // Names only: the card is rewritten, the transactions rebalanced and left alone.
  Script().Key(kbAltE);
  // The same limit as in the last step, so no sign may change and the rows must equal that step's.
  FillCard("Bank C", "Platinum", "  1000.00");
  Script().Key(kbEnter);
  Run();
  const auto cards = ReadCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[1].BankName.Str(), "Bank C");
  EXPECT_EQ(MoneyAsDouble(cards[1].CreditLimit), 1000);
  EXPECT_EQ(TransRows(), steps.back().after);
}

TEST_F(CardMaintenanceTest, WideLimitShowsWithFewerDecimalsAndIsKeptWhenLeftAlone) {
  MakeDataDir();
  WriteCards({MakeCard("Gold", "Bank A", 12345678.91), MakeCard("Big", "Bank B", 1e30)});
  WriteCardTrans({});
  // Read back from the file, so the comparison at the end is between stored values and not the
  // doubles given above.
  const auto before = ReadCards();
  Script().Key(kbEnter).Key(kbF9).Key(kbAltE).Then(
      [&] { EXPECT_TRUE(Shows("12345678.9")) << Dump(); });
  // The first Enter accepts the untouched dialog. Reading the shown 12345678.9 back as the limit
  // would lose the last cent of 12345678.91.
  Script().Key(kbEnter).Key(kbDown).Key(kbAltE).Then(
      [&] { EXPECT_TRUE(Shows(" 1.000E+30")) << Dump(); });
  // A new name, the limit left as shown.
  Script().Type("Bank C").Key(kbEnter).Key(kbEnter);
  Run();
  const auto cards = ReadCards();
  ASSERT_EQ(cards.size(), 2u);
  TCardRec renamed = before[1];
  renamed.BankName = "Bank C";
  // Whole records are compared, so a change to some other field would show as well.
  EXPECT_EQ(cards, (std::vector<TCardRec>{before[0], renamed}));
}

// A plain TEST, since each case builds an AppHarness of its own and starts from fresh files.
TEST(CardDeleteTest, DeleteMovesTheCardsTransactionsToTheEnd) {
  struct Case {
    const char* name;
    int cardCount;
    std::vector<int> before;
    int deleted;
    std::vector<int> after;
    std::vector<std::string> descsAfter;
  };
  // The deleted card's transactions get number 9999 and go to the end in their old order; higher
  // card numbers drop by one, and 9999 stays. In the last case t1 goes from card 1 to 0, t2 keeps
  // 9999, and t0 lands behind it.
  const std::vector<Case> cases = {
      {"middle card", 3, {0, 1, 1, 2}, 1, {0, 1, 9999, 9999}, {"t0", "t3", "t1", "t2"}},
      {"last card", 3, {0, 2, 2}, 2, {0, 9999, 9999}, {"t0", "t1", "t2"}},
      {"card without transactions", 3, {0, 2, 9999}, 1, {0, 1, 9999}, {"t0", "t1", "t2"}},
      {"first card after an earlier delete",
       2,
       {0, 1, 9999},
       0,
       {0, 9999, 9999},
       {"t1", "t2", "t0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.MakeDataDir();
    std::vector<TCardRec> cards;
    for (int i = 0; i < c.cardCount; ++i)
      cards.push_back(MakeCard("d", "b" + std::to_string(i), 0));
    app.WriteCards(cards);
    std::vector<TCardTransRec> trans;
    for (size_t i = 0; i < c.before.size(); ++i)
      trans.push_back(MakeCardTrans(static_cast<int16_t>(c.before[i]), 1, kDay,
                                    "t" + std::to_string(i), 10.0 + static_cast<double>(i),
                                    20.0 + static_cast<double>(i)));
    app.WriteCardTrans(trans);

    app.Script().Key(kbEnter).Key(kbF9);
    // The highlight starts on card 0, so `deleted` presses of Down reach the card.
    for (int i = 0; i < c.deleted; ++i) app.Script().Key(kbDown);
    app.Script().Key(kbAltD).Key(kbAltY).Key(kbEnter);
    app.Run();

    EXPECT_EQ(app.ReadCards().size(), static_cast<size_t>(c.cardCount - 1));
    const auto after = app.ReadCardTrans();
    ASSERT_EQ(after.size(), c.after.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].CardNo, c.after[i]) << "at " << i;
      EXPECT_EQ(after[i].Description.Str(), c.descsAfter[i]) << "at " << i;
      // Amounts and running values travel with their transaction.
      const int was = std::stoi(c.descsAfter[i].substr(1));
      EXPECT_EQ(MoneyAsDouble(after[i].Amount), 10.0 + was);
      EXPECT_EQ(MoneyAsDouble(after[i].Running), 20.0 + was);
    }
  }
}

TEST_F(CardMaintenanceTest, DeleteAnsweredNoOrCancelChangesNothing) {
  MakeDataDir();
  WriteCards({MakeCard("d", "b0", 0), MakeCard("d", "b1", 0)});
  WriteCardTrans({MakeCardTrans(1, 1, kDay, "t", 5, 5)});
  const std::string cardsBefore = ReadBytes("CREDIT.CRD");
  const std::string transBefore = ReadBytes("CARDTRAN.CRD");
  // Card 0 is the one asked about, while the transaction belongs to card 1; a delete carried out
  // by mistake would renumber it and alter both files.
  Script().Key(kbEnter).Key(kbF9).Key(kbAltD).Key(kbAltN).Key(kbAltD).Key(kbEsc).Key(kbEnter);
  Run();
  EXPECT_EQ(ReadBytes("CREDIT.CRD"), cardsBefore);
  EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), transBefore);
}

TEST_F(CardMaintenanceTest, MissingTransactionFileIsReportedAndTheCardChangeStays) {
  MakeDataDir();
  WriteCards({MakeCard("d", "b0", 0), MakeCard("d", "b1", 0)});
  Script().Key(kbEnter).Key(kbF9).Key(kbAltE);
  FillCard("New", "d", "750");
  Script().Then([&] { EXPECT_TRUE(Shows("ErrorCode: 2")) << Dump(); });
  // The first Enter dismisses the edit's error, and the list is still usable: the delete goes
  // ahead on card 0 and meets the same error.
  Script().Key(kbEnter).Key(kbAltD).Key(kbAltY).Then([&] { EXPECT_TRUE(Shows("ErrorCode: 2")); });
  Script().Key(kbEnter).Key(kbEnter);
  Run();
  const auto cards = ReadCards();
  ASSERT_EQ(cards.size(), 1u);
  // Card 0 is gone despite the error, and card 1 has taken its place.
  EXPECT_EQ(cards[0].BankName.Str(), "b1");
  // Neither operation may create the transaction file as a side effect.
  EXPECT_FALSE(FileExists("CARDTRAN.CRD"));
}

}  // namespace
}  // namespace tw_test
