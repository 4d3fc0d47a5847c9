#pragma once
// Limits writes to the screen to a rectangle (screen coordinates) while it lives; nested
// limits intersect. Used to draw again only what a moved or hidden view uncovered.
#include "tv/core/geometry.h"

class TDrawClip {
 public:
  explicit TDrawClip(const TRect& screenRect);
  ~TDrawClip();
  TDrawClip(const TDrawClip&) = delete;
  TDrawClip& operator=(const TDrawClip&) = delete;
  static const TRect& Current();

 private:
  TRect saved_;
};
