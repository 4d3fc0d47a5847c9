#include "store/history_log.h"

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
#include "store/history_log.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace store::history_log {

using namespace history_format;  // NOLINT: the layout is this file's vocabulary
using namespace history_diff;    // NOLINT: and so are the stretches and moves
using namespace history_check;   // NOLINT: and a step against the files

std::string UnwrittenHistory(int err) {
  return std::string("the undo history could not be written (") + std::strerror(err) + ")";
}

int History::Open(const std::string& dir) {
  Close();
  notes_.clear();
  problem_.clear();
  struct stat dst {};
  if (sys::Os().LStat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return sys::kPathNotFound;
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
    if (fd < 0) return errno == ELOOP ? sys::kAccessDenied : sys::CodeFromErrno(errno);
    struct stat st {};
    bool swapped = false;
    if (const int code = CheckOwn(fd, st, swapped); code != sys::kIoOk || swapped) {
      sys::Os().Close(fd);
      if (code != sys::kIoOk) return code;
      continue;
    }
    if (st.st_size > kMaxHistoryBytes) {
      sys::Os().Close(fd);
      if (!SetAsideTooLarge(kHistoryName, st.st_size)) return sys::kAccessDenied;
      continue;  // a new history begins under the name
    }
    return Adopt(fd, st);
  }
  return sys::kSharingViolation;
}

int History::CheckOwn(int fd, struct stat& st, bool& swapped) const {
  swapped = false;
  if (sys::Os().FStat(fd, &st) != 0) return sys::kDiskReadError;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0600)
    return sys::kAccessDenied;  // not the user's own history
  if (sys::Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES))
    return sys::kSharingViolation;
  struct stat named {};
  swapped = sys::Os().LStat(path_.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
            named.st_dev != st.st_dev;
  return sys::kIoOk;
}

int History::Adopt(int fd, const struct stat& st) {
  fd_ = fd;
  LoadOlder(st);
  if (const int loaded = Load(); loaded != sys::kIoOk) {
    Close();
    return loaded;
  }
  Settle();
  return sys::kIoOk;
}

void History::Close() {
  Wait();
  DropOlder(false);
  if (fd_ >= 0) sys::Os().Close(fd_);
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
  if (sys::Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0777) != 0600 || (st.st_ino == current.st_ino && st.st_dev == current.st_dev) ||
      st.st_size < static_cast<off_t>(sizeof magic) || !ReadAll(fd, magic, sizeof magic, 0) ||
      std::memcmp(magic, kFileMagic, sizeof magic) != 0) {
    sys::Os().Close(fd);
    return;
  }
  if (st.st_size > kMaxHistoryBytes) {
    sys::Os().Close(fd);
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
  if (unlink && sys::Os().FStat(olderFd_, &st) == 0 &&
      sys::Os().LStat(olderPath_.c_str(), &named) == 0 && named.st_ino == st.st_ino &&
      named.st_dev == st.st_dev)
    sys::Os().Unlink(olderPath_.c_str());
  sys::Os().Close(olderFd_);
  olderFd_ = -1;
}

int History::Load() {
  const off_t size = sys::Os().FileSize(fd_);
  if (size < 0) return sys::kDiskReadError;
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
      return sys::kAccessDenied;
    if (WriteAll(fd_, kFileMagic, sizeof kFileMagic, 0) != 0) return sys::kDiskWriteError;
    end_ = sizeof kFileMagic;
    return sys::kIoOk;
  }
  bool damaged = false;
  end_ = ReadRecords(size, false, damaged);
  if (damaged) return SetAsideDamaged(size, end_);
  // What follows the last whole record was cut by a crash: it goes, so nothing appended
  // later can be read together with it.
  if (end_ < size && sys::Os().FTruncate(fd_, end_) != 0) return sys::kDiskWriteError;
  // A history of the first version is written again in the second, whose steps may keep a
  // move; until that succeeds its steps are written as before.
  if (version_ == 1) Compact();
  return sys::kIoOk;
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
      damaged = damaged || !CutShort(fd, at, size);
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

bool History::CutShort(int fd, off_t at, off_t size) {
  uint8_t head[kHeaderSize];
  return at + static_cast<off_t>(kHeaderSize) > size ||
         (ReadAll(fd, head, sizeof head, at) &&
          std::memcmp(head, kRecordMagic, sizeof kRecordMagic) == 0 &&
          at + static_cast<off_t>(kHeaderSize + RecordBodyLength(head)) > size);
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
    return sys::kDiskWriteError;
  }
  notes_.push_back(std::string("The undo history ") + kHistoryName +
                   " was damaged: it is copied to " + aside + ", and the " +
                   std::to_string(steps_.size()) + " steps that could be read are kept.");
  // The history written again holds them; where that cannot be done, what follows them
  // goes from the file (its copy keeps it), so that appending goes on after them.
  if (Compact()) return sys::kIoOk;
  return sys::Os().FTruncate(fd_, end) == 0 ? sys::kIoOk : sys::kDiskWriteError;
}

