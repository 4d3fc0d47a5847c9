#include "sys/printer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "sys/cp437.h"
#include "sys/file_ops.h"
#include "sys/io_result.h"
#include "sys/run_error.h"

namespace sys {

namespace {

bool IsPlainAscii(std::string_view s) {
  // No early exit: the loop stays simple enough for the compiler to vectorise.
  bool plain = true;
  for (const char c : s) plain &= static_cast<unsigned char>(c - 0x20) <= 0x5E;
  return plain;
}

}  // namespace

Printer::~Printer() {
  // Every report flushes at its end, so this only matters for a run cut short; there is no
  // one left to ask, so a failure here just loses the rest.
  if (!buffer_.empty() && (fd_ >= 0 || TryOpen() == 0)) TryWrite();
  CloseQuietly();
}

void Printer::Bind(std::string path) {
  if (!buffer_.empty()) Flush();
  CloseQuietly();
  path_ = std::move(path);
}

void Printer::WriteLine(std::string_view cp437) {
  if (buffer_.capacity() < kBlockSize + 256) buffer_.reserve(2 * kBlockSize);
  // Report lines are nearly all plain ASCII, which is its own UTF-8.
  if (IsPlainAscii(cp437)) {
    buffer_.append(cp437);
  } else {
    buffer_.append(Cp437ToUtf8(cp437));
  }
  buffer_.append("\r\n");
  if (buffer_.size() >= kBlockSize) Flush();
}

void Printer::Flush() {
  if (buffer_.size() == written_) {
    buffer_.clear();
    written_ = 0;
    return;
  }
  for (;;) {
    if (fd_ < 0) {
      if (const int err = TryOpen(); err != 0) {
        Fault(err, CodeFromErrno(err), "open");
        continue;
      }
    }
    const int err = TryWrite();
    if (err == 0) break;
    Fault(err, kDeviceWriteFault, "write");
  }
  buffer_.clear();
  written_ = 0;
}

int Printer::TryOpen() {
  const int fd = Ops().Open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return errno != 0 ? errno : EIO;
  fd_ = fd;
  return 0;
}

int Printer::TryWrite() {
  while (written_ < buffer_.size()) {
    // The file is opened for appending, so the kernel puts every block at its end.
    const off_t end = Ops().FileSize(fd_);
    if (end < 0) return errno != 0 ? errno : EIO;
    const ssize_t put =
        Ops().PWrite(fd_, buffer_.data() + written_, buffer_.size() - written_, end);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno != 0 ? errno : EIO;
    if (put == 0) return ENOSPC;
    written_ += static_cast<std::size_t>(put);
  }
  return 0;
}

void Printer::Fault(int err, int code, std::string_view operation) {
  const std::string message = std::string("Printer error: ") + std::strerror(err);
  if (handler_ && handler_(message)) return;
  RunError(code, operation, path_);
}

void Printer::CloseQuietly() {
  if (fd_ >= 0) Ops().Close(fd_);
  fd_ = -1;
}

Printer& Lpt1() {
  static Printer channel;
  return channel;
}

}  // namespace sys
