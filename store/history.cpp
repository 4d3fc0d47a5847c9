#include "store/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "store/full_io.h"
#include "store/history_check.h"
#include "store/history_diff.h"
#include "store/history_format.h"
#include "store/history_hash.h"
#include "store/history_load.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"

namespace sys {

namespace {

using namespace history_format;  // NOLINT: the layout is this file's vocabulary
using namespace history_diff;    // NOLINT: and so are the stretches and moves
using namespace history_check;   // NOLINT: and a step against the files

// A file this small is checked whole before an Undo or Redo, not only where the step
// changed it.
constexpr off_t kWholeFileCheck = off_t{64} * 1024;
// The history is written again, holding the kept steps only, when it holds this many records.
constexpr std::size_t kCompactAt = 2 * kKeptSteps + 20;
// After the history's name: the file it is written again in (compaction, rotation).
constexpr char kNewSuffix[] = "-new";

uint64_t Hash(uint64_t h, const uint8_t* p, std::size_t n) {
  return HistoryHash(h, p, n);
}
constexpr uint64_t kHashSeed = kHistoryHashSeed;

// Why a step is not in the history, for the user.
std::string UnwrittenHistory(int err) {
  return std::string("the undo history could not be written (") + std::strerror(err) + ")";
}

// ---- the history in memory ----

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

HistoryStep Summary(const Entry& e) {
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
    if (written_ != 0) Os().FTruncate(fd_, end_);  // the step of a change that did not happen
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
  HistoryOutcome Move(bool undo, bool dryRun);
  std::string label;  // of the running operation

 private:
  int Load();
  // Opens and reads the older file, when there is one that is the user's own history.
  void LoadOlder(const struct stat& current);
  // Reads and replays the record at `at` of the history (of the older file); false where it
  // ends (a record cut or damaged, or one that does not follow from those before it).
  bool ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older = false);
  // A step of the history itself read: the older file is dropped when it does not lead to it.
  void FirstStepHere(uint64_t number);
  // Reads the records of the history (of the older file), stepping over damaged ones; where
  // the last record taken ends. `damaged` tells whether anything but a cut tail was passed.
  off_t ReadRecords(off_t size, bool older, bool& damaged);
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
  // Opens `name` of the history's folder (mode 0600 when made), never through a link nor in
  // another folder put under the folder's name since it was opened; -1 with errno.
  int OpenHere(const char* name, int flags) const;
  // Makes the file a history is written again in before it takes the history's name; -1
  // when it cannot be made, with the reason in problem_ when it is not the user's own.
  int CreateNewHistory();
  // The history becomes the older file, and a new history begins: false when that cannot be
  // done here (nothing changed then).
  bool Rotate();
  // Lets the older file go, and its name too when it still names that file.
  void DropOlder(bool unlink);
  bool Body(const Entry& e, std::vector<uint8_t>& bytes) const;
  OpenStep Prepare(const Entry& e);
  // Records the changes of one file in the step written by `w`, or what the worker needs
  // to record them; false when the file cannot be read.
  bool PrepareFile(Writer& w, SharedFile& file, const std::string& name);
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
  bool moving_ = false;           // an Undo or Redo is writing: no step of its own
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

int History::Open(const std::string& dir) {
  Close();
  notes_.clear();
  struct stat dst {};
  if (Os().LStat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return kPathNotFound;
  dir_ = dir;
  dirDev_ = dst.st_dev;
  dirIno_ = dst.st_ino;
  path_ = dir + "/" + kHistoryName;
  olderPath_ = dir + "/" + kOlderHistoryName;
  rotates_ = true;
  // A second copy may be writing the history again under its name: the file locked must be
  // the one the name leads to.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = OpenHere(kHistoryName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ELOOP ? kAccessDenied : CodeFromErrno(errno);
    struct stat st {};
    struct stat named {};
    int code = kIoOk;
    if (Os().FStat(fd, &st) != 0) {
      code = kDiskReadError;
    } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0600) {
      code = kAccessDenied;  // not the user's own history
    } else if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) {
      code = kSharingViolation;
    } else if (Os().LStat(path_.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
               named.st_dev != st.st_dev) {
      Os().Close(fd);
      continue;
    }
    if (code != kIoOk) {
      Os().Close(fd);
      return code;
    }
    if (st.st_size > kMaxHistoryBytes) {
      Os().Close(fd);
      if (!SetAsideTooLarge(kHistoryName, st.st_size)) return kAccessDenied;
      continue;  // a new history begins under the name
    }
    fd_ = fd;
    LoadOlder(st);
    if (const int loaded = Load(); loaded != kIoOk) {
      Close();
      return loaded;
    }
    Settle();
    return kIoOk;
  }
  return kSharingViolation;
}

void History::Close() {
  Wait();
  DropOlder(false);
  if (fd_ >= 0) Os().Close(fd_);
  fd_ = -1;
  steps_.clear();
  applied_ = records_ = 0;
  end_ = 0;
  nextNumber_ = 1;
}

void History::LoadOlder(const struct stat& current) {
  const int fd = OpenHere(kOlderHistoryName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  uint8_t magic[sizeof kFileMagic] = {};
  // Only the user's own history, and not the history itself under a second name (left so by
  // a crash in the middle of Rotate).
  if (Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0777) != 0600 || (st.st_ino == current.st_ino && st.st_dev == current.st_dev) ||
      st.st_size < static_cast<off_t>(sizeof magic) || !ReadAll(fd, magic, sizeof magic, 0) ||
      std::memcmp(magic, kFileMagic, sizeof magic) != 0) {
    Os().Close(fd);
    return;
  }
  if (st.st_size > kMaxHistoryBytes) {
    Os().Close(fd);
    SetAsideTooLarge(kOlderHistoryName, st.st_size);
    return;
  }
  olderFd_ = fd;
  version_ = 2;
  stepHere_ = false;
  bool damaged = false;
  ReadRecords(st.st_size, true, damaged);
  records_ = 0;
  if (!damaged) return;
  // It is only read, and goes at the next rotation: a copy keeps what could not be read.
  std::string error;
  const std::string aside = CopyAside(dir_, kOlderHistoryName, fd, st.st_size, error);
  notes_.push_back(aside.empty() ? std::string("The older undo history ") + kOlderHistoryName +
                                       " is damaged; it could not be copied aside (" + error + ")."
                                 : std::string("The older undo history ") + kOlderHistoryName +
                                       " was damaged: it is copied to " + aside +
                                       ", and the steps that could be read are kept.");
}

void History::DropOlder(bool unlink) {
  if (olderFd_ < 0) return;
  struct stat st {};
  struct stat named {};
  if (unlink && Os().FStat(olderFd_, &st) == 0 && Os().LStat(olderPath_.c_str(), &named) == 0 &&
      named.st_ino == st.st_ino && named.st_dev == st.st_dev)
    Os().Unlink(olderPath_.c_str());
  Os().Close(olderFd_);
  olderFd_ = -1;
}

int History::Load() {
  const off_t size = Os().FileSize(fd_);
  if (size < 0) return kDiskReadError;
  uint8_t magic[sizeof kFileMagic] = {};
  const bool read =
      size >= static_cast<off_t>(sizeof magic) && ReadAll(fd_, magic, sizeof magic, 0);
  version_ = 2;
  if (read && std::memcmp(magic, kFileMagicV1, sizeof magic) == 0) version_ = 1;
  if (!read || (version_ == 2 && std::memcmp(magic, kFileMagic, sizeof magic) != 0)) {
    // New, or not a history at all: a file under this name that is no history is not
    // written over. One that holds the start of the magic was cut as it was made.
    if (size >= static_cast<off_t>(sizeof magic) ||
        (size > 0 && (!ReadAll(fd_, magic, static_cast<std::size_t>(size), 0) ||
                      std::memcmp(magic, kFileMagic, static_cast<std::size_t>(size)) != 0)))
      return kAccessDenied;
    if (WriteAll(fd_, kFileMagic, sizeof kFileMagic, 0) != 0) return kDiskWriteError;
    end_ = sizeof kFileMagic;
    return kIoOk;
  }
  bool damaged = false;
  end_ = ReadRecords(size, false, damaged);
  if (damaged) return SetAsideDamaged(size, end_);
  // What follows the last whole record was cut by a crash: it goes, so nothing appended
  // later can be read together with it.
  if (end_ < size && Os().FTruncate(fd_, end_) != 0) return kDiskWriteError;
  // A history of the first version is written again in the second, whose steps may keep a
  // move; until that succeeds its steps are written as before.
  if (version_ == 1) Compact();
  return kIoOk;
}

void History::FirstStepHere(uint64_t number) {
  if (olderFd_ < 0 || stepHere_) return;
  stepHere_ = true;
  // The first step of a history begun by Rotate takes the number after the older file's
  // last. Any other was written again whole (Compact) and the older file left by a crash
  // before it went: its steps are not read.
  if (number != nextNumber_) {
    DropOlder(false);
    steps_.clear();
    applied_ = 0;
  }
}

off_t History::ReadRecords(off_t size, bool older, bool& damaged) {
  const int fd = older ? olderFd_ : fd_;
  off_t at = sizeof kFileMagic;
  off_t end = at;
  // Looking for the record after a damaged one reads no more than about the file again.
  off_t budget = 2 * size;
  std::vector<uint8_t> body;
  std::size_t count = 0;
  afterGap_ = false;
  while (at < size) {
    if (count == kMaxHistoryRecords) {
      damaged = true;  // more than any history of ours holds: the rest is not read
      break;
    }
    if (ReadRecord(at, size, body, older)) {
      at += static_cast<off_t>(kHeaderSize + body.size());
      end = at;
      ++count;
      continue;
    }
    const off_t next = NextRecordAt(fd, at + 1, size, kRecordMagic,
                                    [&](off_t x) { return WholeRecordAt(fd, x, size, budget); });
    if (next < 0) {
      // The last record cut short, as a crash leaves an append, is no damage: it goes.
      uint8_t head[kHeaderSize];
      const bool cut = at + static_cast<off_t>(kHeaderSize) > size ||
                       (ReadAll(fd, head, sizeof head, at) &&
                        std::memcmp(head, kRecordMagic, sizeof kRecordMagic) == 0 &&
                        at + static_cast<off_t>(kHeaderSize + RecordBodyLength(head)) > size);
      damaged = damaged || !cut;
      break;
    }
    // What came before cannot be reached by Undo past the damage: the steps after it stand.
    damaged = true;
    afterGap_ = true;
    steps_.clear();
    applied_ = 0;
    if (!older) DropOlder(false);
    at = next;
  }
  afterGap_ = false;
  return end;
}

bool History::WholeRecordAt(int fd, off_t at, off_t size, off_t& budget) const {
  uint8_t head[kHeaderSize];
  if (at + static_cast<off_t>(kHeaderSize) > size || !ReadAll(fd, head, sizeof head, at))
    return false;
  Reader r(head, sizeof head);
  r.Bytes(4);
  const auto kind = static_cast<uint8_t>(r.Int(1));
  const uint64_t zeros = r.Int(3);
  const auto bodySize = static_cast<uint32_t>(r.Int(4));
  r.Int(8);
  const uint64_t hash = r.Int(8);
  if (kind < kStepRecord || kind > kMovingStepRecord || zeros != 0 || bodySize > kMaxBody ||
      at + static_cast<off_t>(kHeaderSize + bodySize) > size || budget < bodySize)
    return false;
  budget -= bodySize;
  std::vector<uint8_t> body(bodySize);
  return ReadAll(fd, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) &&
         Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) == hash;
}

