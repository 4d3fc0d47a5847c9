// The checks run before an operation stores sums: they must say no exactly when the
// operation's own sums would leave the Real48 range, on registers as the program keeps them
// and on files that already hold extreme values.
#include "data/sum_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/globals.h"
#include "common/real48.h"
#include "tests/support/scratch_dir.h"

namespace {

// Expected and actual values both go through this conversion, so the tests compare numbers already
// rounded to the six-byte format and not the doubles they were written as.
Real48 R(double v) {
  return Real48::FromDouble(v);
}

// The six bytes FF FF FF FF FF FF: the largest magnitude the format holds, negative.
Real48 AllOnes() {
  // Built from raw bytes, as a file could hold them. The value is about -1.7E38, so adding -1E38
  // leaves the range, while adding -1 or 25 is far below its last binary digit and fits.
  const uint8_t bytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return Real48::Decode(bytes);
}

// The format ends near 1.7E38 on both sides of zero. 9E37 + 9E37 = 1.8E38 is therefore refused
// although each term fits, and 1.5E38 - 1.5E38 is accepted because only the result counts.
TEST(Real48TryAdd, RefusesWhatOperatorPlusWouldEndTheProgramFor) {
  const struct {
    double a, b;
    bool fits;
  } cases[] = {
      {9e37, 9e37, false},     {1e38, 1.6e38, false}, {-1.5e38, -1.5e38, false},
      {1.5e38, -1.5e38, true}, {1.7e38, 1e30, true},  {1e38, 5e37, true},
      {-1e38, 1.6e38, true},   {0.1, 0.2, true},
  };
  for (const auto& c : cases) {
    // No case adds up to 7, so a refused call that still wrote its target would show below.
    Real48 out = R(7);
    ASSERT_EQ(TryAdd(R(c.a), R(c.b), out), c.fits) << c.a << " + " << c.b;
    if (c.fits) {
      EXPECT_EQ(out, R(c.a) + R(c.b)) << "the same rounding as the sums the files store";
    } else {
      EXPECT_EQ(out, R(7)) << "a refused sum leaves the target alone";
    }
  }
  Real48 out;
  // Subtracting 1E38 from about -1.7E38 gives -2.7E38, out of range. Subtracting -1E38 moves
  // toward zero, to about -7E37, and must equal adding 1E38.
  EXPECT_FALSE(TrySubtract(AllOnes(), R(1e38), out));
  ASSERT_TRUE(TrySubtract(AllOnes(), R(-1e38), out));
  EXPECT_EQ(out, AllOnes() + R(1e38));
}

// Three kinds of text have to be told apart: a number too large in either direction, one too small
// to represent (1E-60, which is not out of range), and text that is no number. A leading blank is
// accepted, a trailing one is not.
TEST(RealOutOfRange, OnlyNumbersTooLargeForTheFormat) {
  const struct {
    const char* text;
    bool outOfRange;
  } cases[] =
      {
          {"1E39", true},   {"-1.71E38", true}, {" 1e400", true}, {"1.7E38", false},
          {"1E38", false},  {"1E-60", false},   {"abc", false},   {"", false},
          {"1E39 ", false},  // not a number at all: the field's default applies as before
      };
  for (const auto& c : cases) EXPECT_EQ(RealOutOfRange(c.text), c.outOfRange) << c.text;
}

// --- Check register -----------------------------------------------------------------------

struct StoredCheck {
  // Amount and balance are given separately so that a case can store a balance that is not the sum
  // of the amounts.
  Real48 amount;
  Real48 balance;
};

// Running balances as the program keeps them.
std::vector<StoredCheck> Kept(const std::vector<double>& amounts) {
  // Each partial sum must itself fit, since plain + is used here. For 1.5E38, -1.5E38, 1.5E38 the
  // balances are 1.5E38, 0, 1.5E38.
  std::vector<StoredCheck> recs;
  Real48 balance;
  for (double a : amounts) {
    balance = balance + R(a);
    recs.push_back({R(a), balance});
  }
  return recs;
}

class CheckSumsTest : public ::testing::Test {
 protected:
  TCheckFile& Register(const std::vector<StoredCheck>& recs) {
    // One file object and one file name serve every case, so the previous case's register is
    // finished before Init starts the next one. The cases count on finding none of the earlier
    // records.
    file_.Done();
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(file_.Init(dir_.File("T.CKB"), true), 0);
    for (const StoredCheck& s : recs) {
      TCheckRec r;
      r.Description = "x";
      r.Amount = s.amount;
      // Stored as given and not worked out here; the cases with bogus balances depend on it.
      r.Balance = s.balance;
      file_.Append(r);
    }
    return file_;
  }
  void TearDown() override { file_.Done(); }

