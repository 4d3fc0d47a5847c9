#pragma once
// The driver for real terminals, on ncursesw: keys with Shift/Ctrl/Alt, xterm mouse,
// colours with a monochrome fallback, CP437 glyphs, resizing, the terminal restored on
// every way out (normal end, run-time error, SIGTERM, SIGHUP, SIGINT), and Ctrl-Z or SIGTSTP
// suspending the program between two events.
#include <memory>
#include <string_view>

#include "tv/core/driver.h"

class TNcursesDriver : public TDriver {
 public:
  // The program's terminal: standard input and output when both are one, else /dev/tty.
  // Without a usable terminal the program ends with a message on standard error.
  TNcursesDriver();
  // A given terminal (tests, benchmarks): input and output descriptors, which stay the
  // caller's, and the terminal type.
  TNcursesDriver(int inFd, int outFd, const char* termType);
  ~TNcursesDriver() override;  // Restore()
  TNcursesDriver(const TNcursesDriver&) = delete;
  TNcursesDriver& operator=(const TNcursesDriver&) = delete;

  TPoint ScreenSize() override;
  void Flush(const TScreenBuffer& screen) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;
  void Restore() override;
  void Resume() override;
  bool HasColors() override;

 private:
  void Suspend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
