#include "store/shared_file.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "store/full_io.h"
#include "store/journal_recovery.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace store {

namespace {

constexpr std::size_t kReadAhead = 65536;

// The files this process has open, by device and inode: every object on one file shares
// one descriptor, so the writer's lock lives as long as any of them is open.
std::map<std::pair<dev_t, ino_t>, SharedFile*>& Registry() {
  static std::map<std::pair<dev_t, ino_t>, SharedFile*> files;
  return files;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd = sys::Os().GetCwd();
  if (cwd.empty()) return path;
  if (cwd.back() != '/') cwd += '/';
  return cwd + path;
}

// Linux says ENOENT both for a missing file and for a missing directory on its way; the
// user is told which, as DOS did (2 file not found, 3 path not found).
int OpenFailureCode(const std::string& path, int err) {
  if (err == ELOOP) return sys::kAccessDenied;  // a link that is not followed
  if (err == ENOENT) {
    // A bare name's folder, and the root, are there.
    if (const std::string dir = sys::DirName(path);
        dir != "/" && path.find('/') != std::string::npos) {
      struct stat st {};
      if (sys::Os().LStat(dir.c_str(), &st) != 0) return sys::kPathNotFound;
    }
  }
  return sys::CodeFromErrno(err);
}

// Reads `n` bytes at `off`; false (errno set) when the file ends first or a read fails.
bool ReadFully(int fd, uint8_t* into, std::size_t n, off_t off) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = sys::Os().PRead(fd, into + got, n - got, off + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;  // shorter than this process knows it: not ours alone
      return false;
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// O_NONBLOCK: a FIFO or a device under a register's name must never hang the open.
constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK;

// Opens the data file `path` in its folder held open: an existing one never through a link
// another user could have made, a new one made with O_EXCL. With `create` a file already
// under the name is opened to be emptied inside the operation (so that it can be undone),
// but never one a link leads to: a link under the name gives way to a new file.
int OpenData(const std::string& path, bool create, bool& created) {
  created = false;
  const sys::HeldFolder folder(sys::DirName(path));
  if (!folder.IsOpen()) return -1;
  const std::string name = sys::BaseName(path);
  if (!create) return sys::OpenInFolder(folder, name, kOpenFlags, 0);
  const int fd = sys::CreateInFolder(folder, name, kOpenFlags);
  if (fd >= 0) {
    created = true;
    return fd;
  }
  if (errno != EEXIST) return -1;
  return sys::Os().OpenAt(folder.Fd(), name.c_str(), kOpenFlags | O_NOFOLLOW, 0);
}

// Journals left by a copy that is gone are rolled back first; the books stay closed to
// changes while a journal is held or where no journal can be made for them.
int BooksOpenFor(const std::string& absPath) {
  const std::string journalDir = JournalDirFor(absPath);
  const int code = RecoverJournals(journalDir);
  if (code == sys::kIoOk && !ReadingOnly() && !JournalFolderProblem(journalDir).empty())
    return sys::kJournalHeld;
  return code;
}

// Block operations build and drop images of whole files (up to 1.4 MB each, a few per
// operation). Left to its defaults the allocator hands such blocks back to the kernel at
// once, and every operation then pays for faulting fresh pages in again, which costs more
// than the operation itself; the memory is kept for the next operation instead.
void KeepFreedBlocks() {
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)once;
}

// Opens `path` as a data file: a regular file, its directory synced when it was made. The
// descriptor with its status, or -1 with `code` set.
int OpenRegular(const std::string& path, const std::string& absPath, bool create, struct stat& st,
                int& code) {
  bool created = false;
  const int fd = OpenData(path, create, created);
  if (fd < 0) {
    code = OpenFailureCode(path, errno);
    return -1;
  }
  code = sys::kIoOk;
  if (sys::Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    code = sys::kAccessDenied;  // a FIFO, a device: no register
  } else if (created && sys::Os().SyncDir(sys::DirName(absPath)) != 0) {
    code = sys::kDiskWriteError;
  }
  if (code == sys::kIoOk) return fd;
  sys::Os().Close(fd);
  return -1;
}

}  // namespace