  // Declared before the file, so it is destroyed after it and the folder outlives the file object.
  ScratchDir dir_;
  TCheckFile file_;
};

TEST_F(CheckSumsTest, EachOperationRefusedExactlyWhenItsSumsOverflow) {
  const double big = 1.5e38;
  // These show which stored balances a check starts from. Editing record 2 to 1E38 starts from the
  // stored 1 of record 1 and fits, though the amounts alone would reach 2E38. Deleting record 2
  // recomputes record 1 from record 0's balance: 1E38 + 1E38 overflows. Deleting record 0 starts
  // from zero: 1E38, then 0, which fits.
  const std::vector<StoredCheck> bogus = {// stored balances that are not the running sums
                                          {R(1e38), R(1e38)},
                                          {R(1e38), R(1)},
                                          {R(-1e38), R(1)}};
  // With amounts 1.5E38, -1.5E38, 1.5E38, 1, deleting record 1 makes the next sum 3E38 and is
  // refused, while deleting record 3 leaves 1.5E38, 0, 1.5E38 and passes. An adjustment of 0 can
  // still be refused, because the record before it is summed again: 1E38 + 1E38 in the bogus
  // register.
  const struct {
    const char* what;
    std::vector<StoredCheck> recs;
    std::function<bool(TCheckFile&)> check;
    bool fits;
  } cases[] = {
      {"deposit 9E37 twice", Kept({9e37}),
       [](TCheckFile& f) { return CheckAppendFits(f, R(9e37)); }, false},
      {"1E38 then 1.6E38", Kept({1e38}),
       [](TCheckFile& f) { return CheckAppendFits(f, R(1.6e38)); }, false},
      {"append within range", Kept({1e38}),
       [](TCheckFile& f) { return CheckAppendFits(f, R(-1.6e38)); }, true},
      {"append to an empty register",
       {},
       [](TCheckFile& f) { return CheckAppendFits(f, R(1e38)); },
       true},
      {"append after an all-ones balance",
       {{AllOnes(), AllOnes()}},
       [](TCheckFile& f) { return CheckAppendFits(f, R(-1)); },
       true},
      {"append past an all-ones balance",
       {{AllOnes(), AllOnes()}},
       [](TCheckFile& f) { return CheckAppendFits(f, R(-1e38)); },
       false},
      {"edit record 0 to 1E38", Kept({1, 2, 3}),
       [](TCheckFile& f) { return CheckEditFits(f, 0, R(1e38)); }, true},
      {"then record 1 to 1E38", Kept({1e38, 2, 3}),
       [](TCheckFile& f) { return CheckEditFits(f, 1, R(1e38)); }, false},
      {"an edit that brings a later sum back into range", Kept({big, -big, big}),
       [](TCheckFile& f) { return CheckEditFits(f, 2, R(0)); }, true},
      {"an edit runs from the stored balance before it", bogus,
       [](TCheckFile& f) { return CheckEditFits(f, 2, R(1e38)); }, true},
      {"delete the record that kept the sum down", Kept({big, -big, big, 1}),
       [](TCheckFile& f) { return CheckDeleteFits(f, 1); }, false},
      {"delete a harmless record", Kept({big, -big, big, 1}),
       [](TCheckFile& f) { return CheckDeleteFits(f, 3); }, true},
      {"delete the last recomputes the one before it", bogus,
       [](TCheckFile& f) { return CheckDeleteFits(f, 2); }, false},
      {"delete the first of a bogus register", bogus,
       [](TCheckFile& f) { return CheckDeleteFits(f, 0); }, true},
      {"adjustment past the last balance", Kept({1e38}),
       [](TCheckFile& f) { return CheckAdjustmentFits(f, R(1e38)); }, false},
      {"adjustment recomputes the record before it",
       {bogus[0], bogus[1]},
       [](TCheckFile& f) { return CheckAdjustmentFits(f, R(0)); },
       false},
      {"adjustment within range", Kept({1e38, 1}),
       [](TCheckFile& f) { return CheckAdjustmentFits(f, R(-1e38)); }, true},
  };
  for (const auto& c : cases) {
    TCheckFile& f = Register(c.recs);
    // Taken after the setup's own appends, so a difference later can only come from the check.
    const std::vector<uint8_t> before = dir_.ReadBytes("T.CKB");
    EXPECT_EQ(c.check(f), c.fits) << c.what;
    EXPECT_EQ(dir_.ReadBytes("T.CKB"), before) << c.what << ": a check writes nothing";
  }
}

TEST_F(CheckSumsTest, DeleteInALargeRegisterSeesSumsPastTheFirstBlock) {
  // 5,001 records: -1.5E38, then 1.5E38 at 1 and at 4,097, zeros between. With record 0
  // gone the second 1.5E38 overflows, thousands of records after the deletion.
  std::vector<double> amounts(5001, 0.0);
  amounts[0] = -1.5e38;
  amounts[1] = 1.5e38;
  amounts[4097] = 1.5e38;
  // The register is valid as built: its balances are -1.5E38, then 0 up to record 4,096, then
  // 1.5E38 to the end.
  TCheckFile& f = Register(Kept(amounts));
  EXPECT_FALSE(CheckDeleteFits(f, 0));
  // Without record 4,097 the sums end at 0, and without the zero at 2 they are unchanged, so both
  // deletions fit. They show that a long register is not refused merely for holding large amounts.
  EXPECT_TRUE(CheckDeleteFits(f, 4097));
  EXPECT_TRUE(CheckDeleteFits(f, 2));
}

// --- Card transactions --------------------------------------------------------------------

class CardSumsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DataDir is a global of the program, so it is pointed at the scratch folder before the card
    // file names are asked for and put back in TearDown for the tests that follow.
    saved_ = DataDir;
    DataDir = dir_.Path();
  }
  void TearDown() override {
    trans_.Done();
    cards_.Done();
    DataDir = saved_;
  }
  // Card i has limit limits[i]; transactions are (card, amount).
  void Files(const std::vector<Real48>& limits,
             const std::vector<std::pair<int16_t, Real48>>& trans) {
    // Both files are finished before either is started again, since the same two objects serve
    // each case.
    trans_.Done();
    cards_.Done();
    ASSERT_EQ(cards_.Init(CardFileName(), true), 0);
    for (Real48 l : limits) {
      TCardRec c;
      c.CreditLimit = l;
      cards_.Append(c);
    }
    ASSERT_EQ(trans_.Init(CardTransFileName(), true), 0);
    for (const auto& [card, amount] : trans) {
      TCardTransRec t;
      t.CardNo = card;
      t.Amount = amount;
      // A placeholder that agrees with no case's sums. A check that relied on it would accept the
      // second 9E37 (-1 + 9E37 fits), whereas limit and amounts give 1.8E38, which must be
      // refused.
      t.Running = R(-1);
      // Writing at index Count() puts the record after the last one, so transactions keep the
      // order of the list and the indexes used by the cases match it.
      trans_.Write(trans_.Count(), t);
    }
  }

  ScratchDir dir_;
  std::string saved_;
  TCardFile cards_;
  TCardTransFile trans_;
};

