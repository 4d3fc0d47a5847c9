// The undo history: every operation on files of the data directory leaves a step; Undo and
// Redo give back the files byte for byte, across a restart, newest first, and refuse over a
// change made outside the history. The history file is read as input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/history.h"
#include "store/history_format.h"
#include "store/history_hash.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "tests/support/scratch_dir.h"

namespace {

using ByteVec = std::vector<uint8_t>;

class UndoHistory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk); }
  void TearDown() override { store::CloseHistory(); }

  // A restart: the history is read again from its file.
  void Restart() {
    store::CloseHistory();
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }

  // One operation of random writes and cuts on the files A and B; returns their bytes after.
  void RandomOperation(const std::string& label) {
    const store::StepLabel named(label);
    int code = -1;
    std::vector<std::shared_ptr<store::SharedFile>> files;
    for (const char* name : {"A.CKB", "B.CRD"}) {
      files.push_back(store::SharedFile::Acquire(dir_.File(name), false, code));
      ASSERT_EQ(code, sys::kIoOk);
    }
    store::Transaction op;
    for (int k = 1 + static_cast<int>(rng_() % 4); k > 0; --k) {
      store::SharedFile& f = *files[rng_() % files.size()];
      const auto size = static_cast<std::size_t>(f.Size());
      if (rng_() % 5 == 0 && size > 0) {
        ASSERT_TRUE(f.Truncate(static_cast<off_t>(rng_() % size)));
        continue;
      }
      // Mostly one record changed; now and then a block written again whole, mostly unchanged.
      ByteVec bytes(rng_() % 3 == 0 ? size + 100 : 1 + rng_() % 60);
      const std::size_t at = bytes.size() > size ? 0 : rng_() % (size + 10);
      if (bytes.size() > size) {
        if (size > 0) {
          ASSERT_TRUE(f.Read(0, bytes.data(), size));
        }
        bytes[rng_() % bytes.size()] ^= 0x5A;
      } else {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng_());
      }
      ASSERT_TRUE(f.Write(static_cast<off_t>(at), std::move(bytes)));
    }
  }

  std::vector<ByteVec> Snapshot() const {
    return {dir_.ReadBytes("A.CKB"), dir_.ReadBytes("B.CRD")};
  }

  ScratchDir dir_;
  std::mt19937 rng_{20261215};
};

TEST_F(UndoHistory, UndoAndRedoGiveBackEveryStateByteForByteAcrossARestart) {
  ByteVec a(3000);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 13);
  dir_.WriteBytes("A.CKB", a);
  dir_.WriteBytes("B.CRD", ByteVec(200, 7));
  std::vector<std::vector<ByteVec>> states{Snapshot()};
  constexpr int kSteps = 40;
  for (int s = 0; s < kSteps; ++s) {
    RandomOperation("op " + std::to_string(s));
    if (HasFatalFailure()) return;
    if (Snapshot() != states.back()) states.push_back(Snapshot());
  }
  ASSERT_EQ(store::UndoSteps().size(), states.size() - 1);
  EXPECT_EQ(store::UndoSteps().front().label, "op " + std::to_string(kSteps - 1));
  // Undo half of them, restart, undo the rest: each state comes back in turn.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    if (i == states.size() / 2) Restart();
    const store::HistoryOutcome out = store::UndoStep();
    ASSERT_TRUE(out.written) << out.refusal;
    ASSERT_EQ(Snapshot(), states[i - 1]) << "after undoing step " << i;
  }
  EXPECT_FALSE(store::UndoStep().possible);
  EXPECT_EQ(store::RedoSteps().size(), states.size() - 1);
  Restart();
  for (std::size_t i = 1; i < states.size(); ++i) {
    const store::HistoryOutcome out = store::RedoStep();
    ASSERT_TRUE(out.written) << out.refusal;
    ASSERT_EQ(Snapshot(), states[i]) << "after redoing step " << i;
  }
  EXPECT_FALSE(store::RedoStep().possible);
}

