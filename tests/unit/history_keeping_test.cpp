// The undo history never loses a step without saying so: a step that cannot be written is
// told, a damaged record costs only itself (the steps after it stay, the file is copied aside,
// never cut in place), a file too large to be a history is set aside unread, and a step keeps
// the label it was made with, or the one named after its files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/history_files.h"
#include "store/history.h"
#include "store/history_format.h"
#include "store/history_load.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "tests/support/failing_history_env.h"
#include "tests/support/scratch_dir.h"

namespace {

using ByteVec = std::vector<uint8_t>;

using tw_test::FailingHistoryEnv;

class HistoryKeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteBytes("A.CKB", ByteVec(400, 1));
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    sys::SetEnv(nullptr);
    store::CloseHistory();
  }
  void Restart() {
    store::CloseHistory();
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  // One operation: byte `at` of A.CKB set to `value`, under `label` (none when empty).
  void Change(std::size_t at, uint8_t value, const std::string& label) {
    std::unique_ptr<store::StepLabel> named;
    if (!label.empty()) named = std::make_unique<store::StepLabel>(label);
    int code = -1;
    const auto file = store::SharedFile::Acquire(dir_.File("A.CKB"), false, code);
    ASSERT_EQ(code, sys::kIoOk);
    store::Transaction op;
    ASSERT_TRUE(file->Write(static_cast<off_t>(at), ByteVec{value}));
  }
  // Steps 1..n, labelled "step k", each changing its own byte.
  void Steps(int n) {
    for (int k = 1; k <= n; ++k)
      Change(static_cast<std::size_t>(k), 0x40, "step " + std::to_string(k));
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const store::HistoryStep& s : store::UndoSteps()) labels.push_back(s.label);
    return labels;
  }
  // Where each record of the history begins (after the file's eight-byte magic).
  std::vector<std::size_t> RecordStarts() const {
    const ByteVec h = dir_.ReadBytes(store::kHistoryName);
    std::vector<std::size_t> at;
    namespace format = store::history_format;
    for (std::size_t p = sizeof format::kFileMagic; p + format::kHeaderSize <= h.size();) {
      at.push_back(p);
      p += format::kHeaderSize + format::RecordBodyLength(h.data() + p);
    }
    return at;
  }
  ScratchDir dir_;
};

TEST_F(HistoryKeeping, AStepThatCannotBeWrittenIsToldAndLeavesTheHistoryAsItWas) {
  for (const int err : {ENOSPC, EIO}) {
    Steps(2);
    const ByteVec history = dir_.ReadBytes(store::kHistoryName);
    FailingHistoryEnv env(err);
    env.failing = false;
    sys::SetEnv(&env);
    Restart();
    env.failing = true;
    Change(10, 0x77, "lost");
    env.failing = false;
    sys::SetEnv(nullptr);
    const std::string why = store::TakeUnkeptStep();
    EXPECT_NE(why.find(std::strerror(err)), std::string::npos) << why;
    EXPECT_EQ(store::TakeUnkeptStep(), "") << "told once";
    EXPECT_EQ(dir_.ReadBytes(store::kHistoryName), history) << "nothing of the step is left";
    EXPECT_EQ(Labels(), (std::vector<std::string>{"step 2", "step 1"}));
    // The change stands; the step before it now meets a file it did not leave.
    EXPECT_EQ(dir_.ReadBytes("A.CKB")[10], 0x77);
    EXPECT_FALSE(store::UndoStep().possible);
    // A step written is not told of.
    Change(11, 0x78, "kept");
    EXPECT_EQ(store::TakeUnkeptStep(), "");
    EXPECT_TRUE(store::UndoStep().written);
    store::CloseHistory();
    std::filesystem::remove(dir_.File(store::kHistoryName));
    dir_.WriteBytes("A.CKB", ByteVec(400, 1));
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
}

// Every record of a history of five steps damaged in turn (one byte of its header, of its
// body, of its checksum): the steps after it survive a restart and are undone byte for byte,
// the damaged one and those before it are not listed, the file as it was is copied aside and
// the history is never cut in place.
TEST_F(HistoryKeeping, ADamagedRecordCostsOnlyItselfAndTheStepsBeforeIt) {
  Steps(5);
  store::CloseHistory();
  const ByteVec clean = dir_.ReadBytes(store::kHistoryName);
  const ByteVec books = dir_.ReadBytes("A.CKB");
  const std::vector<std::size_t> starts = RecordStarts();
  ASSERT_EQ(starts.size(), 5u);
  for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
    for (const std::size_t within : {std::size_t{2}, std::size_t{20}, std::size_t{30}}) {
      const std::string where =
          "record " + std::to_string(r + 1) + " byte " + std::to_string(within);
      ByteVec damaged = clean;
      damaged[starts[r] + within] ^= 0x10;
      for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
        if (e.path().filename() != "A.CKB") std::filesystem::remove(e.path());
      dir_.WriteBytes(store::kHistoryName, damaged);
      ::chmod(dir_.File(store::kHistoryName).c_str(), 0600);
      dir_.WriteBytes("A.CKB", books);
      ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk) << where;
      std::vector<std::string> later;
      for (std::size_t k = starts.size(); k > r + 1; --k)
        later.push_back("step " + std::to_string(k));
      EXPECT_EQ(Labels(), later) << where;
      ASSERT_EQ(store::HistoryNotes().size(), 1u) << where;
      EXPECT_NE(store::HistoryNotes()[0].find(".tallywick.history.damaged-1"), std::string::npos);
      EXPECT_EQ(dir_.ReadBytes(".tallywick.history.damaged-1"), damaged) << where;
      Restart();
      EXPECT_TRUE(store::HistoryNotes().empty()) << where << ": said once";
      EXPECT_EQ(Labels(), later) << where;
      for (std::size_t k = 0; k < later.size(); ++k)
        ASSERT_TRUE(store::UndoStep().written) << where;
      ByteVec expect = books;
      for (std::size_t k = r + 2; k <= starts.size(); ++k) expect[k] = 1;
      EXPECT_EQ(dir_.ReadBytes("A.CKB"), expect) << where;
      EXPECT_FALSE(store::UndoStep().possible) << where;
      store::CloseHistory();
    }
  }
}

