// What guards the books besides an operation's all-or-nothing: one copy of the program
// writes a file at a time, a journal found at an open is rolled back or left to the copy
// that is alive, sums that cannot be stored refuse the whole operation, and an ending
// signal waits for the operation to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_maintenance.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "store/journal_recovery.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/little_endian.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/old_journal_seal.h"
#include "tests/unit/torn_records.h"

namespace {

using ByteVec = std::vector<uint8_t>;
using tw_test::Check;
using tw_test::Put;
using tw_test::R;
using tw_test::Trans;

// ---- One writer per file ----

class SingleWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a scratch directory there is nothing to test, and the paths built below would point
    // elsewhere.
    ASSERT_FALSE(dir_.Path().empty());
    ByteVec bytes;
    Put(bytes, Check(5, "one"));
    dir_.WriteBytes("A.CKB", bytes);
    // The result is dropped on purpose, so that an error code still pending from earlier work is
    // not taken for one of this test's.
    sys::FetchIOResult();
  }
  // Whether another copy of the program could take the file now.
  bool FreeForAnotherCopy(const std::string& name) const {
    // The probe opens the file a second time in this same process. That can stand for another copy
    // only because the lock belongs to the open file and not to the process.
    const int fd = ::open(dir_.File(name).c_str(), O_RDWR | O_CLOEXEC);
    // A file that cannot be opened counts as not free, so a missing file never passes for an
    // unlocked one.
    const bool free = fd >= 0 && sys::Os().LockFile(fd) == 0;
    // Closing also gives up the lock just taken, so asking leaves the file as it was.
    if (fd >= 0) ::close(fd);
    return free;
  }
  ScratchDir dir_;
};

TEST_F(SingleWriter, AFileHeldByAnotherCopyIsRefusedAndLeftAlone) {
  // This descriptor plays the other copy: it holds the lock until it is closed further down.
  const int other = ::open(dir_.File("A.CKB").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(sys::Os().LockFile(other), 0);
  const ByteVec bytes = dir_.ReadBytes("A.CKB");
  TCheckFile f;
  EXPECT_EQ(f.Init(dir_.File("A.CKB"), false), sys::kSharingViolation);
  // Creating has to take the lock before it empties the file; the other order would wipe the
  // records of the copy that holds it.
  EXPECT_EQ(f.Init(dir_.File("A.CKB"), true), sys::kSharingViolation);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), bytes) << "creating over a held file empties nothing";
  ::close(other);
  // The same object opens normally once the lock is gone, so a refused Init needs no Done before
  // the next try.
  EXPECT_EQ(f.Init(dir_.File("A.CKB"), false), 0);
  f.Done();
}

TEST_F(SingleWriter, WindowsOfOneCopyShareTheFileAndItsLock) {
  TCheckFile first;
  TCheckFile second;
  ASSERT_EQ(first.Init(dir_.File("A.CKB"), false), 0);
  ASSERT_EQ(second.Init(dir_.File("A.CKB"), false), 0);
  TCheckRec c = Check(7, "two");
  // The running balance after both records, 5 and 7.
  c.Balance = R(12);
  first.Append(c);
  // The second object was opened before the append and is not reopened, so its count must come
  // from the shared file and not from a number kept since Init.
  EXPECT_EQ(second.Count(), 2) << "each window sees the other's record";
  TCheckRec back;
  second.Read(1, back);
  EXPECT_EQ(back.Description.Str(), "two");

  first.Done();
  // The lock goes with the last user of the file, not the first to close: second still has it open
  // here.
  EXPECT_FALSE(FreeForAnotherCopy("A.CKB")) << "closing one window keeps the lock";
  TCardFile cards;
  ASSERT_EQ(cards.Init(dir_.File("C.CRD"), true), 0);
  for (int i = 0; i < 3; ++i) {
    // Reset is repeated so that a lock lost, or counted once too often, on any reopening shows up
    // here or in the check after Done.
    ASSERT_EQ(cards.Reset(), 0);
    EXPECT_FALSE(FreeForAnotherCopy("C.CRD")) << "reopening in place keeps the lock";
  }
  cards.Done();
  second.Done();
  EXPECT_TRUE(FreeForAnotherCopy("A.CKB"));
  EXPECT_TRUE(FreeForAnotherCopy("C.CRD"));
}

