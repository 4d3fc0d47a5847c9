#include "tv/drivers/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The first four end the program; the others stop, continue and resize it.
constexpr std::array<int, 7> kAllSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                            SIGTSTP, SIGCONT, SIGWINCH};
constexpr size_t kResetMax = 1024;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "handlers rely on lock-free atomics");

// Everything a handler touches; written by the program only while no handler can use the
// part being written (the reset bytes live in two slots that take turns).
struct HandlerState {
  std::atomic<int> ttyFd{-1};
  termios original{};
  std::atomic<bool> inScreen{false};
  std::array<std::array<char, kResetMax>, 2> reset{};
  std::array<std::atomic<size_t>, 2> resetLen{};
  std::atomic<int> slot{0};
  std::atomic<int> wakeWrite{-1};
  std::atomic<bool> resize{false};
  std::atomic<bool> resume{false};
  std::atomic<bool> stop{false};
  std::array<struct sigaction, kAllSignals.size()> previous{};
  std::array<bool, kAllSignals.size()> installed{};
};

HandlerState g;

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void Wake() {
  const int fd = g.wakeWrite.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);  // a full pipe is awake already
  }
}

void SetAction(int sig, void (*handler)(int), bool blockAll) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  if (blockAll) {
    sigfillset(&sa.sa_mask);
  } else {
    sigemptyset(&sa.sa_mask);
  }
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// Delivers `sig` again with its default action; the handler running for it blocks it.
void RaiseWithDefaultAction(int sig) {
  SetAction(sig, SIG_DFL, false);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Ends with the signal's default action, so the parent sees how the program died.
[[noreturn]] void DieBy(int sig) {
  RaiseWithDefaultAction(sig);
  _exit(128 + sig);
}

void OnEndingSignal(int sig) {
  TTerminalSignals::LeaveScreenNow();
  DieBy(sig);
}

void OnStop(int sig) {
  const int savedErrno = errno;
  if (g.inScreen.load()) {
    // The event loop stops between two events, after it put the terminal back: whatever
    // the program was doing is finished by then, and nothing is written from here.
    g.stop = true;
    Wake();
  } else {
    // No screen to put back: stop at once, and take this handler back once continued.
    RaiseWithDefaultAction(sig);
    SetAction(sig, OnStop, false);
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  g.resume = true;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  g.resize = true;
  Wake();
  errno = savedErrno;
}

}  // namespace

TTerminalSignals::TTerminalSignals(int ttyFd, const termios& original) {
  g.original = original;
  g.ttyFd = ttyFd;
  g.inScreen = false;
  g.resize = false;
  g.resume = false;
  g.stop = false;
  g.resetLen[0] = g.resetLen[1] = 0;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = fds[0];
    g.wakeWrite = fds[1];
  }
  for (size_t i = 0; i < kAllSignals.size(); ++i) {
    const int sig = kAllSignals[i];
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // Started with the signal ignored (nohup, a shell without job control): keep it so.
    if (old.sa_handler == SIG_IGN) continue;
    g.previous[i] = old;
    g.installed[i] = true;
    if (sig == SIGTSTP) {
      SetAction(sig, OnStop, false);
    } else if (sig == SIGCONT) {
      SetAction(sig, OnContinue, false);
    } else if (sig == SIGWINCH) {
      SetAction(sig, OnResize, false);
    } else {
      SetAction(sig, OnEndingSignal, true);
    }
  }
}

TTerminalSignals::~TTerminalSignals() {
  g.inScreen = false;
  for (size_t i = 0; i < kAllSignals.size(); ++i) {
    if (g.installed[i]) sigaction(kAllSignals[i], &g.previous[i], nullptr);
    g.installed[i] = false;
  }
  const int wakeWrite = g.wakeWrite.exchange(-1);
  if (wakeWrite >= 0) close(wakeWrite);
  if (wakeRead_ >= 0) close(wakeRead_);
  g.ttyFd = -1;
}

void TTerminalSignals::SetResetBytes(std::string_view bytes) {
  const int next = 1 - g.slot.load();
  const size_t n = std::min(bytes.size(), kResetMax);
  std::memcpy(g.reset[static_cast<size_t>(next)].data(), bytes.data(), n);
  g.resetLen[static_cast<size_t>(next)] = n;
  g.slot = next;
}

void TTerminalSignals::SetInScreen(bool inScreen) {
  g.inScreen = inScreen;
}

int TTerminalSignals::WakeFd() const {
  return wakeRead_;
}

void TTerminalSignals::DrainWake() {
  char buf[64];
  while (wakeRead_ >= 0 && read(wakeRead_, buf, sizeof buf) > 0) {
  }
}

bool TTerminalSignals::TakeResize() {
  return g.resize.exchange(false);
}
bool TTerminalSignals::TakeResume() {
  return g.resume.exchange(false);
}
bool TTerminalSignals::TakeStop() {
  return g.stop.exchange(false);
}

bool TTerminalSignals::CanStop() {
  for (size_t i = 0; i < kAllSignals.size(); ++i)
    if (kAllSignals[i] == SIGTSTP) return g.installed[i];
  return false;
}

void TTerminalSignals::StopNow() {
  if (!CanStop()) return;
  RaiseWithDefaultAction(SIGTSTP);  // returns once continued (at once when nobody could)
  SetAction(SIGTSTP, OnStop, false);
  // That continue was this stop's own: the caller takes the screen again.
  g.resume = false;
  g.stop = false;
}

void TTerminalSignals::LeaveScreenNow() {
  const int savedErrno = errno;
  const int fd = g.ttyFd.load();
  if (fd >= 0 && g.inScreen.exchange(false)) {
    const auto slot = static_cast<size_t>(g.slot.load());
    WriteAll(fd, g.reset[slot].data(), g.resetLen[slot].load());
    tcsetattr(fd, TCSANOW, &g.original);
  }
  errno = savedErrno;
}
