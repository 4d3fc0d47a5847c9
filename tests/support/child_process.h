#pragma once
// Runs a part of a test in a forked child, where a limit it sets or a crash stays its own.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tw_test {

// AddressSanitizer reserves terabytes of address space: no address-space limit fits beside it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// An exception that left the child's `body`: in the program it would end in an abort.
constexpr int kChildThrew = 99;

// The exit status of a child that runs `body` (kChildThrew when an exception left it), or -1
// when it has not ended within 10 s (it is then killed) or was ended by a signal: a hang fails
// the test instead of stopping the run. The child never goes on into the test's own code.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = kChildThrew;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  for (int waited = 0; waited < 1000; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace tw_test
