// Books that never tear: a crash, a kill or a full disk at any instant of an operation
// leaves every file either exactly as before or exactly as after, and so do Undo, Redo and
// the history's rotation and compaction. What else guards the books is in
// book_guards_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cards/card_maintenance.h"
#include "cardtrans/card_trans_entry.h"
#include "checkbook/balancing_rules.h"
#include "checkbook/check_entry_rules.h"
#include "cli/import_plan.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "tests/support/crash_points.h"
#include "tests/support/fault_env.h"
#include "tests/support/no_sync_env.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/torn_records.h"

namespace {

using tw_test::CrashPoints;
using tw_test::FaultEnv;
using tw_test::NoSyncEnv;
using ByteVec = std::vector<uint8_t>;
using tw_test::Check;
using tw_test::Put;
using tw_test::R;
using tw_test::Trans;
using Files = std::map<std::string, ByteVec>;

// How a loop cuts its calls, for its report.
std::string ModeName(FaultEnv::Mode mode) {
  switch (mode) {
    case FaultEnv::kCrash:
      return "crash";
    case FaultEnv::kFail:
      return "disk full";
    case FaultEnv::kPowerLoss:
      return "power loss";
    case FaultEnv::kPowerLossInPart:
      return "power loss in part";
  }
  return "cut";
}

bool IsJournal(const std::string& name) {
  return name.rfind(".tallywick-", 0) == 0;
}

// The open files of one run of the program.
struct Books {
  TCheckFile check;
  TCardFile cards;
  TCardTransFile trans;
  void Open() {
    ASSERT_EQ(check.Init(DataDir + "/A.CKB", false), 0);
    ASSERT_EQ(cards.Init(CardFileName(), false), 0);
    ASSERT_EQ(trans.Init(CardTransFileName(), false), 0);
  }
  void Close() {
    check.Done();
    cards.Done();
    trans.Done();
  }
};

struct Operation {
  const char* name;
  std::function<void(Books&)> run;
};

void PrintTo(const Operation& op, std::ostream* os) {
  *os << op.name;
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"add check",
       [](Books& b) {
         TCheckRec c = Check(-20, "new");
         c.Balance = LastBalance(b.check) + c.Amount;
         b.check.Append(c);
       }},
      {"edit check",
       [](Books& b) {
         TCheckRec c;
         b.check.Read(3, c);
         c.Amount = R(-99.5);
         StoreEditedCheck(b.check, 3, c);
       }},
      {"toggle paid",
       [](Books& b) {
         const int32_t at = b.check.Count() * 7 / 10;
         TCheckRec c;
         b.check.Read(at, c);
         c.Paid = c.Paid ? 0 : 1;
         b.check.Write(at, c);
       }},
      {"delete check", [](Books& b) { b.check.Delete(2); }},
      {"balancing adjustment",
       [](Books& b) {
         AppendAdjustment(b.check, R(12.25), TDate{1992, 6, 30});
       }},
      {"ATM withdrawal with its fee",
       [](Books& b) {
         TCheckRec atm = Check(-40, "Cash");
         atm.TransType = 3;
         atm.Balance = LastBalance(b.check) + atm.Amount;
         const TCheckRec fee = BuildAtmFee(atm, R(1.5));
         StoreNewCheck(b.check, atm, &fee, nullptr);
       }},
      {"card payment by check",
       [](Books& b) {
         TCheckRec check = Check(-150, "pay");
         check.TransType = 2;
         check.Balance = LastBalance(b.check) + check.Amount;
         const TCardPaymentFiles payment{b.cards, b.trans, 1};
         StoreNewCheck(b.check, check, nullptr, &payment);
       }},
      {"add card transaction",
       [](Books& b) { BookCardTransaction(b.trans, b.cards, 0, Trans(0, 30)); }},
      {"edit card transaction",
       [](Books& b) {
         TCardTransRec t;
         b.trans.Read(5, t);
         t.Amount = R(-7.75);
         StoreEditedTransaction(b.trans, 5, t);
       }},
      {"delete card transaction", [](Books& b) { b.trans.Delete(1); }},
      {"add card", [](Books& b) { b.cards.Append(CardFromTexts("Store", "250", "Mall")); }},
      {"switch a card's limit",
       [](Books& b) {
         TCardTransFile t;
         UpdateCard(b.cards, t, 0, CardFromTexts("Gold", "", "First"));
       }},
      {"delete card",
       [](Books& b) {
         TCardTransFile t;
         RemoveCard(b.cards, t, 1);
       }},
      {"import",
       [](Books& b) {
         cli::ImportPlan plan;
         plan.MarkPaid = {1, 4};
         TCheckRec c = Check(310.5, "PAYROLL");
         c.Paid = 1;
         c.Balance = LastBalance(b.check) + c.Amount;
         plan.Appends = {c};
         cli::ApplyImport(b.check, plan);
       }},
  };
  return ops;
}

