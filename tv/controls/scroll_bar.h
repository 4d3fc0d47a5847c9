#pragma once
// A scroll bar and the scroller it drives. Positions are 32-bit, so lists longer than
// 32,767 lines still reach every line.
#include <cstdint>

#include "tv/core/view.h"

enum : uint16_t { sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002 };
// Parts of a scroll bar, as ScrollStep takes them: bit 1 marks a page, bit 0 a step forwards.
enum : int {
  sbLeftArrow = 0,
  sbRightArrow = 1,
  sbPageLeft = 2,
  sbPageRight = 3,
  sbUpArrow = 4,
  sbDownArrow = 5,
  sbPageUp = 6,
  sbPageDown = 7,
  sbIndicator = 8,
};

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);  // vertical when 1 column wide
  void Draw() override;
  void HandleEvent(TEvent& event) override;  // mouse, wheel, and keys when ofPostProcess
  TPalette GetPalette() const override;
  virtual void ScrollDraw();  // broadcasts cmScrollBarChanged to the owner
  virtual int32_t ScrollStep(int part);

  // Clamps value into min..max; a change of value redraws and calls ScrollDraw.
  void SetParams(int32_t aValue, int32_t aMin, int32_t aMax, int32_t aPgStep, int32_t aArStep);
  void SetValue(int32_t aValue);

  int32_t Value = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t PgStep = 1;
  int32_t ArStep = 1;

 private:
  bool Vertical() const { return Size.x == 1; }
  int Length() const { return Vertical() ? Size.y : Size.x; }
  int ThumbPos() const;
  int PartAt(TPoint local) const;
  // Sets the value from a 64-bit sum, clamped into Min..Max.
  void MoveTo(int64_t value);
  void TrackStep(TEvent& event, int part);
  void TrackThumb(TEvent& event);
  bool HandleKey(uint16_t keyCode);
};

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  void ChangeBounds(const TRect& bounds) override;
  TPalette GetPalette() const override;  // 1 normal, 2 selected (highlight)
  void HandleEvent(TEvent& event) override;
  // Shows the scroll bars while active and hides them otherwise, unless KeepBars.
  void SetState(uint16_t aState, bool enable) override;
  virtual void ScrollDraw();  // takes Delta from the bars and redraws

  void ScrollTo(int32_t x, int32_t y);
  // Sets the scrolling extent; the bars range over 0..Limit - Size.
  void SetLimit(int32_t x, int32_t y);

  struct TPoint32 {
    int32_t x = 0;
    int32_t y = 0;
  };
  TPoint32 Delta;
  TPoint32 Limit;
  TScrollBar* HScrollBar;
  TScrollBar* VScrollBar;
  // The bars stay as they are when the view is activated or deactivated.
  bool KeepBars = false;

 protected:
  void CheckDraw();
  int drawLock_ = 0;
  bool drawFlag_ = false;
};
