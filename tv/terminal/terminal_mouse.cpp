#include "tv/terminal/terminal_mouse.h"

#include <algorithm>

namespace {

constexpr int kMotionBit = 32;
constexpr int kWheelBit = 64;

// Button number of a report (0 left, 1 middle, 2 right) as a framework button bit.
uint8_t ButtonBit(int number) {
  switch (number) {
    case 0:
      return mbLeftButton;
    case 2:
      return mbRightButton;
    default:
      return 0;
  }
}

}  // namespace

bool TMouseTracker::Translate(const TMouseReport& report, int64_t nowMs, TPoint screenSize,
                              TEvent& event) {
  const TPoint where{std::clamp(report.x, 0, std::max(0, screenSize.x - 1)),
                     std::clamp(report.y, 0, std::max(0, screenSize.y - 1))};
  event = TEvent{};
  event.Mouse.Where = where;
  const int number = report.code & 3;

  if (report.code & kWheelBit) {
    if (report.release || number > 1) return false;  // no release for wheels; no sideways
    event.What = evMouseWheel;
    event.Mouse.Wheel = number == 0 ? -1 : 1;
    event.Mouse.Buttons = held_;
    return true;
  }
  if (report.code & kMotionBit) {
    where_ = where;
    event.What = evMouseMove;
    event.Mouse.Buttons = held_;
    return true;
  }
  if (report.release) {
    // The X10 form does not say which button went up (number 3): all of them did.
    const uint8_t released = number == 3 ? held_ : ButtonBit(number);
    if ((held_ & released) == 0) return false;
    held_ = static_cast<uint8_t>(held_ & ~released);
    where_ = where;
    event.What = evMouseUp;
    event.Mouse.Buttons = released;
    return true;
  }
  const uint8_t bit = ButtonBit(number);
  if (bit == 0) return false;
  const bool isDouble = lastDownMs_ >= 0 && nowMs - lastDownMs_ <= kDoubleClickMs &&
                        where == lastDownWhere_ && bit == lastDownButton_;
  // A third quick click starts a new pair rather than making another double click.
  lastDownMs_ = isDouble ? -1 : nowMs;
  lastDownWhere_ = where;
  lastDownButton_ = bit;
  held_ = static_cast<uint8_t>(held_ | bit);
  where_ = where;
  nextAutoMs_ = nowMs + kAutoDelayMs;
  event.What = evMouseDown;
  event.Mouse.Buttons = held_;
  event.Mouse.Double = isDouble;
  return true;
}

bool TMouseTracker::Auto(int64_t nowMs, TEvent& event) {
  if (!held_ || nowMs < nextAutoMs_) return false;
  nextAutoMs_ = nowMs + kAutoRepeatMs;
  event = TEvent{};
  event.What = evMouseAuto;
  event.Mouse.Where = where_;
  event.Mouse.Buttons = held_;
  return true;
}

void TMouseTracker::Reset() {
  held_ = 0;
  nextAutoMs_ = -1;
  lastDownMs_ = -1;
}
