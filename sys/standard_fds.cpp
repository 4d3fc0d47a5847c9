#include "sys/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sys {

// The plain calls, not sys::Env: this runs first in main, before anything is installed, and
// touches descriptors 0 to 2 only.
void OpenMissingStandardFds() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Not close-on-exec: a child started later keeps the same harmless descriptor.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) continue;
    // The lowest free number comes back, which is `fd` as the ones below it are open.
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace sys
