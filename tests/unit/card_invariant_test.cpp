// Random sequences of card and transaction operations on real files, checked against a
// model after every step: transactions stay in card order with deleted cards' last, and
// every live card's running values are its limit plus the running sum of its amounts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cards/card_maintenance.h"
#include "cardtrans/card_trans_entry.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// One transaction as the file should hold it. The elements stand in file order, so an index into
// the model is also a record number.
struct ModelTrans {
  int cardNo;
  uint16_t type;
  Real48 amount;
  std::string desc;
  Real48 running;  // only meaningful for deleted cards' transactions
};

// Each helper makes one change through the program's code and the same change in the model; Check
// then compares the two. The index in limits_ is the card number, so removing an element renumbers
// the later cards just as the file does.
class CardInvariantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    // Has to come before the file names are asked for, as they are built from DataDir.
    DataDir = dir_.Path();
    ASSERT_EQ(cards_.Init(CardFileName(), true), 0);
    // Creates an empty transaction file and closes it again. scratch_ stays unopened, for
    // UpdateCard and RemoveCard to use.
    TCardTransFile create;
    ASSERT_EQ(create.Init(CardTransFileName(), true), 0);
    create.Done();
  }
  void TearDown() override {
    cards_.Done();
    DataDir = savedDataDir_;
  }

  void AddCard(Real48 limit) {
    TCardRec card = CardFromTexts("desc", "", "bank");
    // Set as a number and not through the limit text, so the file and the model hold the same
    // value to the last bit.
    card.CreditLimit = limit;
    cards_.Append(card);
    limits_.push_back(limit);
  }

  void EditCard(int s, Real48 limit) {
    TCardRec card;
    cards_.Read(s, card);
    card.CreditLimit = limit;
    ASSERT_EQ(UpdateCard(cards_, scratch_, s, card), 0);
    // Amounts change sign only when a card gains or loses its limit. A purchase of 20 is -20
    // against a limit and +20 without one; going from 500 to 300 leaves it alone. The old limit is
    // needed here, so limits_ is updated last.
    if (limits_[s].IsZero() != limit.IsZero()) {
      for (auto& t : model_)
        if (t.cardNo == s) t.amount = -t.amount;
    }
    limits_[s] = limit;
  }

  void DeleteCard(int s) {
    ASSERT_EQ(RemoveCard(cards_, scratch_, s), 0);
    std::vector<ModelTrans> kept, moved;
    // A deleted card's transactions keep their last running values. With a limit of 100 and
    // amounts -10 and -20 they stay at 90 and 70.
    Real48 running = limits_[s];
    for (auto t : model_) {
      if (t.cardNo == s) {
        running += t.amount;
        t.cardNo = DeletedCard;
        t.running = running;
        moved.push_back(t);
      } else {
        // Cards after the deleted one move down by one. DeletedCard is a marker and not a
        // position, so it must not be counted down.
        if (t.cardNo > s && t.cardNo != DeletedCard) --t.cardNo;
        kept.push_back(t);
      }
    }
    // The newly deleted go behind those deleted earlier, and each group keeps its own order.
    kept.insert(kept.end(), moved.begin(), moved.end());
    model_ = kept;
    limits_.erase(limits_.begin() + s);
  }

  void AddTrans(TCardTransFile& trans, int card, uint16_t type, Real48 typed,
                const std::string& desc) {
    TCardTransData data;
    // Only there to get the record through ReadTransData; the real amount is set below without
    // passing through text.
    data.AmountText = "0";
    data.MonthText = "6";
    data.DayText = "15";
    data.YearText = "1992";
    data.DescText = desc;
    data.TypeIndex = type;
    TCardTransRec rec;
    // A true result means that the texts were rejected.
    ASSERT_FALSE(ReadTransData(data, rec));
    rec.Amount = typed;
    BookCardTransaction(trans, cards_, card, rec);

    ModelTrans t{card, type, SignedCardAmount(type, typed, limits_[card]), desc, {}};
    // The new transaction goes behind the last one of its own card, ahead of later cards and of
    // deleted cards' transactions.
    auto at = model_.begin();
    while (at != model_.end() && at->cardNo <= card) ++at;
    model_.insert(at, t);
  }

  void Check(const std::string& step) {
    SCOPED_TRACE(step);
    // Opens the file anew next to the test's own object, so the comparison covers what the file
    // holds and not one object's view of it.
    TCardTransFile trans;
    ASSERT_EQ(trans.Init(CardTransFileName(), false), 0);
    ASSERT_EQ(trans.Count(), static_cast<int32_t>(model_.size()));
    ASSERT_EQ(cards_.Count(), static_cast<int32_t>(limits_.size()));
    // Every card's sum starts at its limit and grows as its transactions are read in order.
    std::vector<Real48> running(limits_.begin(), limits_.end());
    // Below every card number, so the first record always passes the order check.
    int lastCard = -1;
    for (int32_t i = 0; i < trans.Count(); ++i) {
      TCardTransRec rec;
      trans.Read(i, rec);
      const ModelTrans& m = model_[i];
      ASSERT_GE(rec.CardNo, lastCard) << "at " << i;
      lastCard = rec.CardNo;
      ASSERT_EQ(rec.CardNo, m.cardNo) << "at " << i;
      ASSERT_EQ(rec.Description.Str(), m.desc) << "at " << i;
      ASSERT_EQ(rec.Amount, m.amount) << "at " << i;
      // The card and its limit are gone, so the value cannot be worked out again and is compared
      // with the one the model kept.
      if (rec.CardNo == DeletedCard) {
        ASSERT_EQ(rec.Running, m.running) << "at " << i;
        continue;
      }
      // Stops a bad card number before it is used as an index below.
      ASSERT_LT(rec.CardNo, static_cast<int>(limits_.size()));
      running[rec.CardNo] += rec.Amount;
      ASSERT_EQ(rec.Running, running[rec.CardNo]) << "at " << i;
      // The sign convention: charges count against a limit and towards a balance.
      const bool charge = rec.TransType == ttPurchase || rec.TransType == ttFinanceCharge ||
                          rec.TransType == ttServiceCharge;
      const bool hasLimit = !limits_[rec.CardNo].IsZero();
      // Voids are left out, and a zero amount has no sign to check.
      if (rec.TransType != ttVoid && !rec.Amount.IsZero()) {
        // Negative exactly when both are true or both false: a charge against a limit or a payment
        // without one. This does not rely on SignedCardAmount, which the model itself uses.
        ASSERT_EQ(rec.Amount.IsNegative(), charge == hasLimit) << "at " << i;
      }
    }
    trans.Done();
  }

  // Declared first and so destroyed last, after the file objects that work inside it.
  ScratchDir dir_{"tw_cardinv_"};
  std::string savedDataDir_;
  TCardFile cards_;
  TCardTransFile scratch_;
  std::vector<Real48> limits_;
  std::vector<ModelTrans> model_;
};