bool History::SetAsideTooLarge(const char* name, off_t size) {
  std::string error;
  const std::string aside = MoveAside(dir_, name, error);
  const std::string what =
      std::string(name) + " is larger than any undo history (" + std::to_string(size) + " bytes)";
  notes_.push_back(
      aside.empty()
          ? what + ", and it could not be set aside (" + error + "): Undo and Redo are off."
          : what + ": it is set aside as " + aside + ", unread, and its steps cannot be undone.");
  return !aside.empty();
}

int History::SetAsideDamaged(off_t size, off_t end) {
  std::string error;
  const std::string aside = CopyAside(dir_, kHistoryName, fd_, size, error);
  if (aside.empty()) {
    notes_.push_back(std::string("The undo history ") + kHistoryName +
                     " is damaged, and it could not be copied aside (" + error +
                     "): Undo and Redo are off.");
    return kDiskWriteError;
  }
  notes_.push_back(std::string("The undo history ") + kHistoryName +
                   " was damaged: it is copied to " + aside + ", and the " +
                   std::to_string(steps_.size()) + " steps that could be read are kept.");
  // The history written again holds them; where that cannot be done, what follows them
  // goes from the file (its copy keeps it), so that appending goes on after them.
  if (Compact()) return kIoOk;
  return Os().FTruncate(fd_, end) == 0 ? kIoOk : kDiskWriteError;
}

