#pragma once
// The state of the ncurses driver, shared by the files that implement it: the terminal, its
// modes and its input (ncurses_driver.cpp) and what it shows (ncurses_screen.cpp). Included
// last, after the framework's headers: curses defines many short macros.
#include <curses.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "tv/core/driver.h"
#include "tv/drivers/ncurses_driver.h"
#include "tv/drivers/terminal_colors.h"
#include "tv/drivers/terminal_restore.h"
#include "tv/terminal/input_decoder.h"
#include "tv/terminal/terminal_keys.h"
#include "tv/terminal/terminal_mouse.h"

struct TNcursesDriver::Impl {
  int inFd = -1;
  int outFd = -1;
  bool ownsFd = false;  // opened /dev/tty
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  termios original{};
  std::unique_ptr<TTerminalSignals> signals;
  bool active = false;  // the program's screen is up
  bool mouse = false;   // the terminal reports the mouse

  TColorMap colors;
  std::array<wchar_t, 256> glyphs{};
  std::array<attr_t, 256> glyphAttrs{};  // A_ALTCHARSET for a glyph of the line-drawing set
  bool utf8 = true;

  TKeySequenceTable keys;
  TInputDecoder input{&keys};
  TMouseTracker mouseTracker;
  // Events decoded but not yet taken; an evNothing among them marks a Ctrl-Z, which stops
  // the program once the events before it are taken.
  std::deque<TEvent> events;
  bool stopWanted = false;  // Ctrl-Z or SIGTSTP: give the terminal back and stop

  // What the terminal shows, as last flushed.
  std::vector<TScreenCell> shown;
  int shownWidth = 0;
  int shownHeight = 0;
  bool repaintAll = true;    // write every cell at the next flush
  bool clearScreen = false;  // and have the terminal cleared first
  int cursorShape = -1;      // last curs_set value
  TPoint cursorPos;
  int wantedShape = 0;

  void Open(const char* termType);
  void Close();
  void SetUpModes();
  void SetUpKeys();
  void SetUpColors();
  void SetUpGlyphs();
  void UpdateResetBytes();
  bool UpdateSize();
  void Enter();
  // `left` is the cell before it in the row, if any.
  void Put(int x, int y, const TScreenCell& cell, const TScreenCell* left);
  void PutChanged(const TScreenBuffer& picture);
  void Repaint();
  void ApplyCursorBeforeUpdate();
  void ApplyCursorAfterUpdate();
  void Update();
  void HandleSignals();
  void Decode(int64_t now);
  bool PopEvent(TEvent& event);
  int WaitMs(int64_t deadline) const;
  bool ReadInput(int waitMs);
  void TimedEvents(int64_t now);
  [[noreturn]] void TerminalLost();
};