TEST_F(CardInvariantTest, RandomOperationsKeepOrderAndRunningValues) {
  // The fixed seed makes a failing step come up again on the next run with the same standard
  // library.
  std::mt19937 rng(20240611);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto money = [&](int maxCents) { return Real48::FromDouble(pick(maxCents) / 100.0); };
  // About one card in three gets no limit, so edits often cross between the two sign conventions.
  auto limit = [&]() { return pick(3) == 0 ? Real48() : money(500000); };

  // Stays open through all steps while cards are edited and deleted through scratch_, so it must
  // keep up with changes made by another object.
  TCardTransFile trans;
  ASSERT_EQ(trans.Init(CardTransFileName(), false), 0);
  for (int step = 0; step < 400; ++step) {
    const int nCards = static_cast<int>(limits_.size());
    // Out of ten: 0 adds a card, 1 edits one, 2 deletes one a third of the time and otherwise
    // falls through to 3 to 6, which add a transaction; 7 and 8 edit one and 9 deletes one. With
    // no transactions, 7 to 9 change nothing.
    const int op = pick(10);
    std::string what;
    // With no cards an add is forced, so pick(nCards) below is never asked to choose from nothing.
    if (op == 0 || nCards == 0) {
      AddCard(limit());
      what = "add card";
    } else if (op == 1) {
      const int s = pick(nCards);
      EditCard(s, limit());
      what = "edit card " + std::to_string(s);
    } else if (op == 2 && pick(3) == 0) {
      const int s = pick(nCards);
      DeleteCard(s);
      what = "delete card " + std::to_string(s);
    } else if (op <= 6) {
      const int c = pick(nCards);
      AddTrans(trans, c, static_cast<uint16_t>(pick(kCardTransTypeCount)), money(100000),
               "t" + std::to_string(step));
      what = "add transaction on card " + std::to_string(c);
    } else if (op <= 8 && !model_.empty()) {
      const int p = pick(static_cast<int>(model_.size()));
      TCardTransRec rec;
      trans.Read(p, rec);
      rec.Description = "e" + std::to_string(step);
      // A wrong value on purpose: on a live card Rebalance has to replace it, or Check fails.
      rec.Running = Real48::FromDouble(-1.0);
      trans.Write(p, rec);
      trans.Rebalance(rec.CardNo);
      model_[p].desc = rec.Description.Str();
      model_[p].running = rec.Running;  // a deleted card is never rebalanced again
      what = "edit transaction " + std::to_string(p);
    } else if (!model_.empty()) {
      const int p = pick(static_cast<int>(model_.size()));
      // No Rebalance follows, so Delete itself must correct the running values after the removed
      // record.
      trans.Delete(p);
      model_.erase(model_.begin() + p);
      what = "delete transaction " + std::to_string(p);
    }
    // An ASSERT inside a helper only leaves that helper, so the loop has to look for the failure
    // and stop itself.
    if (HasFatalFailure()) return;
    Check("step " + std::to_string(step) + ": " + what);
    if (HasFatalFailure()) return;
  }
  trans.Done();
}

TEST_F(CardInvariantTest, EditAndDeleteReportAMissingTransactionFile) {
  AddCard(Real48::FromDouble(1000));
  AddCard(Real48());
  std::filesystem::remove(CardTransFileName());

  TCardRec card = CardFromTexts("new", "2000", "bank");
  // The error code does not mean that nothing was done: the card is written first, and only its
  // transactions could not follow.
  EXPECT_EQ(UpdateCard(cards_, scratch_, 0, card), 2);
  TCardRec back;
  cards_.Read(0, back);
  EXPECT_EQ(back.CreditLimit, Real48::FromDouble(2000));  // the card change stays

  // The card goes here too, although its transactions cannot be reached, and the call must not
  // create the missing file on the way.
  EXPECT_EQ(RemoveCard(cards_, scratch_, 0), 2);
  EXPECT_EQ(cards_.Count(), 1);
  EXPECT_FALSE(std::filesystem::exists(CardTransFileName()));
}

}  // namespace
