#pragma once
// What the benchmarks that run operations on the record files share: the 32,767-record
// checkbook they start from, and its files written as the program would find them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/check_file.h"
#include "tests/support/record_bytes.h"

namespace bench_support {

constexpr int32_t kRegisterRecords = 32767;

// Record k of that checkbook; its running balance is the caller's to set.
inline TCheckRec RegisterCheck(int32_t k) {
  TCheckRec r;
  r.Description = "Payee number " + std::to_string(k);
  r.Year = static_cast<uint16_t>(1990 + k % 5);
  r.Month = static_cast<uint16_t>(1 + k % 12);
  r.Day = static_cast<uint16_t>(1 + k % 28);
  r.TransType = static_cast<uint16_t>(k % 7);
  r.CheckNum = static_cast<int16_t>(k % 10000);
  r.Amount = Real48::FromDouble((k % 200 - 100) * 1.25);
  return r;
}

using tw_test::Put;

// Written straight and synced, so an operation's sync pays only for its own writes; `mode`
// is that of a file made here.
inline void SaveSynced(const std::string& path, const std::vector<uint8_t>& bytes,
                       mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

}  // namespace bench_support
