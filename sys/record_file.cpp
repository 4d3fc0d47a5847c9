/*
 * Turns record numbers into byte offsets on one descriptor and moves whole records there. Each
 * transfer carries its own offset, so no file position is shared between calls. What the methods
 * share is fd_, which is -1 while closed, and path_, which outlives Close so that Reopen and the
 * error reports can still use it.
 */
#include "sys/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "sys/file_ops.h"
#include "sys/io_result.h"
#include "sys/run_error.h"

namespace sys {

namespace {

// Linux says ENOENT both for a missing file and for a missing directory on its way; the
// user is told which, as DOS did (2 file not found, 3 path not found).
int OpenFailureCode(const std::string& path, int err) {
  if (err == ENOENT) {
    const std::size_t slash = path.rfind('/');
    // A name directly under the root ("/A.DAT", slash at 0) or without a slash skips the directory
    // check and keeps the plain errno mapping.
    if (slash != std::string::npos && slash > 0) {
      struct stat st {};
      if (::stat(path.substr(0, slash).c_str(), &st) != 0) return kPathNotFound;
    }
  }
  return CodeFromErrno(err);
}

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) Ops().Close(fd_);
}

int RecordFile::Open(const std::string& path, bool create) {
  if (fd_ >= 0) {
    Ops().Close(fd_);
    fd_ = -1;
  }
  // Stored before the attempt, so after a failed open Reopen tries this same name.
  path_ = path;
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  const int fd = Ops().Open(path_.c_str(), flags, 0666);
  const int code = fd < 0 ? OpenFailureCode(path_, errno) : kIoOk;
  if (fd >= 0) fd_ = fd;
  SetIOResult(code);
  return code;
}

int RecordFile::Reopen() {
  return Open(path_, false);
}

int RecordFile::Close() {
  int code = kFileNotOpen;
  if (fd_ >= 0) {
    code = Ops().Close(fd_) != 0 ? CodeFromErrno(errno) : kIoOk;
    // Forgotten even when the close failed: Linux has released the number by then, and a second
    // close could hit another file.
    fd_ = -1;
  }
  SetIOResult(code);
  return code;
}

int32_t RecordFile::Count() {
  if (fd_ < 0) Fail(kFileNotOpen, "size");
  const off_t size = Ops().FileSize(fd_);
  if (size < 0) Fail(kDiskReadError, "size");
  const off_t n = size / static_cast<off_t>(recordSize_);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

void RecordFile::Read(int32_t pos, uint8_t* buf, int32_t n) {
  if (fd_ < 0) Fail(kFileNotOpen, "read");
  if (pos < 0 || n < 0) Fail(kDiskReadError, "read");
  const std::size_t total = recordSize_ * static_cast<std::size_t>(n);
  // Widened before multiplying: record 20,000,000 of 128 bytes starts at 2,560,000,000, beyond
  // int32_t.
  const off_t base = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  std::size_t done = 0;
  while (done < total) {
    // A short read goes on where it stopped: for 256 bytes at 384, after 100 arrive the next call
    // asks for 156 at 484.
    const ssize_t got = Ops().PRead(fd_, buf + done, total - done, base + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail(kDiskReadError, "read");  // an error, or the end of the file
    done += static_cast<std::size_t>(got);
  }
}

void RecordFile::Write(int32_t pos, const uint8_t* buf, int32_t n) {
  if (fd_ < 0) Fail(kFileNotOpen, "write");
  if (pos < 0 || n < 0) Fail(kDiskWriteError, "write");
  const std::size_t total = recordSize_ * static_cast<std::size_t>(n);
  const off_t base = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  std::size_t done = 0;
  while (done < total) {
    const ssize_t put =
        Ops().PWrite(fd_, buf + done, total - done, base + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop for ever.
    if (put <= 0) Fail(kDiskWriteError, "write");
    done += static_cast<std::size_t>(put);
  }
}

void RecordFile::Truncate(int32_t pos) {
  if (fd_ < 0) Fail(kFileNotOpen, "truncate");
  if (pos < 0) Fail(kDiskWriteError, "truncate");
  const off_t len = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  while (Ops().FTruncate(fd_, len) != 0) {
    if (errno != EINTR) Fail(kDiskWriteError, "truncate");
  }
}

// Callers carry on as if their checks held, so this must not return.
void RecordFile::Fail(int code, const char* operation) const {
  RunError(code, operation, path_);
}

}  // namespace sys