class TornBooks : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    // Over a thousand records each: operations span several pages and write in blocks.
    Fixture(1000, 1200);
  }
  void Fixture(int checkCount, int transCount) {
    ASSERT_FALSE(dir_.Path().empty());
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    ByteVec checks;
    Real48 balance;
    for (int i = 0; i < checkCount; ++i) {
      TCheckRec c = Check(i % 7 == 0 ? 500.0 : -(i % 50) - 0.25, "rec");
      balance += c.Amount;
      c.Balance = balance;
      c.Paid = i % 3 == 0 ? 1 : 0;
      Put(checks, c);
    }
    ByteVec cards;
    Put(cards, CardFromTexts("Gold", "1000", "First"));
    Put(cards, CardFromTexts("Store", "", "Mall"));
    Put(cards, CardFromTexts("Blue", "500", "Second"));
    ByteVec trans;
    for (int i = 0; i < transCount; ++i)
      Put(trans, Trans(static_cast<int16_t>(i * 3 / transCount), -(i % 40) - 1.0));
    for (int i = 0; i < 20; ++i) Put(trans, Trans(DeletedCard, 5));
    fixture_ = {{"A.CKB", checks}, {"CREDIT.CRD", cards}, {"CARDTRAN.CRD", trans}};
  }
  void TearDown() override {
    sys::SetEnv(nullptr);
    DataDir = savedDataDir_;
  }

  void Lay() const {
    for (const auto& [name, bytes] : fixture_) dir_.WriteBytes(name, bytes);
  }
  // Every file of the folder, journals apart; `journals` counts those.
  Files Snapshot(int* journals = nullptr) const { return SnapshotOf(dir_.Path(), journals); }
  static Files SnapshotOf(const std::string& folder, int* journals = nullptr) {
    Files files;
    int found = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (IsJournal(name)) {
        ++found;
        continue;
      }
      std::ifstream in(e.path(), std::ios::binary);
      files[name] = ByteVec(std::istreambuf_iterator<char>(in), {});
    }
    if (journals != nullptr) *journals = found;
    return files;
  }
  // Runs the operation with `env` installed; the files are closed with it still in place,
  // as a process that dies leaves them. With `afterAnother` an earlier operation of the
  // same session runs first, with the disk working: its journal, larger than most, is the
  // one the operation's journal is written over.
  void RunWith(sys::Env* env, bool afterAnother = false) {
    Books books;
    books.Open();
    if (afterAnother) Earlier(books);
    sys::SetEnv(env);
    GetParam().run(books);
    books.Close();
    sys::SetEnv(nullptr);
  }
  static void Earlier(Books& books) { books.check.Delete(0); }
  // What the next start sees: an open rolls back what a dead copy left.
  Files Reopened() {
    Books books;
    books.Open();
    books.Close();
    int journals = 0;
    Files files = Snapshot(&journals);
    EXPECT_EQ(journals, 0) << "a journal outlived the recovery";
    return files;
  }

  ScratchDir dir_;
  std::string savedDataDir_;
  Files fixture_;
};

