// Whatever the user does to a register, each stored balance is the running sum of the
// amounts up to it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "checkbook/balancing_rules.h"
#include "checkbook/check_entry_rules.h"
#include "tests/support/scratch_dir.h"

namespace {

class RegisterInvariant : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(file_.Init(dir_.File("TEST.CKB"), true), 0); }
  void TearDown() override { file_.Done(); }

  void ExpectRunningBalances(int step) {
    Real48 sum;
    TCheckRec rec;
    for (int32_t i = 0; i < file_.Count(); ++i) {
      file_.Read(i, rec);
      sum += rec.Amount;
      ASSERT_EQ(rec.Balance, sum) << "record " << i << " after step " << step;
    }
  }

  ScratchDir dir_;
  TCheckFile file_;
};

TEST_F(RegisterInvariant, HoldsAfterRandomAddsEditsTogglesDeletesAndAdjustments) {
  std::mt19937 rng(19920615);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto amountText = [&] {
    return std::to_string(pick(200000) - 50000) + "." + std::to_string(10 + pick(90));
  };
  int adjustments = 0;
  for (int step = 0; step < 400; ++step) {
    const int32_t n = file_.Count();
    const int op = n == 0 ? 0 : pick(10);
    if (op <= 3) {  // add, with the sign of its type
      TCheckDialogData d = NewCheckData({1992, 6, 15});
      d.Amount = amountText();
      d.Transaction = static_cast<uint16_t>(pick(7));
      TCheckEntry e;
      ASSERT_FALSE(ReadCheckEntry(d, e));
      e.Amount = SignedAmount(d.Transaction, e.Amount);
      file_.Append(BuildNewCheck(e, d.Transaction, "add", LastBalance(file_)));
    } else if (op <= 5) {  // edit any record's amount
      const int32_t at = pick(n);
      TCheckRec rec;
      file_.Read(at, rec);
      const TCheckDialogData filled = EditCheckData(rec);
      TCheckDialogData typed = filled;
      typed.Amount = amountText();
      TCheckRec edited;
      ASSERT_FALSE(ApplyCheckEdit(rec, filled, typed, edited));
      StoreEditedCheck(file_, at, edited);
    } else if (op == 6) {  // toggle paid
      const int32_t at = pick(n);
      TCheckRec rec;
      file_.Read(at, rec);
      rec.Paid = rec.Paid ? 0 : 1;
      file_.Write(at, rec);
    } else if (op <= 8) {
      file_.Delete(pick(n));
    } else {  // balance against a statement and accept the adjustment
      const Real48 statement = Real48::FromDouble(pick(100000) + 0.37);
      const Real48 diff = StatementDifference(statement, file_).value();
      if (!diff.IsZero()) {
        AppendAdjustment(file_, diff, {1992, 6, 15});
        ++adjustments;
        // The paid records now add up to the statement, up to a residue of the arithmetic.
        EXPECT_LT(std::abs(StatementDifference(statement, file_).value().ToDouble()), 1e-6);
      }
    }
    ExpectRunningBalances(step);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(adjustments, 0);
  EXPECT_GT(file_.Count(), 0);
}

}  // namespace
