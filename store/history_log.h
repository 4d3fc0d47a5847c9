#pragma once
// The undo history of one data folder as this process holds it: the steps read from its
// files, and the files themselves (opened and locked, read and replayed with damaged records
// stepped over, appended to, compacted, rotated). history_log.cpp keeps the files,
// history_record.cpp records an operation's step, history.cpp undoes and redoes.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/history.h"
#include "store/history_diff.h"
#include "store/history_format.h"
#include "store/history_hash.h"
#include "store/shared_file.h"
#include "sys/env.h"

namespace store::history_log {

using history_diff::MoveJob;
using history_format::kHashedHeader;
using history_format::kStepRecord;
using history_format::StepBody;
using history_format::StepFile;
using history_format::Writer;

// A file this small is checked whole before an Undo or Redo, not only where the step
// changed it.
constexpr off_t kWholeFileCheck = off_t{64} * 1024;
// The history is written again, holding the kept steps only, when it holds this many records.
constexpr std::size_t kCompactAt = 2 * kKeptSteps + 20;
// After the history's name: the file it is written again in (compaction, rotation).
constexpr char kNewSuffix[] = "-new";

inline uint64_t Hash(uint64_t h, const uint8_t* p, std::size_t n) {
  return HistoryHash(h, p, n);
}

constexpr uint64_t kHashSeed = kHistoryHashSeed;

// Why a step is not in the history, for the user.
std::string UnwrittenHistory(int err);

struct Entry {
  uint64_t number = 0;
  off_t at = 0;        // where its record begins
  bool older = false;  // in the older file (kOlderHistoryName), not the history itself
  uint32_t bodySize = 0;
  uint8_t kind = kStepRecord;
  std::time_t time = 0;
  std::string label;
};

// The files of one step, opened and locked for the check and the change.
struct OpenStep {
  StepBody body;
  std::vector<std::shared_ptr<SharedFile>> files;
  std::string refusal;
};

inline HistoryStep Summary(const Entry& e) {
  return {e.number, e.time, e.label};
}

class History {
 public:
  int Open(const std::string& dir);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Problem() const { return problem_; }
  // The step of the operation about to write its files, kept until it is on disk.
  void Prepare(const std::vector<SharedFile*>& files);
  // Writes the step past the end and syncs it, on the step's worker: beside the operation's
  // journal and files, each sync waiting for the disk while the others do.
  void StoreStep();
  // The operation's files are on disk: the step is too once its worker ends, before the
  // journal is done with. A crash before leaves the step over files put back, which Settle
  // marks as undone.
  void Record();
  // The operation failed: its step is not kept.
  void Abandon() {
    Wait();
    if (written_ != 0) sys::Os().FTruncate(fd_, end_);  // the step of a change that did not happen
    written_ = 0;
    pending_.clear();
    why_.clear();
  }
  // Why the latest operation left no step, once; empty when it left one.
  std::string TakeUnkept() { return std::exchange(unkept_, {}); }
  const std::vector<std::string>& Notes() const { return notes_; }
  std::vector<HistoryStep> Steps(bool undo) const;
  bool Next(bool undo, HistoryStep& step) const {
    if (undo ? applied_ == 0 : applied_ == steps_.size()) return false;
    step = Summary(steps_[undo ? applied_ - 1 : applied_]);
    return true;
  }
  // Undoes (`undo`) or redoes the next step, or with `dryRun` only checks it.
  HistoryOutcome TakeStep(bool undo, bool dryRun);
  std::string label;  // of the running operation

