// Each kind of operation, as the screens and the command line write it, leaves one step:
// undone, the files are byte for byte as before; redone, as after; the same after a
// restart; and refused, with nothing written, once a file was changed outside.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/card_maintenance.h"
#include "cardtrans/card_trans_entry.h"
#include "checkbook/balancing_rules.h"
#include "checkbook/check_entry_rules.h"
#include "cli/import_plan.h"
#include "common/globals.h"
#include "sys/history.h"
#include "sys/io_result.h"
#include "tests/support/app_harness.h"
#include "tests/support/scratch_dir.h"

namespace {

using tw_test::MakeCard;
using tw_test::MakeCardTrans;
using tw_test::MakeCheck;
using Files = std::map<std::string, std::vector<uint8_t>>;

// The open register and card files an operation works on.
struct Books {
  TCheckFile checks;
  TCardFile cards;
  TCardTransFile trans;
};

struct StepCase {
  const char* name;
  bool transOpen;  // the operation works on an open transaction file (card maintenance opens its
                   // own)
  std::function<void(Books&)> op;
};

const StepCase kCases[] = {
    {"add check", false,
     [](Books& b) {
       StoreNewCheck(b.checks, MakeCheck(1004, ctWriteCheck, {1992, 6, 15}, "GROCER", -45.5, -45.5),
                     nullptr, nullptr);
     }},
    {"add card payment", true,
     [](Books& b) {
       const TCardPaymentFiles payment{b.cards, b.trans, 0};
       StoreNewCheck(b.checks, MakeCheck(1005, ctCardPayment, {1992, 6, 15}, "VISA", -100, -100),
                     nullptr, &payment);
     }},
    {"edit check", false,
     [](Books& b) {
       TCheckRec rec;
       b.checks.Read(1, rec);
       rec.Amount = Real48::FromDouble(-1500);
       StoreEditedCheck(b.checks, 1, rec);
     }},
    {"delete check", false, [](Books& b) { b.checks.Delete(0); }},
    {"toggle paid", false,
     [](Books& b) {
       TCheckRec rec;
       b.checks.Read(2, rec);
       rec.Paid = 1;
       b.checks.Write(2, rec);
     }},
    {"balancing adjustment", false,
     [](Books& b) {
       AppendAdjustment(b.checks, Real48::FromDouble(12.34), {1992, 6, 15});
     }},
    {"add card transaction", true,
     [](Books& b) {
       BookCardTransaction(b.trans, b.cards, 0,
                           MakeCardTrans(0, ttPurchase, {1992, 6, 2}, "GAS", 20));
     }},
    {"edit card transaction", true,
     [](Books& b) {
       TCardTransRec rec;
       b.trans.Read(0, rec);
       rec.Amount = Real48::FromDouble(-75);
       StoreEditedTransaction(b.trans, 0, rec);
     }},
    {"delete card transaction", true, [](Books& b) { b.trans.Delete(1); }},
    {"add card", false, [](Books& b) { b.cards.Append(MakeCard("AMEX", "AMEX BANK", 2000)); }},
    {"edit card", false,
     [](Books& b) {
       EXPECT_EQ(UpdateCard(b.cards, b.trans, 0, MakeCard("VISA GOLD", "FIRST BANK", 1500)), 0);
     }},
    {"limit switch", false,
     [](Books& b) {
       EXPECT_EQ(UpdateCard(b.cards, b.trans, 0, MakeCard("VISA", "FIRST BANK", 0)), 0);
     }},
    {"delete card", false, [](Books& b) { EXPECT_EQ(RemoveCard(b.cards, b.trans, 0), 0); }},
    {"import", false,
     [](Books& b) {
       cli::ImportPlan plan;
       plan.MarkPaid = {0, 2};
       plan.Appends = {MakeCheck(0, ctDeposit, {1992, 6, 14}, "PAYROLL", 900, 1250)};
       cli::ApplyImport(b.checks, plan);
     }},
};

class UndoSteps : public ::testing::TestWithParam<StepCase> {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    Books b;
    ASSERT_EQ(b.checks.Init(dir_.File("HOUSE.CKB"), true), 0);
    for (const TCheckRec& r :
         tw_test::WithRunningBalances({MakeCheck(1001, ctWriteCheck, {1992, 6, 1}, "RENT", -500),
                                       MakeCheck(0, ctDeposit, {1992, 6, 2}, "SALARY", 900),
                                       MakeCheck(1002, ctWriteCheck, {1992, 6, 3}, "PHONE", -50)}))
      b.checks.Append(r);
    ASSERT_EQ(b.cards.Init(CardFileName(), true), 0);
    b.cards.Append(MakeCard("VISA", "FIRST BANK", 1000));
    b.cards.Append(MakeCard("SHOP", "STORE", 0));
    ASSERT_EQ(b.trans.Init(CardTransFileName(), true), 0);
    b.trans.Write(0, MakeCardTrans(0, ttPurchase, {1992, 6, 1}, "BOOKS", -30, 970));
    b.trans.Write(1, MakeCardTrans(0, ttPurchase, {1992, 6, 4}, "SHOES", -60, 910));
    b.trans.Write(2, MakeCardTrans(1, ttPurchase, {1992, 6, 5}, "LAMP", 25, 25));
    b.checks.Done();
    b.cards.Done();
    b.trans.Done();
    ASSERT_EQ(sys::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    sys::CloseHistory();
    DataDir = savedDataDir_;
  }

