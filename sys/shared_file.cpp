#include "sys/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/transaction.h"

namespace sys {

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
  std::string cwd = Os().GetCwd();
  if (cwd.empty()) return path;
  if (cwd.back() != '/') cwd += '/';
  return cwd + path;
}

std::string DirOf(const std::string& absPath) {
  const std::size_t slash = absPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : absPath.substr(0, slash);
}

// Linux says ENOENT both for a missing file and for a missing directory on its way; the
// user is told which, as DOS did (2 file not found, 3 path not found).
int OpenFailureCode(const std::string& path, int err) {
  if (err == ENOENT) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st {};
      if (Os().LStat(path.substr(0, slash).c_str(), &st) != 0) return kPathNotFound;
    }
  }
  return CodeFromErrno(err);
}

// O_NONBLOCK: a FIFO or a device under a register's name must never hang the open.
constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK;

int OpenData(const std::string& path, bool create, bool& created) {
  created = false;
  if (create) {
    const int fd = Os().Open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return Os().Open(path.c_str(), kOpenFlags, 0);
}

}  // namespace

std::shared_ptr<SharedFile> SharedFile::Acquire(const std::string& path, bool create, int& code) {
  bool created = false;
  const int fd = OpenData(path, create, created);
  if (fd < 0) {
    code = OpenFailureCode(path, errno);
    return nullptr;
  }
  struct stat st {};
  if (Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    code = kAccessDenied;  // a FIFO, a device: no register
    Os().Close(fd);
    return nullptr;
  }
  const std::string absPath = Absolute(path);
  if (created && Os().SyncDir(DirOf(absPath)) != 0) {
    code = kDiskWriteError;
    Os().Close(fd);
    return nullptr;
  }

  std::shared_ptr<SharedFile> file;
  const auto found = Registry().find({st.st_dev, st.st_ino});
  if (found != Registry().end()) {
    Os().Close(fd);
    file = found->second->shared_from_this();
  } else {
    // The first object on this file: a journal left by a copy that is gone goes first.
    code = RecoverJournals(JournalDirFor(absPath));
    if (code == kIoOk && Os().LockFile(fd) != 0) {
      // A file system without such locks still works; a lock held elsewhere refuses.
      if (errno == EAGAIN || errno == EACCES) code = kSharingViolation;
    }
    if (code == kIoOk && Os().FStat(fd, &st) != 0) code = kDiskReadError;
    if (code != kIoOk) {
      Os().Close(fd);
      return nullptr;
    }
    file.reset(new SharedFile);
    file->fd_ = fd;
    file->dev_ = st.st_dev;
    file->ino_ = st.st_ino;
    file->absPath_ = absPath;
    file->size_ = file->diskSize_ = st.st_size;
    Registry()[{st.st_dev, st.st_ino}] = file.get();
  }

  if (create && file->size_ > 0) {
    Transaction emptying;
    if (!file->Truncate(0)) {
      code = kDiskWriteError;
      return nullptr;
    }
  }
  code = kIoOk;
  return file;
}

SharedFile::~SharedFile() {
  CloseNow();
}