TEST_P(TornBooks, CrashAtEveryWriteSyncRenameAndDeleteLeavesBeforeOrAfter) {
  Lay();
  const Files before = Snapshot();
  FaultEnv counting(FaultEnv::kCrash, INT_MAX);
  RunWith(&counting);
  const Files after = Snapshot();
  ASSERT_NE(before, after) << "the operation changes the books";
  ASSERT_GT(counting.calls, 4);

  int sawBefore = 0;
  int sawAfter = 0;
  for (const int at : CrashPoints(counting.calls, "crash")) {
    Lay();
    FaultEnv crash(FaultEnv::kCrash, at);
    RunWith(&crash);
    const Files found = Reopened();
    if (found == before) {
      ++sawBefore;
    } else if (found == after) {
      ++sawAfter;
    } else {
      ADD_FAILURE() << GetParam().name << ": torn by a crash at call " << at << " of "
                    << counting.calls;
    }
  }
  EXPECT_GT(sawBefore, 0);
  EXPECT_GT(sawAfter, 0) << "a crash after the journal is gone keeps the operation";
}

// A power loss takes what was written but not synced: the journal must be on disk before
// a data file changes, and the data before the journal is marked done.
TEST_P(TornBooks, PowerLossAtEveryCallLeavesBeforeOrAfter) {
  Lay();
  const Files before = Snapshot();
  int calls = 0;
  {
    // Its copies of the descriptors hold the files' locks until it goes.
    FaultEnv counting(FaultEnv::kPowerLoss, INT_MAX);
    RunWith(&counting);
    calls = counting.calls;
  }
  const Files after = Snapshot();
  ASSERT_NE(before, after);
  for (const FaultEnv::Mode mode : {FaultEnv::kPowerLoss, FaultEnv::kPowerLossInPart}) {
    for (const int at : CrashPoints(calls, ModeName(mode), mode)) {
      Lay();
      {
        FaultEnv crash(mode, at);
        RunWith(&crash);
      }
      const Files found = Reopened();
      EXPECT_TRUE(found == before || found == after)
          << GetParam().name << ": torn by a power loss "
          << (mode == FaultEnv::kPowerLoss ? "" : "in part ") << "at call " << at << " of "
          << calls;
    }
  }
}

TEST_P(TornBooks, CrashAfterAnEarlierOperationOfTheSessionLeavesBeforeOrAfter) {
  Lay();
  {
    Books books;
    books.Open();
    Earlier(books);
    books.Close();
  }
  const Files before = Snapshot();
  Lay();
  FaultEnv counting(FaultEnv::kCrash, INT_MAX);
  RunWith(&counting, true);
  const Files after = Snapshot();
  ASSERT_NE(before, after);
  for (const int at : CrashPoints(counting.calls, "crash after an earlier operation")) {
    Lay();
    FaultEnv crash(FaultEnv::kCrash, at);
    RunWith(&crash, true);
    const Files found = Reopened();
    EXPECT_TRUE(found == before || found == after)
        << GetParam().name << ": torn by a crash at call " << at << " of " << counting.calls;
  }
}

