#pragma once
// The driver for real terminals, on ncursesw: keys with Shift/Ctrl/Alt, xterm mouse,
// colours with a monochrome fallback, CP437 glyphs, resizing, and the terminal restored on
// every way out (normal end, run-time error, SIGTERM, SIGHUP, SIGINT).
#include <memory>
#include <string_view>

#include "tv/driver.h"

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
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes one escape sequence or character the terminal sent (bytes as read: the xterm,
// rxvt, screen/tmux and linux console forms; the terminal description covers the rest)
// into a key code; kbNoKey when unknown or refused. Exposed for tests.
uint16_t DecodeKeySequence(std::string_view bytes);