 private:
  // Whether the history open as `fd` (its state in `st`) is the user's own and now locked:
  // kIoOk, or the code that refuses it. `swapped`: the name no longer leads to it.
  int CheckOwn(int fd, struct stat& st, bool& swapped) const;
  // Takes the history checked and locked as `fd`: reads it, the older file, and settles.
  int Adopt(int fd, const struct stat& st);
  int Load();
  // Opens and reads the older file, when there is one that is the user's own history.
  void LoadOlder(const struct stat& current);
  // Reads and replays the record at `at` of the history (of the older file); false where it
  // ends (a record cut or damaged, or one that does not follow from those before it).
  bool ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older = false);
  // Replays a record read whole, its body in `body`: a step, or the mark of an Undo or Redo
  // of the step before (after); false when it does not follow from those before it.
  bool Replay(uint8_t kind, uint64_t number, off_t at, bool older, std::vector<uint8_t>& body);
  // A step of the history itself read: the older file is dropped when it does not lead to it.
  void FirstStepHere(uint64_t number);
  // Reads the records of the history (of the older file), stepping over damaged ones; where
  // the last record taken ends. `damaged` tells whether anything but a cut tail was passed.
  off_t ReadRecords(off_t size, bool older, bool& damaged);
  // Whether the record at `at` is the last and cut short, as a crash leaves an append.
  static bool CutShort(int fd, off_t at, off_t size);
  // Whether a whole record with a valid checksum begins at `at`.
  bool WholeRecordAt(int fd, off_t at, off_t size, off_t& budget) const;
  // A damaged history: copied aside, and its readable steps written again as the history.
  int SetAsideDamaged(off_t size, off_t end);
  // A history's file too large to be read at start renamed aside; false when it cannot be.
  bool SetAsideTooLarge(const char* name, off_t size);
  // Writes the step's "before" (Undo) or "after" bytes as one operation; why not, or nothing.
  std::string Apply(const OpenStep& step, bool undo);
  // Writes a record at the end, which stays where it was; 0, or the errno that kept it off the
  // disk (nothing of it is left then).
  int WriteRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body);
  // The same, the record then part of the history.
  int Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body);
  bool Compact();
  // Writes the steps from `first` on, and the marks of those undone, from `at` of the history
  // being written again as `fd`; `kept` gets the steps where they now lie, `at` the end.
  bool WriteKept(int fd, std::size_t first, std::vector<Entry>& kept, off_t& at) const;
  // Opens `name` of the history's folder (mode 0600 when made), never through a link nor in
  // another folder put under the folder's name since it was opened; -1 with errno.
  int OpenHere(const char* name, int flags) const;
  // Makes the file a history is written again in before it takes the history's name; -1
  // when it cannot be made, with the reason in problem_ when it is not the user's own.
  int CreateNewHistory();
  // The history becomes the older file, and a new history begins: false when that cannot be
  // done here (nothing changed then).
  bool Rotate();
  // The history, now under the older name, becomes the older file; `fd` the new history.
  void BecomeOlder(int fd);
  // Lets the older file go, and its name too when it still names that file.
  void DropOlder(bool unlink);
  bool Body(const Entry& e, std::vector<uint8_t>& bytes) const;
  OpenStep Prepare(const Entry& e);
  // Records the changes of one file in the step written by `w`, or what the worker needs
  // to record them; false when the file cannot be read.
  bool PrepareFile(Writer& w, SharedFile& file, const std::string& name);
  // The bare names of the step's files in the data directory, and them joined for a label;
  // false when one lies outside it.
  bool NamesHere(const std::vector<SharedFile*>& files, std::vector<std::string>& names,
                 std::string& joined) const;
  // Finishes the step and writes it on the step's worker (here, without a thread to be had).
  void StartWorker();
  // What the worker needs to record the move `m` of `file`, whose part of the step begins at
  // `at` of the body; false when the file cannot be read.
  bool PrepareMove(std::size_t at, SharedFile& file, const SharedFile::Move& m);
  // Makes the step's body (pending_) of head_ and the moves.
  void FinishStep();
  void Wait() {
    if (worker_.joinable()) worker_.join();
  }
  void Settle();
  bool InDirectory(const std::string& absPath, std::string& name) const;

  std::string dir_;
  std::string path_;
  std::string problem_;  // why the history could not be written again, for the user
  std::string olderPath_;
  int fd_ = -1;
  int olderFd_ = -1;
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  std::vector<Entry> steps_;
  std::size_t applied_ = 0;  // steps_[0, applied_) are done; the rest were undone
  std::size_t records_ = 0;  // in the history itself, not the older file
  bool stepHere_ = false;    // while it is read: the history itself has shown a step
  bool rotates_ = true;      // false where the file system has no hard links
  int version_ = 2;          // of the file: 1 until a history of the first version is written again
  off_t end_ = 0;
  uint64_t nextNumber_ = 1;
  bool undoWriting_ = false;      // an Undo or Redo is writing: no step of its own
  std::vector<uint8_t> pending_;  // the body of the step of the operation committing
  // The step of the operation committing as Prepare leaves it: all but the moves, and the
  // moves, worked out by worker_. Neither is touched by this thread while it runs.
  std::vector<uint8_t> head_;
  std::vector<MoveJob> moveJobs_;  // kept with their buffers: [0, moveCount_) are this step's
  std::size_t moveCount_ = 0;
  std::jthread worker_;
  uint8_t pendingKind_ = kStepRecord;
  std::time_t pendingTime_ = 0;
  std::string pendingLabel_;
  std::string why_;                 // why the operation committing leaves no step
  std::string unkept_;              // why the latest operation left none, until taken
  std::vector<std::string> notes_;  // what opening the history set aside, and why
  bool afterGap_ = false;           // while it is read: a damaged record was passed over
  std::size_t written_ = 0;         // the step written past end_, while its sync runs
  int syncError_ = 0;               // why it could not be written or synced
};

}  // namespace store::history_log