bool History::ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older) {
  const int fd = older ? olderFd_ : fd_;
  if (at + static_cast<off_t>(kHeaderSize) > size) return false;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd, head, sizeof head, at)) return false;
  Reader r(head, sizeof head);
  const std::vector<uint8_t> magic = r.Bytes(4);
  const auto kind = static_cast<uint8_t>(r.Int(1));
  // The three bytes after the kind are always written zero; a record that has others is
  // damaged here as it is to the search for the record after a damaged one.
  const uint64_t zeros = r.Int(3);
  const auto bodySize = static_cast<uint32_t>(r.Int(4));
  const uint64_t number = r.Int(8);
  const uint64_t hash = r.Int(8);
  if (std::memcmp(magic.data(), kRecordMagic, 4) != 0 || zeros != 0 || bodySize > kMaxBody ||
      at + static_cast<off_t>(kHeaderSize + bodySize) > size)
    return false;
  body.resize(bodySize);
  if (!ReadAll(fd, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) ||
      Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) != hash)
    return false;
  return Replay(kind, number, at, older, body);
}

bool History::Replay(uint8_t kind, uint64_t number, off_t at, bool older,
                     std::vector<uint8_t>& body) {
  const auto bodySize = static_cast<uint32_t>(body.size());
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
  if (err != 0) sys::Os().FTruncate(fd_, end_);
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
  if (sys::Os().FDataSync(fd_) != 0) syncError_ = errno;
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
  bool ok = sys::Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0 &&
            WriteKept(fd, first, kept, at);
  // Whole on disk before it takes the name, so a crash leaves the old or the new one.
  ok = ok && sys::Os().FDataSync(fd) == 0 && sys::Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    sys::Os().Unlink(newPath.c_str());
    sys::Os().Close(fd);
    return false;
  }
  // Every step kept is in the new history: the older file goes. A crash before this leaves
  // it, and the next start sees that the history holds its steps again.
  DropOlder(true);
  sys::Os().SyncDir(dir_);
  sys::Os().Close(fd_);
  fd_ = fd;
  records_ = kept.size() + (steps_.size() - applied_);
  applied_ -= first;
  steps_ = std::move(kept);
  end_ = at;
  version_ = 2;
  return true;
}

bool History::WriteKept(int fd, std::size_t first, std::vector<Entry>& kept, off_t& at) const {
  bool ok = true;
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
  return ok;
}

int History::OpenHere(const char* name, int flags) const {
  const sys::HeldFolder folder(dir_);
  struct stat st {};
  if (!folder.IsOpen() || sys::Os().FStat(folder.Fd(), &st) != 0) return -1;
  if (st.st_dev != dirDev_ || st.st_ino != dirIno_) {
    errno = ENOENT;
    return -1;
  }
  return sys::Os().OpenAt(folder.Fd(), name, flags | O_NOFOLLOW, sys::kDataFileMode);
}

int History::CreateNewHistory() {
  // Made new, never through a link and never into a file that is there: one of another user's
  // would become this user's history. A leftover of this user's own (from a crash) goes.
  const std::string name = std::string(kHistoryName) + kNewSuffix;
  const sys::HeldFolder folder(dir_);
  if (!folder.IsOpen()) return -1;
  struct stat st {};
  if (sys::Os().FStatAt(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      const std::string why =
          name + (S_ISREG(st.st_mode) ? " belongs to another user" : " is not a plain file") +
          ": the undo history is not written there, and its oldest steps stay.";
      if (why != problem_) notes_.push_back(why);  // told once, not at every change
      problem_ = why;
      return -1;
    }
    if (sys::Os().UnlinkAt(folder.Fd(), name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  }
  problem_.clear();
  return sys::Os().OpenAt(folder.Fd(), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, sys::kDataFileMode);
}

bool History::InDirectory(const std::string& absPath, std::string& name) const {
  if (absPath.find('/') == std::string::npos) return false;
  name = sys::BaseName(absPath);
  const std::string dir = sys::DirName(absPath);
  struct stat st {};
  return BareName(name) && sys::Os().LStat(dir.c_str(), &st) == 0 && st.st_dev == dirDev_ &&
         st.st_ino == dirIno_;
}

bool History::Rotate() {
  struct stat st {};
  if (!rotates_ || (sys::Os().LStat(olderPath_.c_str(), &st) == 0 &&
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
  bool ok = sys::Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0 &&
            sys::Os().FDataSync(fd) == 0;
  if (ok && sys::Os().Unlink(olderPath_.c_str()) != 0 && errno != ENOENT) ok = false;
  if (ok && sys::Os().Link(path_.c_str(), olderPath_.c_str()) != 0) {
    ok = false;
    rotates_ = errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK;
  }
  ok = ok && sys::Os().SyncDir(dir_) == 0 && sys::Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    sys::Os().Unlink(newPath.c_str());
    sys::Os().Close(fd);
    return false;
  }
  BecomeOlder(fd);
  return true;
}

void History::BecomeOlder(int fd) {
  sys::Os().SyncDir(dir_);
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
}

}  // namespace store::history_log
