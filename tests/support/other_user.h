#pragma once
// Another user, for the tests of a shared data folder: a forked child that takes uid and gid
// kOtherUid (the tests run as root) and does its part. Header only.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace tw_test {

inline constexpr uid_t kOtherUid = 1234;

// Runs `body` in a child process as the other user; its exit status (0: it did its part).
inline int AsOtherUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) std::_Exit(90);
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The other user's file `path`, that everyone may read and write, holding `text`; 0 when made.
inline int PlantFileAsOtherUser(const std::string& path, const std::string& text) {
  return AsOtherUser([&] {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0666);
    return fd >= 0 && ::fchmod(fd, 0666) == 0 &&
                   ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())
               ? 0
               : 1;
  });
}

}  // namespace tw_test
