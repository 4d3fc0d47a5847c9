#include "upgrade/key_wait.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct termios savedTerm;
volatile sig_atomic_t termSaved = 0;

void RestoreTerminal() {
  if (termSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerm);
}

// Puts the terminal back, then lets the signal end the program as it would have.
void OnSignal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void ReadOneByte() {
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void WaitForKey() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerm) != 0) {
    ReadOneByte();
    return;
  }
  struct sigaction act {};
  act.sa_handler = OnSignal;
  sigemptyset(&act.sa_mask);
  struct sigaction old[sizeof kSignals / sizeof kSignals[0]];
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &act, &old[i]);
  }
  termSaved = 1;

  struct termios raw = savedTerm;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  ReadOneByte();
  // TCSAFLUSH also drops the rest of a multi-byte key (an arrow, a function key).
  RestoreTerminal();

  termSaved = 0;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &old[i], nullptr);
  }
}
