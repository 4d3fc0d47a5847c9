#pragma once
// Another program that writes a file while an operation of this one is under way: after the
// checks made before it began, at the first open or read the operation makes. Installed
// with sys::SetEnv for as long as the test needs it.
#include <functional>
#include <utility>

#include "store/transaction.h"
#include "sys/env.h"

namespace tw_test {

class WritesDuringAnOperation : public sys::Env {
 public:
  std::function<void()> write;  // run once; empty afterwards

  int Open(const char* path, int flags, mode_t mode) override {
    Meanwhile();
    return Env::Open(path, flags, mode);
  }
  ssize_t PRead(int fd, void* buf, size_t n, off_t off) override {
    Meanwhile();
    return Env::PRead(fd, buf, n, off);
  }

 private:
  void Meanwhile() {
    if (!write || !store::Transaction::Active()) return;
    std::function<void()> w = std::move(write);
    write = nullptr;
    w();
  }
};

}  // namespace tw_test