TEST_F(SingleWriter, WhatIsNotARegularFileIsRefusedAtOnce) {
  // Nothing ever writes to this pipe, so an open that waits for the other end would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(dir_.File("PIPE.CKB").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir_.File("DIR.CKB").c_str(), 0700), 0);
  TCheckFile f;
  EXPECT_EQ(f.Init(dir_.File("PIPE.CKB"), false), sys::kAccessDenied);
  EXPECT_EQ(f.Init(dir_.File("PIPE.CKB"), true), sys::kAccessDenied);
  EXPECT_EQ(f.Init(dir_.File("DIR.CKB"), false), sys::kAccessDenied);
  // None of the refused calls may leave the object half open; Done then finds no file to close.
  EXPECT_EQ(f.Done(), sys::kFileNotOpen);
}

// ---- Journals found at an open ----

class Recovery : public SingleWriter {
 protected:
  void SetUp() override {
    // The base goes first: it checks the scratch directory and writes the A.CKB that the journals
    // are about.
    SingleWriter::SetUp();
    // DataDir is a global shared by the tests of this program, so TearDown has to put the old
    // value back.
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
  }
  void TearDown() override { DataDir = savedDataDir_; }
  std::string savedDataDir_;
};

TEST_F(Recovery, AJournalCutShortIsRemovedWithoutTouchingTheData) {
  const ByteVec bytes = dir_.ReadBytes("A.CKB");
  // The header is whole but only two bytes follow it, so there is nothing complete to roll back.
  dir_.WriteBytes(".tallywick-1.journal", ByteVec{'T', 'W', 'J', 'R', 'N', 'L', '1', '\n', 1, 0});
  TCheckFile f;
  // Opening a data file is what triggers the recovery; no test step calls it here.
  ASSERT_EQ(f.Init(dir_.File("A.CKB"), false), 0);
  f.Done();
  EXPECT_FALSE(dir_.Exists(".tallywick-1.journal"));
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), bytes);
}

// A journal left by an older release, which wrote it whole under its final name.
TEST_F(Recovery, AJournalOfAnOlderReleaseIsStillRolledBack) {
  // The bytes to be restored. A.CKB holds a different record, Check(5), so the final comparison
  // can succeed only if the rollback really wrote.
  ByteVec old;
  Put(old, Check(9, "old"));
  ByteVec journal{'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
  // The numbers are little-endian with fixed widths, so the order and the byte counts below are
  // the format itself: the path's length comes before the path, and the old bytes' length right
  // before those bytes.
  const auto putInt = [&](uint64_t v, std::size_t bytes) { sys::AppendLE(journal, v, bytes); };
  const std::string path = dir_.File("A.CKB");
  putInt(1, 4);
  putInt(path.size(), 4);
  journal.insert(journal.end(), path.begin(), path.end());
  putInt(old.size(), 8);
  putInt(1, 4);
  putInt(0, 8);
  putInt(old.size(), 4);
  journal.insert(journal.end(), old.begin(), old.end());
  // The seal covers everything in the journal so far, so it must be computed and added last; a
  // field changed after it would no longer match.
  putInt(tw_test::OldJournalSeal(journal), 8);
  dir_.WriteBytes(".tallywick-1.journal", journal);

  TCheckFile f;
  ASSERT_EQ(f.Init(path, false), 0);
  f.Done();
  EXPECT_FALSE(dir_.Exists(".tallywick-1.journal"));
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), old);
}