std::shared_ptr<SharedFile> SharedFile::Acquire(const std::string& path, bool create, int& code) {
  KeepFreedBlocks();
  const std::string absPath = Absolute(path);
  // Books closed to changes are refused before a new file is made in them.
  if (create && (code = BooksOpenFor(absPath)) != sys::kIoOk) return nullptr;
  struct stat st {};
  const int fd = OpenRegular(path, absPath, create, st, code);
  if (fd < 0) return nullptr;
  std::shared_ptr<SharedFile> file = Share(fd, st, absPath, code);
  if (file == nullptr) return nullptr;
  if (create && file->size_ > 0) {
    Transaction emptying;
    if (!file->Truncate(0)) {
      code = sys::kDiskWriteError;
      return nullptr;
    }
  }
  code = sys::kIoOk;
  return file;
}

std::shared_ptr<SharedFile> SharedFile::Share(int fd, struct stat& st, const std::string& absPath,
                                              int& code) {
  const auto found = Registry().find({st.st_dev, st.st_ino});
  if (found != Registry().end()) {
    sys::Os().Close(fd);
    return found->second->shared_from_this();
  }
  // The first object on this file: a journal left by a copy that is gone goes first.
  code = BooksOpenFor(absPath);
  if (code == sys::kIoOk && sys::Os().LockFile(fd) != 0) {
    // A file system without such locks still works; a lock held elsewhere refuses.
    if (errno == EAGAIN || errno == EACCES) code = sys::kSharingViolation;
  }
  if (code == sys::kIoOk && sys::Os().FStat(fd, &st) != 0) code = sys::kDiskReadError;
  if (code != sys::kIoOk) {
    sys::Os().Close(fd);
    return nullptr;
  }
  std::shared_ptr<SharedFile> file(new SharedFile);
  file->fd_ = fd;
  file->dev_ = st.st_dev;
  file->ino_ = st.st_ino;
  file->absPath_ = absPath;
  file->size_ = file->diskSize_ = st.st_size;
  file->stamp_ = StampOf(st);
  Registry()[{st.st_dev, st.st_ino}] = file.get();
  return file;
}

SharedFile::~SharedFile() {
  CloseNow();
}

int SharedFile::CloseNow() {
  if (fd_ < 0) return 0;
  const auto found = Registry().find({dev_, ino_});
  if (found != Registry().end() && found->second == this) Registry().erase(found);
  const int rc = sys::Os().Close(fd_);
  fd_ = -1;
  if (Registry().empty()) ReleaseJournal();
  return rc == 0 ? 0 : errno;
}

bool SharedFile::DiskRead(off_t off, uint8_t* buf, std::size_t n) {
  while (n > 0) {
    if (off >= cacheAt_ && off < cacheAt_ + static_cast<off_t>(cache_.size())) {
      const std::size_t from = static_cast<std::size_t>(off - cacheAt_);
      const std::size_t take = std::min(n, cache_.size() - from);
      std::memcpy(buf, cache_.data() + from, take);
      buf += take;
      off += static_cast<off_t>(take);
      n -= take;
      continue;
    }
    if (off >= diskSize_) {
      std::memset(buf, 0, n);  // never on disk: only changed pages can hold such bytes
      return true;
    }
    // A large read goes straight to the caller; a small one fills the read-ahead block.
    const std::size_t want =
        std::min<std::size_t>(std::max(n, kReadAhead), static_cast<std::size_t>(diskSize_ - off));
    const bool direct = n >= kReadAhead;
    uint8_t* into = buf;
    if (!direct) {
      cache_.resize(want);
      into = cache_.data();
      cacheAt_ = off;
    }
    if (!ReadFully(fd_, into, want, off)) {
      cache_.clear();
      return false;
    }
    if (direct) {
      buf += want;
      off += static_cast<off_t>(want);
      n -= want;
    }
  }
  return true;
}