  Files Snapshot() const {
    Files files;
    for (const char* name : {"HOUSE.CKB", "CREDIT.CRD", "CARDTRAN.CRD"})
      files[name] = dir_.ReadBytes(name);
    return files;
  }

  void Run(const StepCase& c) {
    Books b;
    ASSERT_EQ(b.checks.Init(dir_.File("HOUSE.CKB"), false), 0);
    ASSERT_EQ(b.cards.Init(CardFileName(), false), 0);
    if (c.transOpen) {
      ASSERT_EQ(b.trans.Init(CardTransFileName(), false), 0);
    }
    c.op(b);
    if (c.transOpen) b.trans.Done();
    b.checks.Done();
    b.cards.Done();
  }

  ScratchDir dir_;
  std::string savedDataDir_;
};

TEST_P(UndoSteps, UndoRedoAcrossARestartAndRefusedOverAnOutsideChange) {
  const StepCase& c = GetParam();
  const Files before = Snapshot();
  Run(c);
  if (HasFatalFailure()) return;
  const Files after = Snapshot();
  ASSERT_NE(before, after);
  ASSERT_EQ(sys::UndoSteps().size(), 1u);

  ASSERT_TRUE(sys::UndoStep().written);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_TRUE(sys::RedoStep().written);
  EXPECT_EQ(Snapshot(), after);

  sys::CloseHistory();
  ASSERT_EQ(sys::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_TRUE(sys::UndoStep().written);
  EXPECT_EQ(Snapshot(), before);
  sys::CloseHistory();
  ASSERT_EQ(sys::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_TRUE(sys::RedoStep().written);
  EXPECT_EQ(Snapshot(), after);

  // Another program changes the last byte of each file the step changed.
  for (const auto& [name, bytes] : after) {
    if (before.at(name) == bytes) continue;
    std::vector<uint8_t> changed = bytes;
    changed.back() ^= 0x40;
    dir_.WriteBytes(name, changed);
    const Files outside = Snapshot();
    const sys::HistoryOutcome out = sys::UndoStep();
    EXPECT_FALSE(out.written);
    EXPECT_NE(out.refusal.find(name), std::string::npos) << out.refusal;
    EXPECT_EQ(Snapshot(), outside);
    dir_.WriteBytes(name, bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UndoSteps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