bool History::ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older) {
  const int fd = older ? olderFd_ : fd_;
  if (at + static_cast<off_t>(kHeaderSize) > size) return false;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd, head, sizeof head, at)) return false;
  Reader r(head, sizeof head);
  const std::vector<uint8_t> magic = r.Bytes(4);
  const auto kind = static_cast<uint8_t>(r.Int(1));
  r.Int(3);
  const auto bodySize = static_cast<uint32_t>(r.Int(4));
  const uint64_t number = r.Int(8);
  const uint64_t hash = r.Int(8);
  if (std::memcmp(magic.data(), kRecordMagic, 4) != 0 || bodySize > kMaxBody ||
      at + static_cast<off_t>(kHeaderSize + bodySize) > size)
    return false;
  body.resize(bodySize);
  if (!ReadAll(fd, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) ||
      Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) != hash)
    return false;
  if (kind == kStepRecord || (kind == kMovingStepRecord && version_ == 2)) {
    StepBody step;
    if (!DecodeStep(body, kind, step, false)) return false;
    body = std::move(step.raw);
    if (!older) FirstStepHere(number);
    steps_.resize(applied_);
    steps_.push_back({number, at, older, bodySize, kind, step.time, step.label});
    ++applied_;
    nextNumber_ = std::max(nextNumber_, number + 1);
  } else if (kind == kUndoRecord && bodySize == 0 && applied_ > 0 &&
             steps_[applied_ - 1].number == number) {
    --applied_;
  } else if (kind == kRedoRecord && bodySize == 0 && applied_ < steps_.size() &&
             steps_[applied_].number == number) {
    ++applied_;
  } else if ((kind == kUndoRecord || kind == kRedoRecord) && bodySize == 0 && applied_ == 0 &&
             (afterGap_ || (!older && olderFd_ < 0))) {
    // A mark of a step of the older file, lost with it (a crash as the history became the
    // older file), or of one before a damaged record: nothing to replay, and the steps that
    // follow still stand.
  } else {
    return false;
  }
  ++records_;
  return true;
}

