#pragma once
// The area between menu bar and status line, holding the windows over a shaded background.
#include "tv/core/group.h"

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, uint8_t pattern);
  void Draw() override;
  TPalette GetPalette() const override;
  uint8_t Pattern;
};

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  void HandleEvent(TEvent& event) override;  // cmNext, cmPrev
  // The background follows the new size; windows keep their bounds where they fit and are
  // kept inside where they do not (TWindow::KeepInside).
  void ChangeBounds(const TRect& bounds) override;
  // Arrange the visible ofTileable windows within `r`.
  void Tile(const TRect& r);
  void Cascade(const TRect& r);
  TBackground* Background = nullptr;
};
