// Reading the undo history at start takes memory bounded by what one record may hold, whatever
// a step claims: histories built byte by byte with steps of millions of stretches are read in
// a child under an address-space limit. A step that claims more stretches than it holds, or
// stretches that hold nothing, is refused as damaged; the start ends normally, never in an
// abort for memory it should not have asked for.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "store/history.h"
#include "store/history_format.h"
#include "sys/io_result.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using ByteVec = std::vector<uint8_t>;

namespace format = store::history_format;

// The body of a step as this version of the format writes it (record kind 4): one file of
// `size` bytes before and after, no move, and `count` stretches claimed, whose encoded bytes
// (each a gap, its two lengths as LEB128, then its bytes) are `stretches`.
ByteVec StepBody(const std::string& label, uint64_t size, uint32_t count,
                 const ByteVec& stretches) {
  format::Writer body;
  body.Int(1765800000, 8);
  body.Text(label);
  body.Int(1, 1);
  body.Text("A.CKB");
  body.Int(size, 8);
  body.Int(size, 8);
  body.Int(0, 1);  // not checked whole
  body.Int(0, 8);
  body.Int(0, 1);  // no move
  body.Int(count, 4);
  body.Bytes(stretches.data(), stretches.size());
  return std::move(body.out);
}

// How much address space the process holds now, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    rlim_t kb = 0;
    if (key == "VmSize:" && status >> kb) return kb * 1024;
  }
  return 0;
}

struct HugeStep {
  const char* what;
  uint64_t size;  // of A.CKB
  uint32_t claimed;
  ByteVec stretches;
};

// Each about 60 MB, within what one record may hold: the step is read, so its stretches are
// met. Held as a stretch each, the first would take 800 MB and the second 2.4 GB.
std::vector<HugeStep> HugeSteps() {
  constexpr uint32_t kEmpty = 20'000'000;
  constexpr uint32_t kClaimed = 60'000'000;
  constexpr uint32_t kHeld = 12'000'000;
  std::vector<HugeStep> steps;
  steps.push_back({"20 M stretches that hold nothing", 100, kEmpty, ByteVec(3 * kEmpty, 0)});
  // Byte for byte each a change of one byte, right after the one before: a step that would
  // stand if it did not claim five times what it holds.
  ByteVec oneByte;
  oneByte.reserve(5 * std::size_t{kHeld});
  for (uint32_t k = 0; k < kHeld; ++k) oneByte.insert(oneByte.end(), {0, 1, 1, 7, 9});
  steps.push_back({"60 M stretches claimed, 12 M held", kHeld, kClaimed, std::move(oneByte)});
  return steps;
}

TEST(HistoryBounds, AStepOfMillionsOfStretchesIsReadInBoundedMemoryAndRefused) {
  if (tw_test::kAddressSanitizer)
    GTEST_SKIP() << "an address-space limit and AddressSanitizer exclude each other";
  for (HugeStep& huge : HugeSteps()) {
    ScratchDir dir;
    ByteVec bytes(100, 1);
    bytes[0] = 9;
    dir.WriteBytes("A.CKB", bytes);
    ByteVec file(std::begin(format::kFileMagic), std::end(format::kFileMagic));
    const auto put = [&file](uint64_t number, const ByteVec& body) {
      const ByteVec record = format::EncodeRecord(format::kMovingStepRecord, number, body);
      file.insert(file.end(), record.begin(), record.end());
    };
    put(1, StepBody("huge", huge.size, huge.claimed, huge.stretches));
    huge.stretches = {};
    // The step after it: one byte of A.CKB changed.
    put(2, StepBody("real", 100, 1, {0, 1, 1, 1, 9}));
    dir.WriteBytes(store::kHistoryName, file);
    file = {};
    ASSERT_EQ(::chmod(dir.File(store::kHistoryName).c_str(), 0600), 0);
    const int status = tw_test::InChild([&] {
      // Room for the record read and a copy of it, not for a stretch held per stretch.
      const rlim_t room = AddressSpaceInUse() + (rlim_t{384} << 20);
      const rlimit limit{room, room};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) return 10;
      if (store::OpenHistory(dir.Path()) != sys::kIoOk) return 11;
      const std::vector<store::HistoryStep> steps = store::UndoSteps();
      if (steps.size() != 1 || steps[0].label != "real") return 12;
      const std::vector<std::string> notes = store::HistoryNotes();
      if (notes.size() != 1 || notes[0].find("was damaged") == std::string::npos) return 13;
      store::CloseHistory();
      return 0;
    });
    // 10 limit not set, 11 not opened, 12 the huge step kept or the next lost, 13 not said;
    // 99 std::bad_alloc (an abort in the program), -1 ended by a signal or hung.
    EXPECT_EQ(status, 0) << huge.what;
    EXPECT_TRUE(dir.Exists(std::string(store::kHistoryName) + ".damaged-1")) << huge.what;
  }
}

}  // namespace