int History::WriteRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  // A small record in one write; a large step's body written where it lies.
  constexpr std::size_t kOneWrite = std::size_t{16} << 10;
  const bool small = body.size() <= kOneWrite;
  const std::vector<uint8_t> head = EncodeRecord(kind, number, body, small);
  int err = WriteAll(fd_, head.data(), head.size(), end_);
  if (err == 0 && !small)
    err = WriteAll(fd_, body.data(), body.size(), end_ + static_cast<off_t>(kHeaderSize));
  // Lost: the files will not match the newest step left, which then refuses.
  if (err != 0) Os().FTruncate(fd_, end_);
  return err;
}

int History::Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  if (const int err = WriteRecord(kind, number, body); err != 0) return err;
  end_ += static_cast<off_t>(kHeaderSize + body.size());
  ++records_;
  return 0;
}

void History::StoreStep() {
  if (pending_.empty()) return;
  syncError_ = WriteRecord(pendingKind_, nextNumber_, pending_);
  if (syncError_ != 0) return;
  written_ = kHeaderSize + pending_.size();
  if (Os().FDataSync(fd_) != 0) syncError_ = errno;
}

bool History::Body(const Entry& e, std::vector<uint8_t>& bytes) const {
  const int fd = e.older ? olderFd_ : fd_;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd, head, sizeof head, e.at)) return false;
  bytes.resize(e.bodySize);
  if (!ReadAll(fd, bytes.data(), bytes.size(), e.at + static_cast<off_t>(kHeaderSize)))
    return false;
  Reader r(head, sizeof head);
  r.Bytes(kHashedHeader);
  return Hash(Hash(kHashSeed, head, kHashedHeader), bytes.data(), bytes.size()) == r.Int(8);
}