// Journals name the files of their folder by bare name: a folder copied or moved after a
// crash is put back where it now lies, and the copy's journal never touches the original.
TEST_P(TornBooks, AFolderCopiedOrMovedAfterACrashRecoversInPlace) {
  Lay();
  const Files before = Snapshot();
  FaultEnv counting(FaultEnv::kCrash, INT_MAX);
  RunWith(&counting);
  // The latest crash that leaves the books changed, with a journal not yet marked done.
  const auto unmarkedJournal = [this] {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
      const std::string name = e.path().filename().string();
      if (IsJournal(name) && !dir_.ReadBytes(name).empty() && dir_.ReadBytes(name)[0] == 'T')
        return true;
    }
    return false;
  };
  int at = counting.calls;
  for (; at > 0; --at) {
    Lay();
    FaultEnv crash(FaultEnv::kCrash, at);
    RunWith(&crash);
    if (Snapshot() != before && unmarkedJournal()) break;
  }
  ASSERT_GT(at, 0) << "no crash leaves a journal to undo";
  int journals = 0;
  const Files torn = Snapshot(&journals);

  ScratchDir elsewhere;
  const std::string copy = elsewhere.Path() + "/BOOKS2";
  ASSERT_EQ(std::system(("cp -a '" + dir_.Path() + "' '" + copy + "'").c_str()), 0);
  DataDir = copy;
  Books books;
  books.Open();
  books.Close();
  int left = 0;
  EXPECT_TRUE(SnapshotOf(copy, &left) == before) << "the copy is put back";
  EXPECT_EQ(left, 0);
  int original = 0;
  EXPECT_TRUE(Snapshot(&original) == torn) << "the copy's journal wrote the original folder";
  EXPECT_EQ(original, journals);

  const std::string moved = elsewhere.Path() + "/MOVED";
  ASSERT_EQ(::rename(dir_.Path().c_str(), moved.c_str()), 0);
  DataDir = moved;
  Books again;
  again.Open();
  again.Close();
  EXPECT_TRUE(SnapshotOf(moved, &left) == before) << "the moved folder is put back";
  EXPECT_EQ(left, 0);
  ASSERT_EQ(::rename(moved.c_str(), dir_.Path().c_str()), 0);
}

TEST_P(TornBooks, DiskFullAtEveryStepEndsInError101WithTheBooksAsBefore) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Lay();
  const Files before = Snapshot();
  FaultEnv counting(FaultEnv::kFail, INT_MAX);
  RunWith(&counting);
  for (const int at : CrashPoints(counting.calls, "disk full")) {
    Lay();
    EXPECT_EXIT(
        {
          FaultEnv full(FaultEnv::kFail, at);
          RunWith(&full);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(101), "Runtime error 101")
        << GetParam().name << ", failure at call " << at;
    EXPECT_TRUE(Reopened() == before) << GetParam().name << ", failure at call " << at;
  }
}

// ---- Undo and Redo of each operation ----

// The data files of a snapshot, without the undo history.
// The books alone: the history's files apart.
Files DataFiles(Files files) {
  std::erase_if(files,
                [](const auto& file) { return file.first.rfind(store::kHistoryName, 0) == 0; });
  return files;
}