bool SharedFile::Read(off_t off, uint8_t* buf, std::size_t n) {
  if (off < 0 || off + static_cast<off_t>(n) > size_) {
    errno = EIO;
    return false;
  }
  return ReadOver(changes_, off, buf, n);
}

bool SharedFile::ReadOver(const Extents& runs, off_t off, uint8_t* buf, std::size_t n) {
  const off_t end = off + static_cast<off_t>(n);
  // The run that may cover `off`, then each later one up to `end`.
  auto run = runs.upper_bound(off);
  if (run != runs.begin()) --run;
  while (off < end) {
    while (run != runs.end() && run->first + static_cast<off_t>(run->second.size()) <= off) ++run;
    if (run != runs.end() && run->first <= off) {
      const auto from = static_cast<std::size_t>(off - run->first);
      const std::size_t take =
          std::min<std::size_t>(run->second.size() - from, static_cast<std::size_t>(end - off));
      std::memcpy(buf, run->second.data() + from, take);
      buf += take;
      off += static_cast<off_t>(take);
      continue;
    }
    // Up to the next run, straight from the disk bytes.
    const off_t stop = run == runs.end() ? end : std::min(end, run->first);
    if (!DiskRead(off, buf, static_cast<std::size_t>(stop - off))) return false;
    buf += stop - off;
    off = stop;
  }
  return true;
}

void SharedFile::Join() {
  if (joined_) return;
  joined_ = true;
  Transaction::Join(shared_from_this());
}

bool SharedFile::KeepOriginals(off_t from, off_t to) {
  to = std::min(to, diskSize_);
  while (from < to) {
    // Skip what is kept already; read the gap before the next kept run.
    auto kept = originals_.upper_bound(from);
    if (kept != originals_.begin()) {
      const auto before = std::prev(kept);
      const off_t beforeEnd = before->first + static_cast<off_t>(before->second.size());
      if (beforeEnd > from) {
        from = beforeEnd;
        continue;
      }
    }
    const off_t stop = kept == originals_.end() ? to : std::min(to, kept->first);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stop - from));
    if (!DiskRead(from, bytes.data(), bytes.size())) return false;
    originals_.emplace(from, std::move(bytes));
    from = stop;
  }
  return true;
}

bool SharedFile::Change(off_t off, std::vector<uint8_t>&& bytes) {
  const off_t end = off + static_cast<off_t>(bytes.size());
  if (!KeepOriginals(off, end)) return false;
  // The runs that overlap or touch [off, end) merge with it into one.
  auto first = changes_.upper_bound(off);
  if (first != changes_.begin()) {
    const auto before = std::prev(first);
    if (before->first + static_cast<off_t>(before->second.size()) >= off) first = before;
  }
  auto last = first;
  while (last != changes_.end() && last->first <= end) ++last;
  if (first == last) {
    changes_.emplace(off, std::move(bytes));
    return true;
  }
  const auto lastRun = std::prev(last);
  if (off <= first->first && end >= lastRun->first + static_cast<off_t>(lastRun->second.size())) {
    // It covers every run it meets, as a block written again whole does.
    changes_.erase(first, last);
    changes_.emplace(off, std::move(bytes));
    return true;
  }
  std::vector<uint8_t>& head = first->second;
  const off_t lo = std::min(off, first->first);
  if (lo == first->first && std::next(first) == last) {
    // Inside or at the end of one run, as records written one after another are.
    const auto at = static_cast<std::size_t>(off - lo);
    if (at + bytes.size() > head.size()) head.resize(at + bytes.size());
    std::memcpy(head.data() + at, bytes.data(), bytes.size());
    return true;
  }
  const off_t hi = std::max(end, lastRun->first + static_cast<off_t>(lastRun->second.size()));
  std::vector<uint8_t> merged(static_cast<std::size_t>(hi - lo));
  for (auto r = first; r != last; ++r)
    std::memcpy(merged.data() + (r->first - lo), r->second.data(), r->second.size());
  std::memcpy(merged.data() + (off - lo), bytes.data(), bytes.size());
  changes_.erase(first, last);
  changes_.emplace(lo, std::move(merged));
  return true;
}