bool History::Compact() {
  const std::string newPath = path_ + kNewSuffix;
  const int fd = CreateNewHistory();
  if (fd < 0) return false;
  const std::size_t first = applied_ > kKeptSteps ? applied_ - kKeptSteps : 0;
  std::vector<Entry> kept;
  off_t at = sizeof kFileMagic;
  bool ok = Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0;
  std::vector<uint8_t> body;
  for (std::size_t i = first; ok && i < steps_.size(); ++i) {
    ok = Body(steps_[i], body);
    const std::vector<uint8_t> rec = EncodeRecord(steps_[i].kind, steps_[i].number, body);
    ok = ok && WriteAll(fd, rec.data(), rec.size(), at) == 0;
    kept.push_back(steps_[i]);
    kept.back().at = at;
    kept.back().older = false;
    at += static_cast<off_t>(rec.size());
  }
  for (std::size_t i = steps_.size(); ok && i > applied_; --i) {
    const std::vector<uint8_t> rec = EncodeRecord(kUndoRecord, steps_[i - 1].number, {});
    ok = WriteAll(fd, rec.data(), rec.size(), at) == 0;
    at += static_cast<off_t>(rec.size());
  }
  // Whole on disk before it takes the name, so a crash leaves the old or the new one.
  ok = ok && Os().FDataSync(fd) == 0 && Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Os().Unlink(newPath.c_str());
    Os().Close(fd);
    return false;
  }
  // Every step kept is in the new history: the older file goes. A crash before this leaves
  // it, and the next start sees that the history holds its steps again.
  DropOlder(true);
  Os().SyncDir(dir_);
  Os().Close(fd_);
  fd_ = fd;
  records_ = kept.size() + (steps_.size() - applied_);
  applied_ -= first;
  steps_ = std::move(kept);
  end_ = at;
  version_ = 2;
  return true;
}

int History::OpenHere(const char* name, int flags) const {
  const HeldFolder folder(dir_);
  struct stat st {};
  if (!folder.IsOpen() || Os().FStat(folder.Fd(), &st) != 0) return -1;
  if (st.st_dev != dirDev_ || st.st_ino != dirIno_) {
    errno = ENOENT;
    return -1;
  }
  return Os().OpenAt(folder.Fd(), name, flags | O_NOFOLLOW, kDataFileMode);
}

