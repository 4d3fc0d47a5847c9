#pragma once
// Mouse reports become the framework's mouse events: which buttons are held, double clicks,
// drags, the wheel, and auto-repeat while a button stays down.
#include <cstdint>

#include "tv/core/event.h"
#include "tv/terminal/terminal_keys.h"

class TMouseTracker {
 public:
  static constexpr int kDoubleClickMs = 400;
  static constexpr int kAutoDelayMs = 400;
  static constexpr int kAutoRepeatMs = 50;

  // The event for one report at time `nowMs`, positions clamped to the screen; false when
  // the report means nothing to the framework (the middle button, sideways wheel).
  bool Translate(const TMouseReport& report, int64_t nowMs, TPoint screenSize, TEvent& event);
  // When the next evMouseAuto is due; -1 while no button is held.
  int64_t NextAutoMs() const { return held_ ? nextAutoMs_ : -1; }
  // evMouseAuto at the last position when due.
  bool Auto(int64_t nowMs, TEvent& event);
  // Forgets held buttons (after the terminal was left and taken again).
  void Reset();

 private:
  uint8_t held_ = 0;
  TPoint where_;
  int64_t nextAutoMs_ = -1;
  int64_t lastDownMs_ = -1;
  TPoint lastDownWhere_;
  uint8_t lastDownButton_ = 0;
};