bool SharedFile::Write(off_t off, std::vector<uint8_t>&& bytes) {
  if (bytes.empty()) return true;
  Join();
  if (off > size_) {
    // Past the end the file reads as zeros up to the new bytes, as a write there leaves it.
    bytes.insert(bytes.begin(), static_cast<std::size_t>(off - size_), 0);
    off = size_;
  }
  const off_t end = off + static_cast<off_t>(bytes.size());
  if (!Change(off, std::move(bytes))) return false;
  size_ = std::max(size_, end);
  return true;
}

bool SharedFile::Write(off_t off, const uint8_t* buf, std::size_t n) {
  return Write(off, std::vector<uint8_t>(buf, buf + n));
}

bool SharedFile::Truncate(off_t len) {
  if (len >= size_) return true;  // never lengthens
  Join();
  // The bytes cut off must be in the journal.
  if (!KeepOriginals(len, diskSize_)) return false;
  auto run = changes_.lower_bound(len);
  changes_.erase(run, changes_.end());
  if (!changes_.empty()) {
    auto& [at, bytes] = *changes_.rbegin();
    if (at + static_cast<off_t>(bytes.size()) > len)
      bytes.resize(static_cast<std::size_t>(len - at));
  }
  size_ = len;
  return true;
}

bool SharedFile::Differs(off_t off, const std::vector<uint8_t>& bytes) const {
  const off_t end = off + static_cast<off_t>(bytes.size());
  if (end > diskSize_) return true;  // new bytes
  // Every changed byte below the disk length has its original kept.
  auto kept = originals_.upper_bound(off);
  if (kept != originals_.begin()) --kept;
  for (off_t at = off; at < end; ++kept) {
    if (kept == originals_.end() || kept->first > at) return true;
    const auto from = static_cast<std::size_t>(at - kept->first);
    if (from >= kept->second.size()) continue;
    const std::size_t n =
        std::min<std::size_t>(kept->second.size() - from, static_cast<std::size_t>(end - at));
    if (std::memcmp(bytes.data() + (at - off), kept->second.data() + from, n) != 0) return true;
    at += static_cast<off_t>(n);
  }
  return false;
}

bool SharedFile::HasChanges() const {
  if (size_ != diskSize_) return true;
  for (const auto& [at, bytes] : changes_)
    if (Differs(at, bytes)) return true;
  return false;
}

std::vector<SharedFile::Region> SharedFile::OriginalRegions() const {
  std::vector<Region> out;
  out.reserve(originals_.size());
  for (const auto& [at, bytes] : originals_) out.push_back({at, &bytes});
  return out;
}

std::vector<uint8_t> SharedFile::KeptOriginals(off_t from, off_t to) const {
  std::vector<uint8_t> out(static_cast<std::size_t>(std::max<off_t>(to - from, 0)));
  auto kept = originals_.upper_bound(from);
  if (kept != originals_.begin()) --kept;
  for (; kept != originals_.end() && kept->first < to; ++kept) {
    const off_t lo = std::max(from, kept->first);
    const off_t hi = std::min(to, kept->first + static_cast<off_t>(kept->second.size()));
    if (lo < hi)
      std::memcpy(out.data() + (lo - from), kept->second.data() + (lo - kept->first),
                  static_cast<std::size_t>(hi - lo));
  }
  return out;
}

