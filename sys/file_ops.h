#pragma once
// The POSIX calls behind record files, behind an interface so a test can wrap it and
// inject a failure (no space, read error) at the Nth call.
#include <sys/types.h>

#include <cstddef>

namespace sys {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Each returns what the POSIX call returns and leaves errno set on failure.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t PRead(int fd, void* buf, size_t n, off_t off);
  virtual ssize_t PWrite(int fd, const void* buf, size_t n, off_t off);
  virtual int FTruncate(int fd, off_t len);
  virtual off_t FileSize(int fd);  // -1 on failure
};

// The operations in force; tests install their own and restore the default after.
FileOps& Ops();
void SetOps(FileOps* ops);  // nullptr restores the plain POSIX operations

}  // namespace sys