TEST_F(UndoHistory, ANewStepAfterAnUndoDropsTheRedoSteps) {
  dir_.WriteBytes("A.CKB", ByteVec(100, 1));
  dir_.WriteBytes("B.CRD", ByteVec(100, 2));
  RandomOperation("first");
  RandomOperation("second");
  ASSERT_TRUE(store::UndoStep().written);
  ASSERT_EQ(store::RedoSteps().size(), 1u);
  RandomOperation("third");
  EXPECT_TRUE(store::RedoSteps().empty());
  Restart();
  ASSERT_EQ(store::UndoSteps().size(), 2u);
  EXPECT_EQ(store::UndoSteps()[0].label, "third");
  EXPECT_EQ(store::UndoSteps()[1].label, "first");
}

TEST_F(UndoHistory, AChangeMadeOutsideRefusesTheStepAndWritesNothing) {
  dir_.WriteBytes("A.CKB", ByteVec(500, 1));
  dir_.WriteBytes("B.CRD", ByteVec(500, 2));
  RandomOperation("first");
  RandomOperation("second");
  // A changed byte where no step wrote, a file grown, a file gone: each refuses.
  const ByteVec a = dir_.ReadBytes("A.CKB");
  const ByteVec b = dir_.ReadBytes("B.CRD");
  for (int outside = 0; outside < 3; ++outside) {
    ByteVec changed = b;
    if (outside == 0) changed[changed.size() / 2] ^= 1;
    if (outside == 1) changed.push_back(0);
    if (outside == 2) {
      std::filesystem::remove(dir_.File("B.CRD"));
    } else {
      dir_.WriteBytes("B.CRD", changed);
    }
    for (const bool dry : {true, false}) {
      const store::HistoryOutcome out = store::UndoStep(dry);
      EXPECT_FALSE(out.possible);
      EXPECT_FALSE(out.written);
      EXPECT_NE(out.refusal.find("B.CRD"), std::string::npos) << out.refusal;
    }
    EXPECT_EQ(dir_.ReadBytes("A.CKB"), a);
    if (outside != 2) {
      EXPECT_EQ(dir_.ReadBytes("B.CRD"), changed);
    }
    EXPECT_EQ(store::UndoSteps().size(), 2u);
  }
  // Put back as the history left it, the steps can be undone again.
  dir_.WriteBytes("B.CRD", b);
  EXPECT_TRUE(store::UndoStep().written);
}

TEST_F(UndoHistory, AStepOfAFileOutsideTheDataDirectoryIsNotRecorded) {
  ScratchDir other;
  other.WriteBytes("X.CKB", ByteVec(10, 1));
  int code = -1;
  const auto file = store::SharedFile::Acquire(other.File("X.CKB"), false, code);
  ASSERT_EQ(code, sys::kIoOk);
  {
    store::Transaction op;
    ASSERT_TRUE(file->Write(0, ByteVec(3, 9)));
  }
  EXPECT_TRUE(store::UndoSteps().empty());
}

TEST_F(UndoHistory, KeepsTheNewestStepsAndStaysSmall) {
  dir_.WriteBytes("A.CKB", ByteVec(44 * 1000, 1));
  dir_.WriteBytes("B.CRD", ByteVec(10, 2));
  int code = -1;
  const auto file = store::SharedFile::Acquire(dir_.File("A.CKB"), false, code);
  ASSERT_EQ(code, sys::kIoOk);
  const std::size_t total = 3 * store::kKeptSteps;
  for (std::size_t s = 0; s < total; ++s) {
    const store::StepLabel named("edit " + std::to_string(s));
    store::Transaction op;
    ASSERT_TRUE(
        file->Write(static_cast<off_t>(44 * (s % 1000)), ByteVec(44, static_cast<uint8_t>(s))));
  }
  const std::vector<store::HistoryStep> steps = store::UndoSteps();
  ASSERT_GE(steps.size(), store::kKeptSteps);
  EXPECT_EQ(steps.front().label, "edit " + std::to_string(total - 1));
  // One record changed costs about a record, not the 44,000-byte file; the steps in the
  // older file count too, and none is kept twice.
  EXPECT_LT(std::filesystem::file_size(dir_.File(store::kHistoryName)) +
                std::filesystem::file_size(dir_.File(store::kOlderHistoryName)),
            steps.size() * 400);
  Restart();
  EXPECT_EQ(store::UndoSteps().size(), steps.size());
  for (std::size_t s = 0; s < store::kKeptSteps; ++s) ASSERT_TRUE(store::UndoStep().written);
}