namespace {

bool SameByte(const std::vector<uint8_t>& old, const std::vector<uint8_t>& now, std::size_t i) {
  return i < old.size() && old[i] == now[i];
}

// One past the last differing byte of the stretch whose first differing byte is `first`:
// equal runs shorter than `gap` stay inside it.
std::size_t StretchEnd(const std::vector<uint8_t>& old, const std::vector<uint8_t>& now,
                       std::size_t first, std::size_t gap) {
  const std::size_t n = now.size();
  std::size_t last = first + 1;
  while (last < n) {
    std::size_t j = last;
    while (j < n && j < last + gap && SameByte(old, now, j)) ++j;
    if (j >= n || j == last + gap) break;
    last = j + 1;
  }
  return last;
}

}  // namespace

std::vector<SharedFile::ChangedStretch> SharedFile::Changes() const {
  // Equal stretches shorter than this stay inside one change: a record whose amount and
  // balance changed is one change, not two.
  constexpr std::size_t kJoinGap = 32;
  std::vector<ChangedStretch> out;
  for (const auto& [at, now] : changes_) {
    const off_t oldEnd = std::min(at + static_cast<off_t>(now.size()), diskSize_);
    const std::vector<uint8_t> old = KeptOriginals(at, std::max(oldEnd, at));
    const std::size_t n = now.size();
    std::size_t i = 0;
    while (i < n) {
      // Whole words that match are skipped first: most of a rewritten block is unchanged.
      while (i + 8 <= old.size() && std::memcmp(old.data() + i, now.data() + i, 8) == 0) i += 8;
      while (i < n && SameByte(old, now, i)) ++i;
      if (i >= n) break;
      const std::size_t first = i;
      const std::size_t last = StretchEnd(old, now, first, kJoinGap);
      ChangedStretch c{at + static_cast<off_t>(first), {}, {}};
      if (first < old.size())
        c.before.assign(old.begin() + static_cast<std::ptrdiff_t>(first),
                        old.begin() + static_cast<std::ptrdiff_t>(std::min(last, old.size())));
      c.after.assign(now.begin() + static_cast<std::ptrdiff_t>(first),
                     now.begin() + static_cast<std::ptrdiff_t>(last));
      out.push_back(std::move(c));
      i = last;
    }
  }
  if (size_ < diskSize_) {
    // The part cut off; a change that ends at the new length comes before it.
    ChangedStretch cut{size_, KeptOriginals(size_, diskSize_), {}};
    out.push_back(std::move(cut));
  }
  return out;
}

void SharedFile::NoteMove(const Move& move) {
  move_ = move;
  ++moves_;
}

bool SharedFile::NotedMove(Move& move) const {
  if (moves_ != 1) return false;
  const Move& m = move_;
  if (m.from < 0 || m.to < 0 || m.length <= 0 || m.from == m.to || m.from + m.length > diskSize_ ||
      m.to + m.length > size_)
    return false;
  move = m;
  return true;
}

off_t SharedFile::FirstChange() const {
  off_t first = std::min(size_, diskSize_);
  if (!changes_.empty()) first = std::min(first, changes_.begin()->first);
  return first;
}

bool SharedFile::KeptBytes(bool after, off_t off, std::size_t n,
                           std::vector<std::span<const uint8_t>>& runs) const {
  const Extents& kept = after ? changes_ : originals_;
  const off_t end = off + static_cast<off_t>(n);
  auto run = kept.upper_bound(off);
  if (run != kept.begin()) --run;
  runs.clear();
  for (; off < end; ++run) {
    if (run == kept.end() || run->first > off) return false;
    const off_t runEnd = run->first + static_cast<off_t>(run->second.size());
    if (runEnd <= off) continue;
    const off_t stop = std::min(end, runEnd);
    runs.emplace_back(run->second.data() + (off - run->first),
                      static_cast<std::size_t>(stop - off));
    off = stop;
  }
  return true;
}

bool SharedFile::ReadBefore(off_t off, uint8_t* buf, std::size_t n) {
  if (off < 0 || off + static_cast<off_t>(n) > diskSize_) {
    errno = EIO;
    return false;
  }
  // The disk still holds the file as it was; what the operation keeps of it is the same.
  return ReadOver(originals_, off, buf, n);
}