int SharedFile::CloseNow() {
  if (fd_ < 0) return 0;
  const auto found = Registry().find({dev_, ino_});
  if (found != Registry().end() && found->second == this) Registry().erase(found);
  const int rc = Os().Close(fd_);
  fd_ = -1;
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
    std::size_t got = 0;
    while (got < want) {
      const ssize_t r = Os().PRead(fd_, into + got, want - got, off + static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        if (r == 0) errno = EIO;  // shorter than this process knows it: not ours alone
        cache_.clear();
        return false;
      }
      got += static_cast<std::size_t>(r);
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
  const off_t end = off + static_cast<off_t>(n);
  while (off < end) {
    const off_t index = off / static_cast<off_t>(kPageSize);
    const auto page = pages_.lower_bound(index);
    if (page != pages_.end() && page->first == index) {
      const std::size_t from = static_cast<std::size_t>(off - index * kPageSize);
      const std::size_t take = std::min<std::size_t>(kPageSize - from, end - off);
      std::memcpy(buf, page->second.current.data() + from, take);
      buf += take;
      off += static_cast<off_t>(take);
      continue;
    }
    // Up to the next changed page, straight from the disk bytes.
    const off_t stop = page == pages_.end()
                           ? end
                           : std::min<off_t>(end, page->first * static_cast<off_t>(kPageSize));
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

SharedFile::Page* SharedFile::PageFor(off_t index) {
  const auto found = pages_.find(index);
  if (found != pages_.end()) return &found->second;
  Page page;
  const off_t start = index * static_cast<off_t>(kPageSize);
  const auto onDisk = static_cast<std::size_t>(std::clamp<off_t>(diskSize_ - start, 0, kPageSize));
  // Read once into the page sized in full, then copied: every page of a large operation
  // passes here, so each pass over its bytes counts.
  page.current.resize(kPageSize);
  if (onDisk > 0 && !DiskRead(start, page.current.data(), onDisk)) return nullptr;
  page.original.assign(page.current.begin(), page.current.begin() + static_cast<long>(onDisk));
  return &pages_.emplace(index, std::move(page)).first->second;
}

bool SharedFile::Write(off_t off, const uint8_t* buf, std::size_t n) {
  if (n == 0) return true;
  Join();
  const off_t end = off + static_cast<off_t>(n);
  while (off < end) {
    const off_t index = off / static_cast<off_t>(kPageSize);
    Page* page = PageFor(index);
    if (page == nullptr) return false;
    const std::size_t from = static_cast<std::size_t>(off - index * kPageSize);
    const std::size_t take = std::min<std::size_t>(kPageSize - from, end - off);
    std::memcpy(page->current.data() + from, buf, take);
    buf += take;
    off += static_cast<off_t>(take);
  }
  size_ = std::max(size_, end);
  return true;
}

bool SharedFile::Truncate(off_t len) {
  if (len >= size_) return true;  // never lengthens
  Join();
  // The bytes cut off must be in the journal: their pages are taken as changed.
  const auto pageSize = static_cast<off_t>(kPageSize);
  const off_t last = (std::max(diskSize_, size_) + pageSize - 1) / pageSize;
  for (off_t index = len / static_cast<off_t>(kPageSize); index < last; ++index) {
    if (index * static_cast<off_t>(kPageSize) >= diskSize_) break;
    if (PageFor(index) == nullptr) return false;
  }
  size_ = len;
  return true;
}

bool SharedFile::HasChanges() const {
  if (size_ != diskSize_) return true;
  for (const auto& [index, page] : pages_) {
    const off_t start = index * static_cast<off_t>(kPageSize);
    const std::size_t live =
        static_cast<std::size_t>(std::clamp<off_t>(size_ - start, 0, kPageSize));
    if (live != page.original.size() ||
        std::memcmp(page.current.data(), page.original.data(), live) != 0) {
      return true;
    }
  }
  return false;
}

std::vector<SharedFile::Region> SharedFile::OriginalRegions() const {
  std::vector<Region> out;
  for (const auto& [index, page] : pages_) {
    if (page.original.empty()) continue;
    out.push_back({index * static_cast<off_t>(kPageSize), &page.original});
  }
  return out;
}

namespace {

int WriteAll(int fd, const uint8_t* buf, std::size_t n, off_t off) {
  while (n > 0) {
    const ssize_t w = Os().PWrite(fd, buf, n, off);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;
    buf += w;
    n -= static_cast<std::size_t>(w);
    off += w;
  }
  return 0;
}

int SyncData(int fd) {
  while (Os().FDataSync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int SharedFile::Apply() {
  // Runs of adjacent pages go out in one write each; unchanged pages not at all.
  std::vector<uint8_t> run;
  run.reserve(std::min<std::size_t>(pages_.size() * kPageSize, static_cast<std::size_t>(size_)));
  off_t runAt = -1;
  auto flush = [&]() -> int {
    if (run.empty()) return 0;
    const int err = WriteAll(fd_, run.data(), run.size(), runAt);
    run.clear();
    return err;
  };
  for (const auto& [index, page] : pages_) {
    const off_t start = index * static_cast<off_t>(kPageSize);
    const std::size_t live =
        static_cast<std::size_t>(std::clamp<off_t>(size_ - start, 0, kPageSize));
    const bool same = live == page.original.size() &&
                      std::memcmp(page.current.data(), page.original.data(), live) == 0;
    if (live == 0 || same || start != runAt + static_cast<off_t>(run.size())) {
      if (const int err = flush(); err != 0) return err;
    }
    if (live == 0 || same) continue;
    if (run.empty()) runAt = start;
    run.insert(run.end(), page.current.begin(), page.current.begin() + static_cast<long>(live));
  }
  if (const int err = flush(); err != 0) return err;
  if (size_ < diskSize_) {
    while (Os().FTruncate(fd_, size_) != 0) {
      if (errno != EINTR) return errno;
    }
  }
  return SyncData(fd_);
}

int SharedFile::RestoreOnDisk() {
  for (const auto& [index, page] : pages_) {
    if (page.original.empty()) continue;
    if (const int err = WriteAll(fd_, page.original.data(), page.original.size(),
                                 index * static_cast<off_t>(kPageSize));
        err != 0) {
      return err;
    }
  }
  while (Os().FTruncate(fd_, diskSize_) != 0) {
    if (errno != EINTR) return errno;
  }
  cache_.clear();
  return SyncData(fd_);
}

void SharedFile::Committed() {
  diskSize_ = size_;
  pages_.clear();
  cache_.clear();
  joined_ = false;
}

void SharedFile::Discard() {
  size_ = diskSize_;
  pages_.clear();
  joined_ = false;
}

}  // namespace sys
