#pragma once
// The driver for real terminals, on ncursesw: keys with Shift/Ctrl/Alt, xterm mouse,
// colours with a monochrome fallback, CP437 glyphs, resizing, and the terminal restored on
// every way out (normal end, run-time error, SIGTERM, SIGHUP, SIGINT).
#include <memory>
#include <string_view>

#include "tv/driver.h"

class TNcursesDriver : public TDriver {
 public:
  TNcursesDriver();
  ~TNcursesDriver() override;  // Restore()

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

// Decodes one escape sequence or character the terminal sent (bytes as read, after any
// terminfo lookup failed) into a key code; kbNoKey when unknown. Exposed for tests.
uint16_t DecodeKeySequence(std::string_view bytes);