// Every call of an Undo and of a Redo is cut in turn, for every operation. The registers are
// small: an Undo writes back each changed stretch of a rebalanced register on its own, so
// every record it touches is a call to cut, and what is tested is how those calls end, not
// how many there are.
class TornUndo : public TornBooks {
 protected:
  void SetUp() override {
    Fixture(24, 30);
    sys::SetEnv(&noSync_);
  }
  void TearDown() override {
    store::CloseHistory();
    TornBooks::TearDown();
  }
  // The folder exactly as `files` (the history among them) has it.
  void Restore(const Files& files) const {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) dir_.WriteBytes(name, bytes);
    ::chmod(dir_.File(store::kHistoryName).c_str(), 0600);
  }
  // The folder an Undo (Redo) starts from: after the operation (after its Undo).
  const Files& Start(bool undo) const { return undo ? done_ : undone_; }
  // Undo (or Redo) with `env` installed; the history is let go as a process that dies
  // leaves it.
  void MoveWith(bool undo, sys::Env* env) {
    Restore(Start(undo));
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
    sys::SetEnv(env);
    undo ? store::UndoStep() : store::RedoStep();
    sys::SetEnv(&noSync_);
    store::CloseHistory();
  }
  // The calls an uncut Undo (Redo) makes.
  int Calls(bool undo) {
    FaultEnv counting(FaultEnv::kCrash, INT_MAX);
    MoveWith(undo, &counting);
    EXPECT_GT(counting.calls, 2);
    return counting.calls;
  }
  // The next start finds the files before or after the Undo (Redo), and the history
  // agreeing with them: the step is on the side the files say, and can be taken back.
  void ExpectAgreeing(bool undo, const std::string& where) {
    const Files from = DataFiles(Start(undo));
    const Files to = undo ? before_ : DataFiles(done_);
    const Files found = DataFiles(Reopened());
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
    const bool moved = found == to;
    EXPECT_TRUE(moved || found == from) << where << ": files torn";
    const bool undone = undo == moved;  // the step stands undone
    EXPECT_EQ(store::UndoSteps().size(), undone ? 0u : 1u) << where;
    EXPECT_EQ(store::RedoSteps().size(), undone ? 1u : 0u) << where;
    EXPECT_TRUE(undone ? store::RedoStep().written : store::UndoStep().written) << where;
    EXPECT_EQ(DataFiles(Snapshot()), undone ? DataFiles(done_) : before_) << where;
    store::CloseHistory();
  }
  // Which loop it is, for its report.
  static std::string Cuts(bool undo, FaultEnv::Mode mode) {
    return std::string(undo ? "undo, " : "redo, ") + ModeName(mode);
  }
  static std::string Where(const char* cut, bool undo, int at, int calls) {
    return std::string(GetParam().name) + (undo ? ", undo" : ", redo") + cut + " at call " +
           std::to_string(at) + " of " + std::to_string(calls);
  }
  // The books before and after the operation; the folder after it and after its Undo.
  void Prepare() {
    Lay();
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
    before_ = DataFiles(Snapshot());
    RunWith(&noSync_);
    sys::SetEnv(&noSync_);
    done_ = Snapshot();
    ASSERT_NE(before_, DataFiles(done_));
    ASSERT_TRUE(store::UndoStep().written);
    undone_ = Snapshot();
    ASSERT_EQ(DataFiles(undone_), before_);
    store::CloseHistory();
  }
  // Each call of the Undo, then of the Redo, cut in each of `modes`.
  void CutEveryCall(std::initializer_list<FaultEnv::Mode> modes, const char* cut) {
    Prepare();
    if (HasFatalFailure()) return;
    for (const bool undo : {true, false}) {
      const int calls = Calls(undo);
      for (const FaultEnv::Mode mode : modes) {
        for (const int at : CrashPoints(calls, Cuts(undo, mode), mode)) {
          {
            // Its copies of the descriptors hold the files' locks until it goes.
            FaultEnv fault(mode, at);
            MoveWith(undo, &fault);
          }
          ExpectAgreeing(undo, Where(cut, undo, at, calls));
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  NoSyncEnv noSync_;
  Files before_, done_, undone_;
};

// The operation itself, recorded, cut at each of its calls by a kill or a power loss: where
// the next start finds its change, its step is there and takes it back; where it finds the
// books as before, no step claims otherwise (one left over files put back stands undone).
TEST_P(TornUndo, AnOperationCutAtAnyCallKeepsItsStepWhereverItsChangeStands) {
  const auto recordWith = [this](sys::Env* env) {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      std::filesystem::remove(e.path());
    Lay();
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
    RunWith(env);
    sys::SetEnv(&noSync_);
    store::CloseHistory();
  };
  int calls = 0;
  {
    FaultEnv counting(FaultEnv::kCrash, INT_MAX);
    recordWith(&counting);
    calls = counting.calls;
  }
  const Files after = DataFiles(Snapshot());
  ASSERT_NE(after, fixture_);
  for (const FaultEnv::Mode mode :
       {FaultEnv::kCrash, FaultEnv::kPowerLoss, FaultEnv::kPowerLossInPart}) {
    for (const int at : CrashPoints(calls, ModeName(mode), mode)) {
      {
        FaultEnv fault(mode, at);
        recordWith(&fault);
      }
      const std::string where = std::string(GetParam().name) + ", cut (mode " +
                                std::to_string(mode) + ") at call " + std::to_string(at) + " of " +
                                std::to_string(calls);
      const Files found = DataFiles(Reopened());
      ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
      if (found == after) {
        ASSERT_EQ(store::UndoSteps().size(), 1u) << where << ": the change stands without its step";
        EXPECT_TRUE(store::UndoStep().written) << where;
        EXPECT_EQ(DataFiles(Snapshot()), fixture_) << where;
      } else {
        ASSERT_EQ(found, fixture_) << where << ": files torn";
        EXPECT_TRUE(store::UndoSteps().empty()) << where;
        if (!store::RedoSteps().empty()) {
          EXPECT_TRUE(store::RedoStep().written) << where;
          EXPECT_EQ(DataFiles(Snapshot()), after) << where;
        }
      }
      store::CloseHistory();
    }
  }
}

TEST_P(TornUndo, UndoAndRedoCutByACrashAtAnyCallLeaveTheFilesAndTheHistoryAgreeing) {
  CutEveryCall({FaultEnv::kCrash}, " cut by a crash");
}

// What an Undo wrote but did not sync is lost with the power: the step's mark in the
// history among it.
TEST_P(TornUndo, UndoAndRedoCutByAPowerLossAtAnyCallLeaveTheFilesAndTheHistoryAgreeing) {
  CutEveryCall({FaultEnv::kPowerLoss, FaultEnv::kPowerLossInPart}, " cut by a power loss");
}

TEST_P(TornUndo, UndoAndRedoOnAFullDiskEndInError101OrSucceedWithTheHistoryAgreeing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Prepare();
  if (HasFatalFailure()) return;
  const auto endsWell = [](int status) {
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 101);
  };
  for (const bool undo : {true, false}) {
    const int calls = Calls(undo);
    for (const int at : CrashPoints(calls, Cuts(undo, FaultEnv::kFail))) {
      EXPECT_EXIT(
          {
            FaultEnv full(FaultEnv::kFail, at);
            MoveWith(undo, &full);
            std::_Exit(0);
          },
          endsWell, "")
          << Where(" failing", undo, at, calls);
      ExpectAgreeing(undo, Where(" failing", undo, at, calls));
      if (HasFatalFailure()) return;
    }
  }
}

// The step that fills the history moves it to the older file and begins a new one: a kill or
// a power loss at any call of the operation that leaves it loses no step of those before,
// nor its own where its change stands, and repeats none; the books go back step by step to
// where they began.
class TornRotation : public TornBooks {
 protected:
  void SetUp() override {
    Fixture(24, 30);
    Lay();
    sys::SetEnv(&noSync_);
  }
  void TearDown() override {
    store::CloseHistory();
    TornBooks::TearDown();
  }
  static void TogglePaid(int k) {
    TCheckFile check;
    ASSERT_EQ(check.Init(DataDir + "/A.CKB", false), 0);
    TCheckRec r;
    check.Read(k % check.Count(), r);
    r.Paid = r.Paid == 0 ? 1 : 0;
    check.Write(k % check.Count(), r);
    check.Done();
  }
  // The step that fills the history, from `start`, with `env` installed.
  void LastStep(const Files& start, sys::Env* env) {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : start) dir_.WriteBytes(name, bytes);
    ::chmod(dir_.File(store::kHistoryName).c_str(), 0600);
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
    sys::SetEnv(env);
    TogglePaid(static_cast<int>(store::kKeptSteps) - 1);
    sys::SetEnv(&noSync_);
    store::CloseHistory();
  }
  NoSyncEnv noSync_;
};

TEST_F(TornRotation, AKillAtAnyCallLosesNoEarlierStepAndRepeatsNone) {
  const Files initial = DataFiles(Snapshot());
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  for (int k = 0; k + 1 < static_cast<int>(store::kKeptSteps); ++k) TogglePaid(k);
  store::CloseHistory();
  const Files start = Snapshot();
  FaultEnv counting(FaultEnv::kCrash, INT_MAX);
  LastStep(start, &counting);
  ASSERT_TRUE(dir_.Exists(store::kOlderHistoryName)) << "the uncut step did not move the history";
  const Files after = DataFiles(Snapshot());
  for (const FaultEnv::Mode mode :
       {FaultEnv::kCrash, FaultEnv::kPowerLoss, FaultEnv::kPowerLossInPart}) {
    for (const int at : CrashPoints(counting.calls, ModeName(mode), mode)) {
      {
        FaultEnv fault(mode, at);
        LastStep(start, &fault);
      }
      const std::string where = "cut (mode " + std::to_string(mode) + ") at call " +
                                std::to_string(at) + " of " + std::to_string(counting.calls);
      const Files found = DataFiles(Reopened());
      ASSERT_TRUE(found == after || found == DataFiles(start)) << where;
      ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
      const std::size_t steps = store::UndoSteps().size();
      // The change that stands has its step; one put back has none (or one undone).
      ASSERT_EQ(steps, found == after ? store::kKeptSteps : store::kKeptSteps - 1) << where;
      for (std::size_t s = 0; s < steps; ++s) ASSERT_TRUE(store::UndoStep().written) << where;
      EXPECT_EQ(DataFiles(Snapshot()), initial) << where;
      store::CloseHistory();
    }
  }
}

// Where the file system has no hard links the history is written again instead, holding the
// kept steps only, once it holds so many records: the operation whose step does that, cut at
// any call, loses no step it keeps, nor its own where its change stands, and repeats none.
class NoLinks : public NoSyncEnv {
 public:
  int Link(const char*, const char*) override {
    errno = EPERM;
    return -1;
  }
};
class NoLinksFaultEnv : public FaultEnv {
 public:
  using FaultEnv::FaultEnv;
  int Link(const char*, const char*) override {
    errno = EPERM;
    return -1;
  }
};

TEST_F(TornRotation, AKillOrPowerLossAtAnyCallOfTheCompactionLosesNoKeptStep) {
  NoLinks noLinks;
  sys::SetEnv(&noLinks);
  // The books after each number of steps the history can be undone to.
  std::map<std::size_t, Files> states{{0, DataFiles(Snapshot())}};
  constexpr std::size_t kBefore =
      219;  // the next step's record is the 220th: the history is written again
  constexpr std::size_t kDropped = kBefore + 1 - store::kKeptSteps;
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  for (std::size_t k = 0; k < kBefore; ++k) {
    TogglePaid(static_cast<int>(k));
    if (k + 1 == kDropped) states[kDropped] = DataFiles(Snapshot());
  }
  store::CloseHistory();
  const Files start = Snapshot();
  int calls = 0;
  {
    NoLinksFaultEnv counting(FaultEnv::kCrash, INT_MAX);
    LastStep(start, &counting);
    calls = counting.calls;
  }
  sys::SetEnv(&noLinks);
  ASSERT_LT(dir_.ReadBytes(store::kHistoryName).size(), start.at(store::kHistoryName).size())
      << "the uncut step did not write the history again";
  const Files after = DataFiles(Snapshot());
  for (const FaultEnv::Mode mode :
       {FaultEnv::kCrash, FaultEnv::kPowerLoss, FaultEnv::kPowerLossInPart}) {
    for (const int at : CrashPoints(calls, ModeName(mode), mode)) {
      {
        NoLinksFaultEnv fault(mode, at);
        LastStep(start, &fault);
      }
      sys::SetEnv(&noLinks);
      const std::string where = "cut (mode " + std::to_string(mode) + ") at call " +
                                std::to_string(at) + " of " + std::to_string(calls);
      const Files found = DataFiles(Reopened());
      ASSERT_TRUE(found == after || found == DataFiles(start)) << where;
      ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
      // The steps left lead back to one of the states the history can reach.
      const std::size_t done = found == after ? kBefore + 1 : kBefore;
      const std::size_t steps = store::UndoSteps().size();
      ASSERT_TRUE(steps == done || steps == done - kDropped) << where << ": " << steps << " steps";
      for (std::size_t s = 0; s < steps; ++s) ASSERT_TRUE(store::UndoStep().written) << where;
      EXPECT_EQ(DataFiles(Snapshot()), states.at(done - steps)) << where;
      store::CloseHistory();
    }
  }
}

std::string TestName(const ::testing::TestParamInfo<Operation>& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, TornUndo, ::testing::ValuesIn(Operations()), TestName);
INSTANTIATE_TEST_SUITE_P(Operations, TornBooks, ::testing::ValuesIn(Operations()), TestName);

}  // namespace