int SharedFile::Apply() {
  // Runs that hold only what the disk holds are not written.
  for (const auto& [at, bytes] : changes_) {
    if (!Differs(at, bytes)) continue;
    if (const int err = WriteAll(fd_, bytes.data(), bytes.size(), at); err != 0) return err;
  }
  if (size_ < diskSize_) {
    while (sys::Os().FTruncate(fd_, size_) != 0) {
      if (errno != EINTR) return errno;
    }
  }
  if (const int err = SyncData(fd_); err != 0) return err;
  // What this write left is the file as this process knows it; a stamp that cannot be
  // taken matches nothing, so the file is read again rather than trusted.
  struct stat st {};
  stamp_ = sys::Os().FStat(fd_, &st) == 0 ? StampOf(st) : FileStamp{};
  return 0;
}

int SharedFile::RestoreOnDisk() {
  for (const auto& [at, bytes] : originals_) {
    if (const int err = WriteAll(fd_, bytes.data(), bytes.size(), at); err != 0) return err;
  }
  while (sys::Os().FTruncate(fd_, diskSize_) != 0) {
    if (errno != EINTR) return errno;
  }
  cache_.clear();
  return SyncData(fd_);
}

void SharedFile::Committed() {
  moves_ = 0;
  diskSize_ = size_;
  changes_.clear();
  originals_.clear();
  cache_.clear();
  joined_ = false;
}

void SharedFile::Discard() {
  moves_ = 0;
  size_ = diskSize_;
  changes_.clear();
  originals_.clear();
  joined_ = false;
}

bool SharedFile::ChangedOutside() const {
  return !joined_ && ChangedOnDisk();
}

bool SharedFile::ChangedOnDisk() const {
  if (fd_ < 0) return false;
  struct stat st {};
  if (sys::Os().Stat(absPath_.c_str(), &st) != 0) {
    // A name that names nothing any more is left to the opens that meet it and say so;
    // the file held may still have been written.
    return sys::Os().FStat(fd_, &st) == 0 && !SameWritten(stamp_, StampOf(st));
  }
  if (st.st_dev != dev_ || st.st_ino != ino_) return true;
  return !SameStamp(stamp_, StampOf(st));
}

namespace {
unsigned long reloads = 0;
}  // namespace

unsigned long SharedFile::Reloads() {
  return reloads;
}

int SharedFile::Reload() {
  if (fd_ < 0 || joined_) return sys::kIoOk;
  ++reloads;
  struct stat st {};
  int code = sys::kIoOk;
  const int fd = OpenRegular(absPath_, absPath_, false, st, code);
  if (fd < 0) return code;
  const bool other = st.st_dev != dev_ || st.st_ino != ino_;
  if (!other) {
    sys::Os().Close(fd);  // the locks belong to each open description: ours stays held
  } else {
    const auto found = Registry().find({st.st_dev, st.st_ino});
    if (found != Registry().end() || sys::Os().LockFile(fd) != 0) {
      const bool held = found != Registry().end() || errno == EAGAIN || errno == EACCES;
      if (held) {
        sys::Os().Close(fd);
        return sys::kSharingViolation;
      }
    }
    const auto mine = Registry().find({dev_, ino_});
    if (mine != Registry().end() && mine->second == this) Registry().erase(mine);
    sys::Os().Close(fd_);
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    Registry()[{dev_, ino_}] = this;
  }
  size_ = diskSize_ = st.st_size;
  stamp_ = StampOf(st);
  changes_.clear();
  originals_.clear();
  cache_.clear();
  moves_ = 0;
  return sys::kIoOk;
}

std::vector<std::shared_ptr<SharedFile>> SharedFile::FilesChangedOutside() {
  std::vector<std::shared_ptr<SharedFile>> changed;
  for (const auto& [key, file] : Registry())
    if (file->ChangedOutside()) changed.push_back(file->shared_from_this());
  return changed;
}

}  // namespace store
