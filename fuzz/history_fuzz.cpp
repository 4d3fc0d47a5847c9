// The undo history reader on arbitrary bytes, as a file found under the history's name in a
// data folder holds them: opening it, the step lists, and the dry runs of Undo and Redo over
// it never crash or hang; the lists agree with the next steps, each dry run ends in a step
// or a refusal, and nothing is written but the history itself: the folder's files, and a
// file beside the folder, stay as they were. Half the inputs are sealed record by record
// (history_files.h), so the checks behind the checksum are reached too. Of those, half have
// one byte of one record damaged after the seal: the newest step, when it lies after that
// record, is still listed (a damaged record costs only itself and what lies before it), and
// the history as it was is copied aside, the only other file the reading makes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/history_files.h"
#include "store/history.h"
#include "store/history_format.h"
#include "sys/little_endian.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Check(bool ok) {
  if (!ok) std::abort();
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Cut to its length after the writing, not emptied first: a file emptied and written again
// is flushed to the disk at its close, which made each input cost a disk write.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Check(fd >= 0 && ::fchmod(fd, 0600) == 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  Check(::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0);
  ::close(fd);
}

// A scratch folder holding the data folder "books" and a file beside it, for the whole run.
class Scratch {
 public:
  Scratch() {
    // In memory where the system has such a folder: no input waits for the disk.
    std::string tmpl = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/history-fuzz-XXXXXX";
    Check(::mkdtemp(tmpl.data()) != nullptr);
    base_ = tmpl;
    books_ = base_ / "books";
    std::filesystem::create_directory(books_);
    for (const auto& [name, bytes] : fuzz_history::Files()) WriteFile(books_ / name, bytes);
    WriteFile(base_ / "OUTSIDE.CKB", outside_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string Books() const { return books_.string(); }
  void PutHistory(const Bytes& bytes) const { WriteFile(books_ / store::kHistoryName, bytes); }
  // Nothing but the history was written, made or removed, but for copies set aside (which go).
  void CheckUntouched() const {
    std::set<std::string> names;
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(books_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(std::string(store::kHistoryName) + ".damaged-", 0) == 0) {
        aside.push_back(e.path());
        continue;
      }
      names.insert(name);
    }
    // Removed once the folder is read: a name removed while it is read may hide another.
    for (const auto& path : aside) std::filesystem::remove(path);
    std::set<std::string> want{store::kHistoryName};
    for (const auto& [name, bytes] : fuzz_history::Files()) {
      want.insert(name);
      Check(ReadFile(books_ / name) == bytes);
    }
    Check(names == want);
    Check(ReadFile(base_ / "OUTSIDE.CKB") == outside_);
    Check(std::distance(std::filesystem::directory_iterator(base_), {}) == 2);
  }

 private:
  std::filesystem::path base_;
  std::filesystem::path books_;
  Bytes outside_ = Bytes(44, 0x33);
};

void Exercise(const Scratch& scratch, std::size_t size) {
  if (store::OpenHistory(scratch.Books()) != 0) {
    Check(!store::HistoryOpen());
    return;
  }
  // Each step takes at least one record's header.
  const std::vector<store::HistoryStep> undo = store::UndoSteps();
  const std::vector<store::HistoryStep> redo = store::RedoSteps();
  Check(undo.size() + redo.size() <= size / fuzz_history::kHeaderSize);
  for (const bool isUndo : {true, false}) {
    const std::vector<store::HistoryStep>& steps = isUndo ? undo : redo;
    store::HistoryStep next;
    Check(store::NextStep(isUndo, next) == !steps.empty());
    if (!steps.empty()) Check(next.number == steps.front().number);
    const store::HistoryOutcome out = isUndo ? store::UndoStep(true) : store::RedoStep(true);
    Check(!out.written);
    Check(out.possible == out.refusal.empty());
    // A step it could take is the one the history names next.
    if (out.possible)
      Check(store::NextStep(isUndo, next) && next.number == out.step.number &&
            next.label == out.step.label);
  }
  store::CloseHistory();
}

// Where each whole record of a sealed history begins, and the number of its last step record
// (0 when none) and where that begins.
std::vector<std::size_t> Records(const Bytes& bytes, uint64_t& lastStep, std::size_t& lastAt) {
  std::vector<std::size_t> at;
  lastStep = 0;
  for (std::size_t p = fuzz_history::kFileMagicSize;
       bytes.size() >= p + fuzz_history::kHeaderSize;) {
    namespace format = store::history_format;
    const std::size_t body = format::RecordBodyLength(bytes.data() + p);
    if (body > bytes.size() - p - fuzz_history::kHeaderSize) break;
    at.push_back(p);
    if (const uint8_t kind = bytes[p + format::kKindAt];
        kind == format::kStepRecord || kind == format::kMovingStepRecord) {
      lastAt = p;
      lastStep = sys::Get<uint64_t>(bytes.data() + p + format::kNumberAt);
    }
    p += fuzz_history::kHeaderSize + body;
  }
  return at;
}

bool Lists(uint64_t number) {
  for (const bool undo : {true, false})
    for (const store::HistoryStep& s : undo ? store::UndoSteps() : store::RedoSteps())
      if (s.number == number) return true;
  return false;
}

// Whether the step record at `lastAt` is the only one numbered `number`: a mutated history can
// repeat a number, and the step listed may then be an earlier record's.
bool OnlyStepNumbered(const Bytes& bytes, const std::vector<std::size_t>& at, uint64_t number,
                      std::size_t lastAt) {
  namespace format = store::history_format;
  for (const std::size_t p : at) {
    const uint8_t kind = bytes[p + format::kKindAt];
    if (p != lastAt && (kind == format::kStepRecord || kind == format::kMovingStepRecord) &&
        sys::Get<uint64_t>(bytes.data() + p + format::kNumberAt) == number)
      return false;
  }
  return true;
}

// One byte of record `pick` (of the sealed `bytes`) damaged: the newest step, listed before,
// is listed after when it lies beyond the damage.
void DamageOne(const Scratch& scratch, Bytes bytes, uint8_t pick) {
  uint64_t last = 0;
  std::size_t lastAt = 0;
  const std::vector<std::size_t> at = Records(bytes, last, lastAt);
  // The folder holds the history it was given whatever follows, as after any other input.
  scratch.PutHistory(bytes);
  if (at.size() < 2 || last == 0) return;
  if (store::OpenHistory(scratch.Books()) != 0) return;
  const bool listed = Lists(last) && OnlyStepNumbered(bytes, at, last, lastAt);
  store::CloseHistory();
  const std::size_t r = pick % (at.size() - 1);
  // A byte of its number or its checksum, which fill the header from the number on.
  namespace format = store::history_format;
  bytes[at[r] + format::kNumberAt + pick % (format::kHeaderSize - format::kNumberAt)] ^=
      static_cast<uint8_t>(1u << (pick % 8));
  scratch.PutHistory(bytes);
  const bool opened = store::OpenHistory(scratch.Books()) == 0;
  // Only a record before the newest step's own is damaged.
  if (listed && opened && at[r] < lastAt) Check(Lists(last));
  store::CloseHistory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  if (size < 2) return 0;
  Bytes bytes(data + 2, data + size);
  if ((data[0] & 1) != 0) fuzz_history::Seal(bytes);
  if ((data[0] & 3) == 3) {
    DamageOne(scratch, bytes, data[1]);
  } else {
    scratch.PutHistory(bytes);
    Exercise(scratch, bytes.size());
  }
  scratch.CheckUntouched();
  return 0;
}