TEST_F(CardSumsTest, EachOperationRefusedExactlyWhenTheCardsRunningValuesOverflow) {
  // A default Real48 is zero, so such a card's running value starts at 0.
  const Real48 none;  // no limit
  const Real48 big = R(1.5e38);
  // A running value is the card's limit plus its own amounts in file order: limit 1.5E38 and a
  // first amount of 1.5E38 give 3E38, refused. A new limit of -1E38 over an amount of -1E38 gives
  // -2E38, refused, while 1E38 over -1.5E38 gives -5E37 and fits. With the last argument true the
  // amounts change sign first, so two of -1.5E38 add up to 3E38 from 0.
  const struct {
    const char* what;
    std::vector<Real48> limits;
    std::vector<std::pair<int16_t, Real48>> trans;
    // The relimit cases leave the card file unused, because the new limit is passed to the check
    // directly.
    std::function<bool(TCardTransFile&, TCardFile&)> check;
    bool fits;
  } cases[] = {
      {"a second 9E37 on a card without limit",
       {none},
       {{0, R(9e37)}},
       [](TCardTransFile& t, TCardFile& c) { return CardInsertFits(t, c, 0, R(9e37)); },
       false},
      {"other cards' amounts do not count",
       {none, none},
       {{0, R(9e37)}, {1, R(9e37)}},
       [](TCardTransFile& t, TCardFile& c) { return CardInsertFits(t, c, 1, R(-9e37)); },
       true},
      {"the limit starts the sum",
       {big},
       {},
       [](TCardTransFile& t, TCardFile& c) { return CardInsertFits(t, c, 0, R(1.5e38)); },
       false},
      {"an all-ones limit takes a payment",
       {AllOnes()},
       {{0, R(-5)}},
       [](TCardTransFile& t, TCardFile& c) { return CardInsertFits(t, c, 0, R(25)); },
       true},
      {"an all-ones limit refuses a purchase that reaches past it",
       {AllOnes()},
       {},
       [](TCardTransFile& t, TCardFile& c) { return CardInsertFits(t, c, 0, R(-1e38)); },
       false},
      {"edit into overflow",
       {none},
       {{0, big}, {0, R(1)}},
       [](TCardTransFile& t, TCardFile& c) { return CardEditFits(t, c, 1, R(1.5e38)); },
       false},
      {"edit back into range",
       {none},
       {{0, big}, {0, -big}, {0, big}},
       [](TCardTransFile& t, TCardFile& c) { return CardEditFits(t, c, 2, R(1)); },
       true},
      {"delete the amount that kept the sum down",
       {none},
       {{0, big}, {0, -big}, {0, big}},
       [](TCardTransFile& t, TCardFile& c) { return CardDeleteFits(t, c, 1); },
       false},
      {"delete on a deleted card is never rebalanced",
       {none},
       {{0, R(1)}, {DeletedCard, big}, {DeletedCard, big}},
       [](TCardTransFile& t, TCardFile& c) { return CardDeleteFits(t, c, 1); },
       true},
      {"a new limit that the running values cannot hold",
       {R(1000)},
       {{0, R(-1e38)}},
       [](TCardTransFile& t, TCardFile&) { return CardRelimitFits(t, 0, R(-1e38), false); },
       false},
      {"limit dropped: amounts negated, then summed from 0",
       {R(1e38)},
       {{0, -big}, {0, -big}},
       [](TCardTransFile& t, TCardFile&) { return CardRelimitFits(t, 0, Real48(), true); },
       false},
      {"limit raised within range",
       {R(1000)},
       {{0, -big}},
       [](TCardTransFile& t, TCardFile&) { return CardRelimitFits(t, 0, R(1e38), false); },
       true},
  };
  for (const auto& c : cases) {
    Files(c.limits, c.trans);
    // A failed ASSERT in Files returns only from Files, so without this line the loop would go on
    // to check half-built files.
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> before = dir_.ReadBytes("CARDTRAN.CRD");
    EXPECT_EQ(c.check(trans_, cards_), c.fits) << c.what;
    EXPECT_EQ(dir_.ReadBytes("CARDTRAN.CRD"), before) << c.what << ": a check writes nothing";
  }
}

}  // namespace
