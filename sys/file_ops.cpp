/*
 * Forwards file calls to POSIX through a replaceable object, which callers reach through Ops().
 */
#include "sys/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

int FileOps::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int FileOps::Close(int fd) {
  return ::close(fd);
}
ssize_t FileOps::PRead(int fd, void* buf, size_t n, off_t off) {
  return ::pread(fd, buf, n, off);
}
ssize_t FileOps::PWrite(int fd, const void* buf, size_t n, off_t off) {
  return ::pwrite(fd, buf, n, off);
}
int FileOps::FTruncate(int fd, off_t len) {
  return ::ftruncate(fd, len);
}

off_t FileOps::FileSize(int fd) {
  struct stat st {};
  // An empty file has size 0, so failure needs the distinct value -1.
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

namespace {
FileOps plainOps;
FileOps* current = &plainOps;
}  // namespace

FileOps& Ops() {
  return *current;
}
void SetOps(FileOps* ops) {
  // The pointer is not owned, so an installed object must outlive its use.
  current = ops != nullptr ? ops : &plainOps;
}

}  // namespace sys