// A crash after the history was written again whole, before the older file went: the
// older file holds steps the history holds too, and is not read.
TEST_F(UndoHistory, AnOlderFileWhoseStepsTheHistoryHoldsAgainIsNotRead) {
  dir_.WriteBytes("A.CKB", ByteVec(300, 1));
  dir_.WriteBytes("B.CRD", ByteVec(300, 2));
  const ByteVec a = dir_.ReadBytes("A.CKB");
  for (int k = 0; k < 5; ++k) RandomOperation("step " + std::to_string(k));
  store::CloseHistory();
  std::filesystem::copy_file(dir_.File(store::kHistoryName), dir_.File(store::kOlderHistoryName));
  ::chmod(dir_.File(store::kOlderHistoryName).c_str(), 0600);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_EQ(store::UndoSteps().size(), 5u);
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), a);
}

// A crash as the history became the older file may lose that file: the history's marks of
// Undos that reached into it are passed over, and its own steps still stand.
TEST_F(UndoHistory, TheStepsAfterALostOlderFileStand) {
  dir_.WriteBytes("A.CKB", ByteVec(4400, 1));
  dir_.WriteBytes("B.CRD", ByteVec(10, 2));
  int code = -1;
  const auto file = store::SharedFile::Acquire(dir_.File("A.CKB"), false, code);
  ASSERT_EQ(code, sys::kIoOk);
  const auto edit = [&](std::size_t s) {
    const store::StepLabel named("edit " + std::to_string(s));
    store::Transaction op;
    ASSERT_TRUE(
        file->Write(static_cast<off_t>(44 * (s % 100)), ByteVec(44, static_cast<uint8_t>(s))));
  };
  for (std::size_t s = 0; s < store::kKeptSteps + 3; ++s) edit(s);
  ASSERT_TRUE(dir_.Exists(store::kOlderHistoryName));
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(store::UndoStep().written);
  edit(500);
  const ByteVec after = dir_.ReadBytes("A.CKB");
  store::CloseHistory();
  std::filesystem::remove(dir_.File(store::kOlderHistoryName));
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  EXPECT_EQ(store::UndoSteps()[0].label, "edit 500");
  ASSERT_TRUE(store::UndoStep().written);
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), after);
}

