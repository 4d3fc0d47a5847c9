#pragma once
// Framed, numbered, movable windows.
#include <string>
#include <string_view>

#include "tv/core/group.h"
#include "tv/core/palette.h"

class TScrollBar;

enum : uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
enum : int16_t { wnNoNumber = 0 };

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void Draw() override;                      // border, title, number, close and zoom icons
  void HandleEvent(TEvent& event) override;  // icons, drag to move, corner to resize
  TPalette GetPalette() const override;
  void SetState(uint16_t aState, bool enable) override;
};

class TWindow : public TGroup {
 public:
  // `title` is cut to 80 characters.
  TWindow(const TRect& bounds, std::string_view title, int16_t number);
  ~TWindow() override;

  void HandleEvent(TEvent& event) override;  // cmClose, cmZoom, cmResize, cmSelectWindowNum
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;
  bool PaletteIsRoot() const override { return true; }
  void SizeLimits(TPoint& min, TPoint& max) override;
  virtual void Close();  // Valid(cmClose), then destroys itself
  virtual void Zoom();
  // The title in at most maxSize cells: CP437 bytes, or UTF-8 where TitleIsUtf8 (a path).
  virtual std::string GetTitle(int maxSize) const;
  virtual bool TitleIsUtf8() const { return false; }
  // Makes, inserts and returns a scroll bar on the right (sbVertical) or bottom edge.
  TScrollBar* StandardScrollBar(uint16_t aOptions);
  // After the owner changed its size: a window that no longer fits in `area` is moved, and if
  // need be shrunk, inside it; one that was moved or shrunk so goes back to its own bounds as
  // far as there is room again. Bounds the window is given meanwhile (moved, resized, zoomed,
  // tiled) become its own.
  void KeepInside(const TRect& area);

  uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect ZoomRect;
  int16_t Number;
  int16_t Palette = wpBlueWindow;
  TFrame* Frame = nullptr;
  std::string Title;

 private:
  void HandleCommand(TEvent& event);
  TScrollBar* VisibleVerticalBar() const;

  // While a smaller owner keeps the window at fittedBounds_, its own bounds are ownBounds_.
  bool fitted_ = false;
  TRect ownBounds_;
  TRect fittedBounds_;
};