int History::CreateNewHistory() {
  // Made new, never through a link and never into a file that is there: one of another user's
  // would become this user's history. A leftover of this user's own (from a crash) goes.
  const std::string name = std::string(kHistoryName) + kNewSuffix;
  const HeldFolder folder(dir_);
  if (!folder.IsOpen()) return -1;
  struct stat st {};
  if (Os().FStatAt(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      problem_ = name +
                 (S_ISREG(st.st_mode) ? " belongs to another user" : " is not a plain file") +
                 ": the undo history is not written there, and its oldest steps stay.";
      return -1;
    }
    if (Os().UnlinkAt(folder.Fd(), name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  }
  problem_.clear();
  return Os().OpenAt(folder.Fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     kDataFileMode);
}

bool History::InDirectory(const std::string& absPath, std::string& name) const {
  const std::size_t slash = absPath.rfind('/');
  if (slash == std::string::npos) return false;
  name = absPath.substr(slash + 1);
  const std::string dir = slash == 0 ? "/" : absPath.substr(0, slash);
  struct stat st {};
  return BareName(name) && Os().LStat(dir.c_str(), &st) == 0 && st.st_dev == dirDev_ &&
         st.st_ino == dirIno_;
}

void History::Prepare(const std::vector<SharedFile*>& files) {
  Wait();
  pending_.clear();
  why_.clear();
  written_ = 0;
  syncError_ = 0;
  if (fd_ < 0 || moving_ || files.size() > kMaxFiles) return;
  std::vector<std::string> names;
  std::string joined;
  for (SharedFile* file : files) {
    // A file outside the data directory cannot be named safely by a bare name: such an
    // operation leaves no step (and the steps before it no longer match its files).
    std::string name;
    if (!InDirectory(file->AbsolutePath(), name)) return;
    joined += joined.empty() ? "" : ", ";
    joined += name;
    names.push_back(std::move(name));
  }
  const std::time_t time = Os().Now();
  moveCount_ = 0;
  std::string text = label.empty() ? "Change of " + joined : label;
  if (text.size() > 255) text.resize(255);
  Writer w;
  w.out.swap(head_);  // its room, kept from the step before
  w.out.clear();
  w.Int(static_cast<uint64_t>(time), 8);
  w.Text(text);
  w.Int(files.size(), 1);
  bool read = true;
  for (std::size_t i = 0; i < files.size() && read; ++i) read = PrepareFile(w, *files[i], names[i]);
  head_ = std::move(w.out);
  if (!read) {
    why_ = "its files could not be read for the undo history";
    return;
  }
  pendingKind_ = version_ == 2 ? kMovingStepRecord : kStepRecord;
  pendingTime_ = time;
  pendingLabel_ = std::move(text);
  if (moveCount_ == 0) FinishStep();
  // The moves are worked out, and the step written and synced, while the operation writes its
  // journal and its files; Record waits for it. A step on disk before its change is harmless:
  // over files that never changed it stands undone. Without a thread to be had, Record
  // writes it.
  try {
    worker_ = std::jthread([this] {
      if (moveCount_ != 0) FinishStep();
      StoreStep();
    });
  } catch (const std::system_error&) {
    if (moveCount_ != 0) FinishStep();
  }
}

bool History::PrepareFile(Writer& w, SharedFile& file, const std::string& name) {
  const bool moving = version_ == 2;
  const off_t sizeBefore = file.DiskSize();
  const off_t sizeAfter = file.Size();
  w.Text(name);
  w.Int(static_cast<uint64_t>(sizeBefore), 8);
  w.Int(static_cast<uint64_t>(sizeAfter), 8);
  if (sizeAfter <= kWholeFileCheck) {
    std::vector<uint8_t> whole(static_cast<std::size_t>(sizeAfter));
    if (!file.Read(0, whole.data(), whole.size())) return false;
    w.Int(1, 1);
    w.Int(Hash(kHashSeed, whole.data(), whole.size()), 8);
  } else {
    w.Int(0, 1);
    w.Int(0, 8);
  }
  SharedFile::Move m;
  // A move past the end the file had (nothing the program does) is kept as plain stretches.
  if (!moving || !file.NotedMove(m) || sizeBefore > kInMemory || sizeAfter > kInMemory ||
      m.to > sizeBefore) {
    if (moving) w.Int(0, 1);
    StretchOut out(w, moving);
    for (const SharedFile::ChangedStretch& c : file.Changes())
      out.Add(c.offset, c.before.data(), c.before.size(), c.after.data(), c.after.size());
    out.Finish();
    return true;
  }
  // The file as it was and as it is now, from the first byte either of them or the move
  // changes; the rest of this file's part of the step is found by the step's worker.
  if (moveCount_ == moveJobs_.size()) moveJobs_.emplace_back();
  MoveJob& job = moveJobs_[moveCount_++];
  job.at = w.out.size();
  job.move = m;
  job.lo = std::min({file.FirstChange(), m.from, m.to});
  job.sizeBefore = sizeBefore;
  job.midLength = static_cast<std::size_t>(std::max(sizeBefore, m.to + m.length) - job.lo);
  job.nowLength = static_cast<std::size_t>(sizeAfter - job.lo);
  // The buffers stay from one operation to the next: fresh pages cost more than the copies.
  const auto beforeLength = static_cast<std::size_t>(sizeBefore - job.lo);
  if (!file.KeptBytes(false, job.lo, beforeLength, job.before)) {
    if (job.copy.size() < beforeLength) job.copy.resize(beforeLength);
    if (!file.ReadBefore(job.lo, job.copy.data(), beforeLength)) return false;
    job.before.assign(1, {job.copy.data(), beforeLength});
  }
  if (!file.KeptBytes(true, job.lo, job.nowLength, job.after)) {
    if (job.now.size() < job.nowLength) job.now.resize(job.nowLength);
    if (!file.Read(job.lo, job.now.data(), job.nowLength)) return false;
    job.after.assign(1, {job.now.data(), job.nowLength});
  }
  return true;
}

void History::FinishStep() {
  Writer w;
  w.out.swap(pending_);  // its room, kept from the step before
  w.out.clear();
  std::size_t copied = 0;
  for (std::size_t k = 0; k < moveCount_; ++k) {
    MoveJob& job = moveJobs_[k];
    w.Bytes(head_.data() + copied, job.at - copied);
    copied = job.at;
    if (!EncodeMove(w, job)) {
      pending_ = std::move(w.out);
      pending_.clear();
      why_ = "its step could not be worked out";
      return;
    }
  }
  w.Bytes(head_.data() + copied, head_.size() - copied);
  if (w.out.size() <= kMaxBody) {
    pending_ = std::move(w.out);
  } else {
    why_ = "it is too large for the undo history";
  }
}

void History::Record() {
  Wait();
  if (fd_ < 0) return;
  if (pending_.empty()) {
    unkept_ = std::move(why_);
    why_.clear();
    return;
  }
  const Entry e{nextNumber_,  end_,         false,        static_cast<uint32_t>(pending_.size()),
                pendingKind_, pendingTime_, pendingLabel_};
  if (written_ == 0 && syncError_ == 0) StoreStep();  // no worker could be had
  const int err = syncError_;
  pending_.clear();  // keeps its room for the next step, unless a rare large one
  if (pending_.capacity() > std::size_t{4} << 20) pending_ = {};
  if (err != 0) {
    if (written_ != 0) Os().FTruncate(fd_, end_);
    written_ = 0;
    unkept_ = UnwrittenHistory(err);
    return;
  }
  end_ += static_cast<off_t>(written_);
  ++records_;
  written_ = 0;
  ++nextNumber_;
  steps_.resize(applied_);
  steps_.push_back(e);
  ++applied_;
  const auto here = static_cast<std::size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const Entry& s) { return !s.older; }));
  // The kept steps are not written again: once the history holds as many, it becomes the
  // older file (whose steps, the oldest, go) and a new one begins. Undo and Redo marks
  // alone, or steps dropped by an Undo, still end in the history written again.
  if ((version_ != 2 || here < kKeptSteps || !Rotate()) && records_ >= kCompactAt) Compact();
}

