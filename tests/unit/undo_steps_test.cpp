// Each kind of operation, as the screens and the command line write it, leaves one step:
// undone, the files are byte for byte as before; redone, as after; the same after a
// restart; and refused, with nothing written, once a file was changed outside.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "store/history.h"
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
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    store::CloseHistory();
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
  ASSERT_EQ(store::UndoSteps().size(), 1u);

  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(Snapshot(), after);

  store::CloseHistory();
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(Snapshot(), before);
  store::CloseHistory();
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(Snapshot(), after);

  // Another program changes the last byte of each file the step changed.
  for (const auto& [name, bytes] : after) {
    if (before.at(name) == bytes) continue;
    std::vector<uint8_t> changed = bytes;
    changed.back() ^= 0x40;
    dir_.WriteBytes(name, changed);
    const Files outside = Snapshot();
    const store::HistoryOutcome out = store::UndoStep();
    EXPECT_FALSE(out.written);
    EXPECT_NE(out.refusal.find(name), std::string::npos) << out.refusal;
    EXPECT_EQ(Snapshot(), outside);
    dir_.WriteBytes(name, bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UndoSteps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& testCase) {
                           std::string name = testCase.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// A Delete or an Insert that shifts every later record keeps the move, not the records
// moved: the history grows by about what really changes, and the step still gives back
// every byte and refuses over a change anywhere it moved bytes.
struct ShiftCase {
  const char* name;
  const char* file;  // the register the operation shifts
  std::function<void(Books&)> op;
  std::size_t maxGrowth;  // bytes the step may add to the history
  int32_t touched;        // a record whose bytes the move carried, after the operation (-1:
                          // none moved)
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr int32_t kShiftRecords = 2000;
// The running balance of every later record changes with a Delete of a record with an
// amount: those bytes are new, 12 of them a record.
constexpr std::size_t kBalances = 20 * kShiftRecords;

const ShiftCase kShiftCases[] = {
    {"delete first check", "HOUSE.CKB", [](Books& b) { b.checks.Delete(0); }, kBalances, 100},
    {"delete middle check", "HOUSE.CKB", [](Books& b) { b.checks.Delete(kShiftRecords / 2); },
     kBalances / 2, kShiftRecords - 10},
    {"delete last check", "HOUSE.CKB", [](Books& b) { b.checks.Delete(kShiftRecords - 1); }, 400,
     -1},
    // Every other check has no amount: deleting one leaves the later balances as they were.
    {"delete check without amount", "HOUSE.CKB", [](Books& b) { b.checks.Delete(1); }, 400, 500},
    {"delete first card transaction", "CARDTRAN.CRD", [](Books& b) { b.trans.Delete(0); },
     kBalances, 1500},
    {"add card transaction in card order", "CARDTRAN.CRD",
     [](Books& b) {
       BookCardTransaction(b.trans, b.cards, 0,
                           MakeCardTrans(0, ttPurchase, {1992, 6, 2}, "GAS", 20));
     },
     kBalances / 2, kShiftRecords - 1},
};

class ShiftingSteps : public ::testing::TestWithParam<ShiftCase> {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    // Written straight: the registers are the fixture, not an operation.
    std::vector<TCheckRec> checks;
    for (int32_t k = 0; k < kShiftRecords; ++k)
      checks.push_back(MakeCheck(static_cast<int16_t>(1000 + k), ctWriteCheck, {1992, 6, 1},
                                 "PAYEE " + std::to_string(k), k % 2 == 0 ? -(k % 97) - 1 : 0));
    std::vector<uint8_t> bytes;
    for (const TCheckRec& r : tw_test::WithRunningBalances(checks)) {
      bytes.resize(bytes.size() + TCheckRec::kSize);
      r.Encode(bytes.data() + bytes.size() - TCheckRec::kSize);
    }
    dir_.WriteBytes("HOUSE.CKB", bytes);
    bytes.clear();
    for (const TCardRec& r : {MakeCard("VISA", "FIRST BANK", 0), MakeCard("SHOP", "STORE", 0)}) {
      bytes.resize(bytes.size() + TCardRec::kSize);
      r.Encode(bytes.data() + bytes.size() - TCardRec::kSize);
    }
    dir_.WriteBytes("CREDIT.CRD", bytes);
    bytes.clear();
    // Half of the transactions on each card, in card order.
    double balance = 0;
    for (int32_t k = 0; k < kShiftRecords; ++k) {
      const int16_t card = k < kShiftRecords / 2 ? 0 : 1;
      if (k == kShiftRecords / 2) balance = 0;
      balance += 5 + k % 13;
      bytes.resize(bytes.size() + TCardTransRec::kSize);
      MakeCardTrans(card, ttPurchase, {1992, 6, 1}, "SHOP " + std::to_string(k), 5 + k % 13,
                    balance)
          .Encode(bytes.data() + bytes.size() - TCardTransRec::kSize);
    }
    dir_.WriteBytes("CARDTRAN.CRD", bytes);
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    store::CloseHistory();
    DataDir = savedDataDir_;
  }
  std::vector<uint8_t> Bytes(const ShiftCase& c) const { return dir_.ReadBytes(c.file); }
  std::uintmax_t HistorySize() const {
    return std::filesystem::file_size(dir_.File(store::kHistoryName));
  }

  ScratchDir dir_;
  std::string savedDataDir_;
};

TEST_P(ShiftingSteps, KeepTheMoveGiveBackEveryByteAndRefuseOverAChangeInIt) {
  const ShiftCase& c = GetParam();
  const std::vector<uint8_t> before = Bytes(c);
  const std::uintmax_t empty = HistorySize();
  {
    Books b;
    ASSERT_EQ(b.checks.Init(dir_.File("HOUSE.CKB"), false), 0);
    ASSERT_EQ(b.cards.Init(CardFileName(), false), 0);
    ASSERT_EQ(b.trans.Init(CardTransFileName(), false), 0);
    c.op(b);
    b.trans.Done();
    b.checks.Done();
    b.cards.Done();
  }
  const std::vector<uint8_t> after = Bytes(c);
  ASSERT_NE(before, after);
  ASSERT_GT(before.size(), 64u * 1024);  // checked where the step changed it, not whole
  EXPECT_LE(HistorySize() - empty, c.maxGrowth);

  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(Bytes(c), before);
  store::CloseHistory();
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(Bytes(c), after);

  // A byte of a record the move carried, changed outside: Undo refuses and writes nothing;
  // so does Redo over a change where the move takes its bytes from.
  const std::size_t size = c.file[0] == 'H' ? TCheckRec::kSize : TCardTransRec::kSize;
  if (c.touched < 0) return;
  for (const bool undo : {true, false}) {
    std::vector<uint8_t> changed = undo ? after : before;
    if (!undo) {
      ASSERT_TRUE(store::UndoStep().written);
    }
    const std::size_t at = size * static_cast<std::size_t>(c.touched) + 3;
    ASSERT_LT(at, changed.size());
    changed[at] ^= 0x20;
    dir_.WriteBytes(c.file, changed);
    const store::HistoryOutcome out = undo ? store::UndoStep() : store::RedoStep();
    EXPECT_FALSE(out.written);
    EXPECT_NE(out.refusal.find(c.file), std::string::npos) << out.refusal;
    EXPECT_EQ(Bytes(c), changed);
    dir_.WriteBytes(c.file, undo ? after : before);
  }
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(Bytes(c), after);
}

INSTANTIATE_TEST_SUITE_P(DeleteAndInsert, ShiftingSteps, ::testing::ValuesIn(kShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& testCase) {
                           std::string name = testCase.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
