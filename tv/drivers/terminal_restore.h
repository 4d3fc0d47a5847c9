#pragma once
// Putting the terminal back when a signal ends the program, with async-signal-safe calls
// only (write and tcsetattr of bytes prepared beforehand), and waking the input loop through
// a pipe on SIGWINCH, SIGCONT and SIGTSTP: a stop asked for while the program's screen is up
// is carried out by the input loop (TakeStop, StopNow), never inside the handler.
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

  // Readable when a resize, a stop or a continue after a stop is pending.
  int WakeFd() const;
  void DrainWake();
  bool TakeResize();
  bool TakeResume();
  bool TakeStop();

  // Whether the program may stop itself: false when it was started with SIGTSTP ignored
  // (a shell without job control, where nobody could continue it).
  static bool CanStop();
  // Stops the program as SIGTSTP does, the terminal already put back by the caller; returns
  // once it is continued.
  static void StopNow();

  // What a handler does before the process ends: the reset bytes and the original
  // terminal modes, once. Exposed so that the loss of the terminal can end the same way.
  static void LeaveScreenNow();

 private:
  int wakeRead_ = -1;
};