// The older file's name leading elsewhere: nothing there is read or written, and the
// history keeps its steps by writing itself again instead.
TEST_F(UndoHistory, AnOlderFileNameThatIsALinkIsLeftAlone) {
  const ScratchDir outside;
  outside.WriteBytes("target", ByteVec{'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(outside.File("target"), dir_.File(store::kOlderHistoryName));
  dir_.WriteBytes("A.CKB", ByteVec(4400, 1));
  dir_.WriteBytes("B.CRD", ByteVec(10, 2));
  const ByteVec a = dir_.ReadBytes("A.CKB");
  int code = -1;
  const auto file = store::SharedFile::Acquire(dir_.File("A.CKB"), false, code);
  ASSERT_EQ(code, sys::kIoOk);
  for (std::size_t s = 0; s < 3 * store::kKeptSteps; ++s) {
    store::Transaction op;
    ASSERT_TRUE(
        file->Write(static_cast<off_t>(44 * (s % 100)), ByteVec(44, static_cast<uint8_t>(s))));
  }
  EXPECT_EQ(outside.ReadBytes("target"), (ByteVec{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(store::kOlderHistoryName)));
  Restart();
  ASSERT_GE(store::UndoSteps().size(), store::kKeptSteps);
  EXPECT_LE(store::UndoSteps().size(), 3 * store::kKeptSteps);
}

TEST_F(UndoHistory, AStepLostOrCutByACrashEndsTheHistoryThere) {
  dir_.WriteBytes("A.CKB", ByteVec(300, 1));
  dir_.WriteBytes("B.CRD", ByteVec(300, 2));
  RandomOperation("first");
  const auto kept = std::filesystem::file_size(dir_.File(store::kHistoryName));
  RandomOperation("second");
  const ByteVec after = dir_.ReadBytes("A.CKB");
  store::CloseHistory();
  std::filesystem::resize_file(
      dir_.File(store::kHistoryName),
      (kept + std::filesystem::file_size(dir_.File(store::kHistoryName))) / 2);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  EXPECT_EQ(store::UndoSteps()[0].label, "first");
  // The files hold the lost step's changes: "first" cannot be undone over them.
  EXPECT_FALSE(store::UndoStep().possible);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), after);
}

TEST_F(UndoHistory, AnUndoWhoseMarkWasLostIsFoundFromTheFiles) {
  dir_.WriteBytes("A.CKB", ByteVec(300, 1));
  dir_.WriteBytes("B.CRD", ByteVec(300, 2));
  RandomOperation("first");
  RandomOperation("second");
  const auto withBoth = std::filesystem::file_size(dir_.File(store::kHistoryName));
  ASSERT_TRUE(store::UndoStep().written);
  store::CloseHistory();
  std::filesystem::resize_file(dir_.File(store::kHistoryName), withBoth);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  ASSERT_EQ(store::RedoSteps().size(), 1u);
  EXPECT_EQ(store::RedoSteps()[0].label, "second");
}

// A history as the first version of its format lays it out, field by field with the format's
// writer (the program writes only the second version): histories users have are written so.
class FirstVersionHistory {
 public:
  FirstVersionHistory()
      : bytes_(std::begin(store::history_format::kFileMagicV1),
               std::end(store::history_format::kFileMagicV1)) {}
  struct Stretch {
    uint64_t offset;
    ByteVec before, after;
  };
  // One step of one file.
  void Step(uint64_t number, const std::string& label, const std::string& file, uint64_t sizeBefore,
            const ByteVec& after, const std::vector<Stretch>& stretches) {
    namespace format = store::history_format;
    format::Writer body;
    body.Int(1765800000, 8);
    body.Text(label);
    body.Int(1, 1);
    body.Text(file);
    body.Int(sizeBefore, 8);
    body.Int(after.size(), 8);
    body.Int(1, 1);  // small: checked whole
    body.Int(store::HistoryHash(store::kHistoryHashSeed, after.data(), after.size()), 8);
    body.Int(stretches.size(), 4);
    for (const Stretch& st : stretches) {
      body.Int(st.offset, 8);
      body.Int(st.before.size(), 4);
      body.Int(st.after.size(), 4);
      body.Bytes(st.before.data(), st.before.size());
      body.Bytes(st.after.data(), st.after.size());
    }
    const ByteVec record = format::EncodeRecord(format::kStepRecord, number, body.out);
    bytes_.insert(bytes_.end(), record.begin(), record.end());
  }
  const ByteVec& Bytes() const { return bytes_; }

 private:
  ByteVec bytes_;
};

// A step that claims a great many stretches, each holding nothing, is not a step this program
// writes: it is set aside as damaged without its stretches ever being held, and the step after
// it stands.
TEST_F(UndoHistory, AStepOfStretchesThatHoldNothingIsDamaged) {
  const ByteVec a(100, 1);
  dir_.WriteBytes("A.CKB", a);
  store::CloseHistory();
  FirstVersionHistory h;
  h.Step(1, "empty", "A.CKB", 100, a,
         std::vector<FirstVersionHistory::Stretch>(100000, {0, {}, {}}));
  ByteVec after = a;
  after[3] = 9;
  h.Step(2, "real", "A.CKB", 100, after, {{3, {1}, {9}}});
  dir_.WriteBytes(store::kHistoryName, h.Bytes());
  ::chmod(dir_.File(store::kHistoryName).c_str(), 0600);
  dir_.WriteBytes("A.CKB", after);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  EXPECT_EQ(store::UndoSteps()[0].label, "real");
  EXPECT_EQ(store::HistoryNotes().size(), 1u);
  EXPECT_TRUE(store::UndoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), a);
}

