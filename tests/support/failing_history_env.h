#pragma once
// An environment whose writes to the undo history fail with `err` while `failing` is set, as on
// a full disk (ENOSPC) or a failing one (EIO); every other call goes through.
#include <cerrno>
#include <string>

#include "store/history.h"
#include "sys/env.h"

namespace tw_test {

class FailingHistoryEnv : public sys::Env {
 public:
  explicit FailingHistoryEnv(int err = ENOSPC) : err_(err) {}
  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = Env::Open(path, flags, mode);
    if (fd >= 0 && std::string(path).ends_with(std::string("/") + store::kHistoryName))
      history_ = fd;
    return fd;
  }
  int OpenAt(int dirFd, const char* name, int flags, mode_t mode) override {
    const int fd = Env::OpenAt(dirFd, name, flags, mode);
    if (fd >= 0 && std::string(name) == store::kHistoryName) history_ = fd;
    return fd;
  }
  ssize_t PWrite(int fd, const void* buf, size_t n, off_t off) override {
    if (failing && fd == history_) {
      errno = err_;
      return -1;
    }
    return Env::PWrite(fd, buf, n, off);
  }
  bool failing = true;

 private:
  int err_;
  int history_ = -1;
};

}  // namespace tw_test
