#pragma once
// Putting the terminal back when a signal ends or stops the program, with async-signal-safe
// calls only (write and tcsetattr of bytes prepared beforehand), and waking the input loop
// on SIGWINCH and SIGCONT through a pipe.
#include <termios.h>

#include <string_view>

class TTerminalSignals {
 public:
  // Installs the handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT and
  // SIGWINCH. A signal the program was started with ignored stays ignored.
  TTerminalSignals(int ttyFd, const termios& original);
  ~TTerminalSignals();  // the previous handlers come back
  TTerminalSignals(const TTerminalSignals&) = delete;
  TTerminalSignals& operator=(const TTerminalSignals&) = delete;

  // The bytes that leave the program's screen (mouse off, attributes off, cursor shown,
  // main screen back); cut at 1 KiB.
  void SetResetBytes(std::string_view bytes);
  // Handlers restore the terminal only while the program's screen is up.
  void SetInScreen(bool inScreen);

  // Readable when a resize or a continue after a stop is pending.
  int WakeFd() const;
  void DrainWake();
  bool TakeResize();
  bool TakeResume();

  // What a handler does before the process ends: the reset bytes and the original
  // terminal modes, once. Exposed so that the loss of the terminal can end the same way.
  static void LeaveScreenNow();

 private:
  int wakeRead_ = -1;
};