bool History::Rotate() {
  struct stat st {};
  if (!rotates_ || (Os().LStat(olderPath_.c_str(), &st) == 0 &&
                    (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())))
    return false;  // no hard links here, or not a file of ours: left alone
  const std::string newPath = path_ + kNewSuffix;
  const int fd = CreateNewHistory();
  if (fd < 0) return false;
  // The history keeps its name at every moment (a second copy must find it locked): it is
  // linked under the older name first, then the new one takes its name. A crash between
  // leaves one file under both names, which the next start reads once. Neither name is
  // renamed over with the history's unwritten bytes behind it: the file system would write
  // them all out first.
  // Its magic on disk before it takes the name: a power loss must not leave a name with a
  // file that is no history.
  bool ok = Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0 &&
            Os().FDataSync(fd) == 0;
  if (ok && Os().Unlink(olderPath_.c_str()) != 0 && errno != ENOENT) ok = false;
  if (ok && Os().Link(path_.c_str(), olderPath_.c_str()) != 0) {
    ok = false;
    rotates_ = errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK;
  }
  ok = ok && Os().SyncDir(dir_) == 0 && Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Os().Unlink(newPath.c_str());
    Os().Close(fd);
    return false;
  }
  Os().SyncDir(dir_);
  DropOlder(false);
  olderFd_ = fd_;
  fd_ = fd;
  const auto gone = static_cast<std::size_t>(
      std::find_if(steps_.begin(), steps_.end(), [](const Entry& s) { return !s.older; }) -
      steps_.begin());
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(gone));
  applied_ -= gone;
  for (Entry& s : steps_) s.older = true;
  records_ = 0;
  end_ = sizeof kFileMagic;
  return true;
}

std::vector<HistoryStep> History::Steps(bool undo) const {
  std::vector<HistoryStep> out;
  if (undo) {
    for (std::size_t i = applied_; i > 0; --i) out.push_back(Summary(steps_[i - 1]));
  } else {
    for (std::size_t i = applied_; i < steps_.size(); ++i) out.push_back(Summary(steps_[i]));
  }
  return out;
}

OpenStep History::Prepare(const Entry& e) {
  OpenStep step;
  std::vector<uint8_t> bytes;
  if (!Body(e, bytes) || !DecodeStep(std::move(bytes), e.kind, step.body)) {
    step.refusal = "The history of this step is damaged.";
    return step;
  }
  for (const StepFile& f : step.body.files) {
    const std::string path = dir_ + "/" + f.name;
    struct stat st {};
    if (Os().LStat(path.c_str(), &st) != 0) {
      step.refusal = f.name + " is no longer in the data directory.";
      return step;
    }
    if (!S_ISREG(st.st_mode)) {
      step.refusal = f.name + " is not a plain file.";
      return step;
    }
    int code = kIoOk;
    std::shared_ptr<SharedFile> file = SharedFile::Acquire(path, false, code);
    if (file == nullptr) {
      step.refusal = code == kSharingViolation
                         ? f.name + " is in use by another copy of the program."
                         : f.name + " cannot be opened (error " + std::to_string(code) + ").";
      return step;
    }
    if (!IsFileLookedAt(*file, st)) {
      step.refusal = f.name + " was replaced while it was opened.";
      return step;
    }
    step.files.push_back(std::move(file));
  }
  return step;
}