// The three bytes after a record's kind are always written zero. A record with others there
// is damaged though its checksum is right, read in turn as it is to the search for the record
// after a damaged one (which passed over it, and could land inside its body instead).
TEST_F(HistoryKeeping, ARecordWhoseReservedBytesAreNotZeroIsDamagedThoughItsChecksumIsRight) {
  Steps(3);
  store::CloseHistory();
  const std::vector<std::size_t> starts = RecordStarts();
  ASSERT_EQ(starts.size(), 3u);
  ByteVec odd = dir_.ReadBytes(store::kHistoryName);
  odd[starts[1] + store::history_format::kKindAt + 2] = 0x2a;
  fuzz_history::Seal(odd);
  dir_.WriteBytes(store::kHistoryName, odd);
  ::chmod(dir_.File(store::kHistoryName).c_str(), 0600);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"step 3"}));
  ASSERT_EQ(store::HistoryNotes().size(), 1u);
  EXPECT_NE(store::HistoryNotes()[0].find("was damaged"), std::string::npos);
  EXPECT_EQ(dir_.ReadBytes(".tallywick.history.damaged-1"), odd);
}

TEST_F(HistoryKeeping, TheLastRecordCutShortByACrashGoesWithoutANote) {
  Steps(3);
  store::CloseHistory();
  ByteVec cut = dir_.ReadBytes(store::kHistoryName);
  cut.resize(cut.size() - 5);
  dir_.WriteBytes(store::kHistoryName, cut);
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"step 2", "step 1"}));
  EXPECT_TRUE(store::HistoryNotes().empty());
  EXPECT_FALSE(dir_.Exists(".tallywick.history.damaged-1"));
}

TEST_F(HistoryKeeping, AHistoryTooLargeToBeOneIsSetAsideUnreadAndANewOneBegins) {
  Steps(1);
  store::CloseHistory();
  // Sparse: it costs no disk, and reading it would take minutes.
  const int fd = ::open(dir_.File(store::kHistoryName).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, store::kMaxHistoryBytes + 1), 0);
  ::close(fd);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(store::UndoSteps().empty());
  ASSERT_EQ(store::HistoryNotes().size(), 1u);
  EXPECT_NE(store::HistoryNotes()[0].find("set aside as .tallywick.history.damaged-1"),
            std::string::npos)
      << store::HistoryNotes()[0];
  EXPECT_EQ(std::filesystem::file_size(dir_.File(".tallywick.history.damaged-1")),
            static_cast<std::uintmax_t>(store::kMaxHistoryBytes + 1));
  Change(3, 9, "after");
  Restart();
  EXPECT_EQ(Labels(), std::vector<std::string>{"after"});
}

// Most steps the screens make carry a label; one without is named after its files, and keeps
// that name in the file, not only in memory.
TEST_F(HistoryKeeping, AStepMadeWithoutALabelIsNamedAfterItsFilesAcrossARestart) {
  Change(4, 2, "");
  {
    const store::StepLabel outer("outer");
    Change(5, 2, "");
  }
  Change(6, 2, "");
  const std::vector<std::string> want{"Change of A.CKB", "outer", "Change of A.CKB"};
  EXPECT_EQ(Labels(), want);
  Restart();
  EXPECT_EQ(Labels(), want);
}

TEST(TerminalText, ControlBytesShowAsTheirScreenGlyphsAndNothingReachesTheTerminalRaw) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"Rent \x1b]0;owned\x07\x1b[2J", "Rent \u2190]0;owned\u2022\u2190[2J"},
           {"tab\there\r\n", "tab\u25CBhere\u266A\u25D9"},
           {std::string("nul\0del\x7f", 8), "nul del\u2302"},
           {"csi \xc2\x9b"
            "2J",
            "csi ?2J"},
           {"bad \xff byte", "bad ? byte"},
           {"Caf\u00e9 \u5bb6", "Caf\u00e9 \u5bb6"},
       }) {
    EXPECT_EQ(sys::TerminalText(c.in), c.out);
  }
}

}  // namespace
