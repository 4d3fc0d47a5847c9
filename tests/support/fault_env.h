#pragma once
// A crash, a power loss or a full disk at any one call of an operation, for the tests that
// cut every call in turn. Install it with sys::SetEnv for as long as the test needs it.
// Header only, like the other environments here.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sys/env.h"

namespace tw_test {

// The calls that change what is on disk, counted; from the crash point on each of them is
// dropped (it reports success and changes nothing, the crash point itself writing only the
// first half of its bytes, as a write cut by a power loss), or, in the failing mode, the
// call at that point fails with ENOSPC and the rest go through. In the power-loss modes the
// crash point also takes away what no sync made last: every write since the last sync of
// its file is undone (wholly, or the second half of each), every truncation put back, and
// every file made since its folder was last synced removed. The undo history writes its step
// on a thread of its own: the calls are counted in the order they come.
class FaultEnv : public sys::Env {
 public:
  enum Mode { kCrash, kFail, kPowerLoss, kPowerLossInPart };
  FaultEnv(Mode mode, int at) : mode_(mode), at_(at) {}
  ~FaultEnv() override {
    for (auto& [id, file] : unsynced_) ::close(file.fd);
  }
  int calls = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if ((flags & O_CREAT) != 0) {
      switch (Step()) {
        case kThrough:
          break;
        case kFailNow:
          return Refuse();
        default:
          // A dead process makes nothing: an anonymous file stands in for the one it opens.
          return ::memfd_create("crashed", MFD_CLOEXEC);
      }
      struct stat st {};
      const bool existed = ::lstat(path, &st) == 0;
      const int fd = Env::Open(path, flags, mode);
      if (fd >= 0 && !existed && PowerLoss()) made_.emplace_back(path);
      return fd;
    }
    return Env::Open(path, flags, mode);
  }
  // A name in a folder held open is counted and cut as the same path opened.
  int OpenAt(int dirFd, const char* name, int flags, mode_t mode) override {
    if (name[0] == '/') return Open(name, flags, mode);
    const std::string dir = Env::ReadLink(("/proc/self/fd/" + std::to_string(dirFd)).c_str());
    return Open((dir + "/" + name).c_str(), flags, mode);
  }
  ssize_t PWrite(int fd, const void* buf, size_t n, off_t off) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    switch (Step()) {
      case kThrough:
        Remember(fd, off, n);
        return Env::PWrite(fd, buf, n, off);
      case kFailNow:
        return Refuse();
      case kCrashNow:
        if (!PowerLoss()) Env::PWrite(fd, buf, n / 2, off);
        return static_cast<ssize_t>(n);
      default:
        return static_cast<ssize_t>(n);
    }
  }
  int FTruncate(int fd, off_t len) override {
    return Gate([&] {
      Remember(fd, len, 0);
      return Env::FTruncate(fd, len);
    });
  }
  // No real sync: a dead process loses nothing the kernel holds, and what a power loss
  // takes is played here. (Real syncs made the loops over every call many times slower.)
  int FSync(int fd) override {
    return Gate([&] { return Synced(fd, 0); });
  }
  int FDataSync(int fd) override {
    return Gate([&] { return Synced(fd, 0); });
  }
  int Unlink(const char* path) override {
    return Gate([&] { return Env::Unlink(path); });
  }
  int UnlinkAt(int dirFd, const char* name, int flags) override {
    return Gate([&] { return Env::UnlinkAt(dirFd, name, flags); });
  }
  int Rename(const char* from, const char* to) override {
    return Gate([&] { return Env::Rename(from, to); });
  }
  int Link(const char* from, const char* to) override {
    return Gate([&] { return Env::Link(from, to); });
  }

 private:
  enum Outcome { kThrough, kFailNow, kCrashNow, kCrashed };
  using FileId = std::pair<dev_t, ino_t>;
  // What a write or a truncation since the last sync changed: the bytes it covered and the
  // length before it.
  struct Change {
    off_t at;
    std::vector<uint8_t> old;
    std::size_t written;
    off_t oldSize;
  };
  struct Unsynced {
    int fd;  // a copy of the descriptor, for undoing after the program closed its own
    std::vector<Change> changes;
  };

  bool PowerLoss() const { return mode_ == kPowerLoss || mode_ == kPowerLossInPart; }
  Outcome Step() {
    if (crashed_) return kCrashed;
    if (++calls != at_) return kThrough;
    if (mode_ == kFail) return kFailNow;
    crashed_ = true;
    if (PowerLoss()) LoseUnsynced();
    return kCrashNow;
  }
  void Remember(int fd, off_t at, std::size_t n) {
    if (!PowerLoss()) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const FileId id{st.st_dev, st.st_ino};
    auto found = unsynced_.find(id);
    if (found == unsynced_.end()) found = unsynced_.emplace(id, Unsynced{::dup(fd), {}}).first;
    Change c{at, {}, n, st.st_size};
    // For a write the bytes it covers; for a truncation the bytes it cuts off.
    const off_t end = n > 0 ? std::min<off_t>(at + static_cast<off_t>(n), st.st_size) : st.st_size;
    if (end > at) {
      c.old.resize(static_cast<std::size_t>(end - at));
      if (::pread(fd, c.old.data(), c.old.size(), at) != static_cast<ssize_t>(c.old.size()))
        c.old.clear();
    }
    found->second.changes.push_back(std::move(c));
  }
  int Synced(int fd, int rc) {
    struct stat st {};
    if (rc != 0 || ::fstat(fd, &st) != 0) return rc;
    if (S_ISDIR(st.st_mode)) {
      made_.clear();  // the names made in it are on disk
    } else if (auto found = unsynced_.find({st.st_dev, st.st_ino}); found != unsynced_.end()) {
      ::close(found->second.fd);
      unsynced_.erase(found);
    }
    return rc;
  }
  // The power goes: what was not synced is undone, newest first.
  void LoseUnsynced() {
    for (auto& [id, file] : unsynced_) {
      for (auto c = file.changes.rbegin(); c != file.changes.rend(); ++c) {
        if (c->written == 0) {  // a truncation: the length and the bytes cut off come back
          ::ftruncate(file.fd, c->oldSize);
          if (!c->old.empty()) ::pwrite(file.fd, c->old.data(), c->old.size(), c->at);
          continue;
        }
        // A write: in part, only its second half is lost (a single byte stays).
        const std::size_t keep = mode_ == kPowerLossInPart ? (c->written + 1) / 2 : 0;
        if (c->old.size() > keep)
          ::pwrite(file.fd, c->old.data() + keep, c->old.size() - keep,
                   c->at + static_cast<off_t>(keep));
        if (c->at + static_cast<off_t>(c->written) > c->oldSize)
          ::ftruncate(file.fd, std::max(c->oldSize, c->at + static_cast<off_t>(keep)));
      }
    }
    for (const std::string& path : made_) ::unlink(path.c_str());
  }
  int Refuse() {
    errno = ENOSPC;
    return -1;
  }
  template <typename Call>
  int Gate(Call call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    switch (Step()) {
      case kThrough:
        return call();
      case kFailNow:
        return Refuse();
      default:
        return 0;
    }
  }
  Mode mode_;
  int at_;
  bool crashed_ = false;
  std::map<FileId, Unsynced> unsynced_;
  std::vector<std::string> made_;
  std::mutex mutex_;
};

}  // namespace tw_test