// A crash may have lost the mark of an Undo or Redo whose files are on disk: the files say
// where the history stands.
void History::Settle() {
  auto holdsAll = [this](OpenStep& step, bool after) {
    if (!step.refusal.empty()) return false;
    for (std::size_t i = 0; i < step.files.size(); ++i)
      if (!FileHolds(dir_, step.body.files[i], *step.files[i], after)) return false;
    return true;
  };
  bool moved = false;
  while (applied_ > 0) {
    OpenStep step = Prepare(steps_[applied_ - 1]);
    if (holdsAll(step, true) || !holdsAll(step, false)) break;
    if (Append(kUndoRecord, steps_[applied_ - 1].number, {}) != 0) return;
    --applied_;
    moved = true;
  }
  while (!moved && applied_ < steps_.size()) {
    OpenStep step = Prepare(steps_[applied_]);
    if (holdsAll(step, false) || !holdsAll(step, true)) break;
    if (Append(kRedoRecord, steps_[applied_].number, {}) != 0) return;
    ++applied_;
  }
}

std::string History::Apply(const OpenStep& step, bool undo) {
  std::string refusal;
  moving_ = true;
  {
    Transaction op;
    for (std::size_t i = 0; i < step.files.size() && refusal.empty(); ++i) {
      SharedFile& file = *step.files[i];
      const StepFile& f = step.body.files[i];
      if (!WriteStep(file, f, undo) || !file.Truncate(undo ? f.sizeBefore : f.sizeAfter)) {
        refusal = f.name + " cannot be read.";
        Transaction::Refuse();
      }
    }
  }
  moving_ = false;
  // Written meanwhile by another program: nothing of the step was written.
  for (std::size_t i = 0; refusal.empty() && Transaction::GivenUp() && i < step.files.size(); ++i)
    if (step.files[i]->ChangedOutside())
      refusal = step.body.files[i].name + " was changed since, outside the undo history.";
  return refusal;
}

HistoryOutcome History::Move(bool undo, bool dryRun) {
  HistoryOutcome out;
  if (fd_ < 0) {
    out.refusal = "The undo history is not open.";
    return out;
  }
  Settle();
  if (undo ? applied_ == 0 : applied_ == steps_.size()) {
    out.refusal = undo ? "There is nothing to undo." : "There is nothing to redo.";
    return out;
  }
  const Entry e = steps_[undo ? applied_ - 1 : applied_];
  out.step = Summary(e);
  OpenStep step = Prepare(e);
  if (!step.refusal.empty()) {
    out.refusal = step.refusal;
    return out;
  }
  for (std::size_t i = 0; i < step.files.size(); ++i) {
    if (!FileHolds(dir_, step.body.files[i], *step.files[i], undo)) {
      out.refusal = step.body.files[i].name + " was changed since, outside the undo history.";
      return out;
    }
  }
  out.possible = true;
  if (dryRun) return out;
  out.refusal = Apply(step, undo);
  if (!out.refusal.empty()) {
    out.possible = false;
    return out;
  }
  out.written = true;
  Append(undo ? kUndoRecord : kRedoRecord, e.number, {});
  undo ? --applied_ : ++applied_;
  return out;
}

History history;

void Changing(const std::vector<SharedFile*>& files) {
  history.Prepare(files);
}

void Committed() {
  history.Record();
}

void Abandoned() {
  history.Abandon();
}

}  // namespace

StepLabel::StepLabel(std::string text) : saved_(std::move(history.label)) {
  history.label = std::move(text);
}

StepLabel::~StepLabel() {
  history.label = std::move(saved_);
}

int OpenHistory(const std::string& dir) {
  const int code = history.Open(dir);
  SetCommitObserver(code == kIoOk ? CommitObserver{Changing, Committed, Abandoned}
                                  : CommitObserver{});
  return code;
}

void CloseHistory() {
  SetCommitObserver({});
  history.Close();
}

bool HistoryOpen() {
  return history.IsOpen();
}

std::string TakeUnkeptStep() {
  return history.TakeUnkept();
}

std::vector<std::string> HistoryNotes() {
  return history.Notes();
}

std::string HistoryProblem() {
  return history.Problem();
}

std::vector<HistoryStep> UndoSteps() {
  return history.Steps(true);
}

std::vector<HistoryStep> RedoSteps() {
  return history.Steps(false);
}

bool NextStep(bool undo, HistoryStep& step) {
  return history.Next(undo, step);
}

HistoryOutcome UndoStep(bool dryRun) {
  return history.Move(true, dryRun);
}

HistoryOutcome RedoStep(bool dryRun) {
  return history.Move(false, dryRun);
}

}  // namespace sys