// Histories on disk are sealed with this checksum: a change to it would make every one of
// them read as damaged.
TEST(HistoryChecksum, StaysWhatStoredHistoriesWereSealedWith) {
  const std::string text = "TWHIST02 and a step";
  EXPECT_EQ(store::HistoryHash(store::kHistoryHashSeed,
                               reinterpret_cast<const uint8_t*>(text.data()), text.size()),
            0x2C3393DE095E4A93ULL);
}

TEST_F(UndoHistory, AHistoryOfTheFirstVersionIsReadUndoneAndKeptGoing) {
  // Two old steps: four bytes changed, then the file cut by ten.
  const ByteVec first(100, 1);
  ByteVec second = first;
  std::fill(second.begin() + 10, second.begin() + 14, 9);
  ByteVec third = second;
  third.resize(90);
  FirstVersionHistory old;
  old.Step(7, "old change", "A.CKB", 100, second, {{10, ByteVec(4, 1), ByteVec(4, 9)}});
  old.Step(8, "old cut", "A.CKB", 100, third, {{90, ByteVec(10, 1), {}}});
  store::CloseHistory();
  dir_.WriteBytes("A.CKB", third);
  dir_.WriteBytes(store::kHistoryName, old.Bytes());
  ASSERT_EQ(::chmod(dir_.File(store::kHistoryName).c_str(), 0600), 0);

  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  const std::vector<store::HistoryStep> steps = store::UndoSteps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].label, "old cut");
  EXPECT_EQ(steps[0].number, 8u);
  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), second);
  // New steps go on after the old ones, in the new version; the old ones still undo.
  {
    int code = -1;
    const auto file = store::SharedFile::Acquire(dir_.File("A.CKB"), false, code);
    ASSERT_EQ(code, sys::kIoOk);
    store::Transaction op;
    ASSERT_TRUE(file->Write(0, ByteVec(3, 5)));
  }
  const ByteVec withNew = dir_.ReadBytes("A.CKB");
  const ByteVec history = dir_.ReadBytes(store::kHistoryName);
  EXPECT_EQ(std::string(history.begin(), history.begin() + 8), "TWHIST02");
  Restart();
  ASSERT_EQ(store::UndoSteps().size(), 2u);
  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), second);
  ASSERT_TRUE(store::UndoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), first);
  ASSERT_TRUE(store::RedoStep().written);
  ASSERT_TRUE(store::RedoStep().written);
  EXPECT_EQ(dir_.ReadBytes("A.CKB"), withNew);
}

TEST_F(UndoHistory, OnlyTheUsersOwnUnlockedHistoryIsUsed) {
  const std::string path = dir_.File(store::kHistoryName);
  // Locked by another writer.
  store::CloseHistory();
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(sys::Os().LockFile(fd), 0);
  EXPECT_EQ(store::OpenHistory(dir_.Path()), sys::kSharingViolation);
  ::close(fd);
  // Readable by others.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(store::OpenHistory(dir_.Path()), sys::kAccessDenied);
  // A link to somewhere else.
  std::filesystem::remove(path);
  dir_.WriteBytes("elsewhere", ByteVec(8, 0));
  std::filesystem::create_symlink(dir_.File("elsewhere"), path);
  EXPECT_EQ(store::OpenHistory(dir_.Path()), sys::kAccessDenied);
  // A file that is no history is never written over.
  std::filesystem::remove(path);
  dir_.WriteBytes(store::kHistoryName, ByteVec(40, 'x'));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(store::OpenHistory(dir_.Path()), sys::kAccessDenied);
  EXPECT_EQ(dir_.ReadBytes(store::kHistoryName), ByteVec(40, 'x'));
  EXPECT_FALSE(store::HistoryOpen());
  std::filesystem::remove(path);
  EXPECT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
}

}  // namespace
