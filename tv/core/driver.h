#pragma once
// What the framework needs from a terminal: a screen of cells to show and events to read.
#include <vector>

#include "tv/core/event.h"
#include "tv/core/view.h"

// The framework's picture of the whole screen.
class TScreenBuffer {
 public:
  void Resize(int width, int height);  // keeps nothing; fills with blanks
  int Width() const { return width_; }
  int Height() const { return height_; }
  TScreenCell& At(int x, int y) { return cells_[y * width_ + x]; }
  const TScreenCell& At(int x, int y) const { return cells_[y * width_ + x]; }
  TPoint CursorPos;
  bool CursorVisible = false;
  bool CursorInsert = false;  // block shape

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TScreenCell> cells_;
};

class TDriver {
 public:
  virtual ~TDriver() = default;
  // Current size of the terminal in cells.
  virtual TPoint ScreenSize() = 0;
  // Shows the buffer; only cells changed since the last call need to be sent.
  virtual void Flush(const TScreenBuffer& screen) = 0;
  // Next input event, waiting at most timeoutMs (negative: wait forever). False if none.
  // A size change is reported as evScreenResize.
  virtual bool GetEvent(TEvent& event, int timeoutMs) = 0;
  // Puts the terminal back as it was found; safe to call more than once.
  virtual void Restore() = 0;
  // Takes the terminal again after Restore (e.g. after a suspended shell).
  virtual void Resume() {}
  // Whether colours are available (otherwise the monochrome scheme is used).
  virtual bool HasColors() { return true; }
};
