/*
 * Repeats positioned system calls until the whole range is done, moving pointer, count and offset
 * together, so the descriptor's own file position plays no part.
 */
#include "store/full_io.h"

#include <cerrno>

#include "sys/env.h"

namespace store {

int WriteAll(int fd, const uint8_t* data, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = sys::Os().PWrite(fd, data, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    // A zero return sets no errno, and going on would loop forever with `n` unchanged.
    if (w == 0) return ENOSPC;
    data += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return 0;
}

bool ReadAll(int fd, uint8_t* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t r = sys::Os().PRead(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

int SyncData(int fd) {
  while (sys::Os().FDataSync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace store