TEST_F(Recovery, AJournalOfALiveCopyIsLeftAlone) {
  // Forty zero bytes make no valid journal, so only the lock can be what keeps the file from being
  // removed.
  dir_.WriteBytes(".tallywick-1.journal", ByteVec(40, 0));
  const int live = ::open(dir_.File(".tallywick-1.journal").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(sys::Os().LockFile(live), 0);
  TCheckFile f;
  ASSERT_EQ(f.Init(dir_.File("A.CKB"), false), 0);
  f.Done();
  EXPECT_TRUE(dir_.Exists(".tallywick-1.journal"));
  ::close(live);
  // With the descriptor closed the writer counts as gone, and the same file is now cleared away
  // without an error.
  EXPECT_EQ(store::RecoverJournals(dir_.Path()), 0);
  EXPECT_FALSE(dir_.Exists(".tallywick-1.journal"));
}

// ---- Sums out of range ----

TEST_F(Recovery, SumsThatCannotBeStoredRefuseTheWholeOperation) {
  ByteVec bytes;
  // Each amount fits a Real48, whose range ends near 1.7e38, but the first two add up to 2.6e38.
  for (const double a : {1e38, 1.6e38, 1.0}) {
    TCheckRec c = Check(a, "big");
    c.Balance = R(a);  // stale balances, as a file made elsewhere may hold
    Put(bytes, c);
  }
  dir_.WriteBytes("A.CKB", bytes);
  TCheckFile f;
  ASSERT_EQ(f.Init(dir_.File("A.CKB"), false), 0);
  EXPECT_FALSE(f.Rebalance(0));
  // Record 2 is the small last one. The two that remain still cannot be summed, so the record has
  // to stay.
  EXPECT_FALSE(f.Delete(2)) << "1e38 + 1.6e38 leaves the range";
  {
    // The append succeeds by itself, but the failed Rebalance refuses the whole operation. When op
    // ends the appended record is gone too, and the count is back at 3.
    store::Transaction op;
    f.Append(Check(1, "more"));
    EXPECT_FALSE(f.Rebalance(0));
  }
  EXPECT_EQ(f.Count(), 3);
  f.Done();
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), bytes) << "nothing of a refused operation is written";

  ByteVec cards;
  // A card's running values start at its limit, so 1e38 here and the single amount of 1.6e38
  // overflow together though neither does alone.
  Put(cards, CardFromTexts("Gold", "1E38", "First"));
  dir_.WriteBytes("CREDIT.CRD", cards);
  ByteVec trans;
  Put(trans, Trans(0, 1.6e38));
  dir_.WriteBytes("CARDTRAN.CRD", trans);
  TCardTransFile t;
  ASSERT_EQ(t.Init(CardTransFileName(), false), 0);
  EXPECT_FALSE(t.Rebalance(0));
  t.Done();
  EXPECT_EQ(dir_.ReadBytes("CARDTRAN.CRD"), trans);
}

// ---- Signals ----

volatile sig_atomic_t terminated = 0;

TEST(OperationSignals, AnEndingSignalWaitsForTheOperationToEnd) {
  struct sigaction act {};
  struct sigaction old {};
  // The handler only sets a volatile sig_atomic_t, which is one of the few things a signal handler
  // may do.
  act.sa_handler = [](int) { terminated = 1; };
  sigaction(SIGTERM, &act, &old);
  terminated = 0;
  {
    // The signal is held for as long as this object lives, so the inner braces decide when it is
    // let through.
    store::Transaction op;
    ::raise(SIGTERM);
    // raise() returns only after the handler has run when the signal is not blocked, so a zero
    // here means that it is being held, not that it is late.
    EXPECT_EQ(terminated, 0) << "held while the operation runs";
  }
  EXPECT_EQ(terminated, 1) << "delivered once it is over";
  // Puts the earlier handling back, so a later SIGTERM does not end up in this test's handler.
  sigaction(SIGTERM, &old, nullptr);
}

}  // namespace
