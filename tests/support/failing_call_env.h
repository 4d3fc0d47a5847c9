#pragma once
// Fails one kind of call, the `nth` time it is made on the named file, with a chosen errno;
// every other call goes through. For the tests that show a failed call reaching the user as
// the message the program gives for it. Install it with sys::SetEnv for as long as needed.
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sys/env.h"

namespace tw_test {

class FailingCallEnv : public sys::Env {
 public:
  enum Call {
    kOpen,
    kRead,
    kWrite,
    kLSeek,
    kFTruncate,
    kFChmod,
    kSetNonBlocking,
    kFStat,
    kStat,
    kAccess,
    kListDir,
    kMemoryFile
  };
  // `name` is the last part of the path the call names, or of the path its descriptor was
  // opened by (a memory file: the name it was made with); empty, any file.
  FailingCallEnv(Call call, std::string name, int err, int nth = 1)
      : call_(call), name_(std::move(name)), err_(err), nth_(nth) {}
  int Failed() const { return failed_; }

  int Open(const char* path, int flags, mode_t mode) override {
    if (Cut(kOpen, Named(path))) return -1;
    return Opened(Env::Open(path, flags, mode), path);
  }
  int OpenAt(int dirFd, const char* name, int flags, mode_t mode) override {
    if (Cut(kOpen, Named(name))) return -1;
    return Opened(Env::OpenAt(dirFd, name, flags, mode), name);
  }
  int MemoryFile(const char* name) override {
    if (Cut(kMemoryFile, Named(name))) return -1;
    return Opened(Env::MemoryFile(name), name);
  }
  int Close(int fd) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      fds_.erase(fd);
    }
    return Env::Close(fd);
  }
  ssize_t Read(int fd, void* buf, size_t n) override {
    return Cut(kRead, Held(fd)) ? -1 : Env::Read(fd, buf, n);
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    return Cut(kWrite, Held(fd)) ? -1 : Env::Write(fd, buf, n);
  }
  off_t LSeek(int fd, off_t off, int whence) override {
    return Cut(kLSeek, Held(fd)) ? -1 : Env::LSeek(fd, off, whence);
  }
  int FTruncate(int fd, off_t len) override {
    return Cut(kFTruncate, Held(fd)) ? -1 : Env::FTruncate(fd, len);
  }
  int FChmod(int fd, mode_t mode) override {
    return Cut(kFChmod, Held(fd)) ? -1 : Env::FChmod(fd, mode);
  }
  int SetNonBlocking(int fd, bool on) override {
    return Cut(kSetNonBlocking, Held(fd)) ? -1 : Env::SetNonBlocking(fd, on);
  }
  int FStat(int fd, struct stat* st) override {
    return Cut(kFStat, Held(fd)) ? -1 : Env::FStat(fd, st);
  }
  int Stat(const char* path, struct stat* st) override {
    return Cut(kStat, Named(path)) ? -1 : Env::Stat(path, st);
  }
  int Access(const char* path, int mode) override {
    return Cut(kAccess, Named(path)) ? -1 : Env::Access(path, mode);
  }
  int ListDir(const char* path, std::vector<sys::DirEntry>& entries) override {
    return Cut(kListDir, Named(path)) ? -1 : Env::ListDir(path, entries);
  }

 private:
  bool Named(std::string_view path) const {
    if (name_.empty() || path == name_) return true;
    return path.size() > name_.size() && path.ends_with(name_) &&
           path[path.size() - name_.size() - 1] == '/';
  }
  bool Held(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return name_.empty() || fds_.count(fd) != 0;
  }
  int Opened(int fd, std::string_view path) {
    if (fd >= 0 && Named(path)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      fds_.insert(fd);
    }
    return fd;
  }
  // Whether this call fails; errno is then set.
  bool Cut(Call call, bool named) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (call != call_ || !named || ++seen_ != nth_) return false;
    ++failed_;
    errno = err_;
    return true;
  }

  Call call_;
  std::string name_;
  int err_;
  int nth_;
  int seen_ = 0;
  int failed_ = 0;
  std::set<int> fds_;  // the descriptors open on the named file
  std::mutex mutex_;
};

}  // namespace tw_test
