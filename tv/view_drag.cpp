// Moving and resizing a view with the mouse or the keyboard.
#include <algorithm>

#include "tv/group.h"

namespace {

// Size is settled before position because the position bounds below depend on the clamped `s`.
void MoveGrow(TView* v, TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize,
              uint8_t mode) {
  s = ClampSize(s, minSize, maxSize);
  // Keep at least one cell of the view inside the limits.
  p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
  p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
  // With limits 0 to 80 and width 20, x may so far range from -19 to 79; each mode bit tightens
  // one side. The high bits run last and win when the view is larger than the limits: width 100
  // with both x bits ends at x = -20.
  if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
  if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
  if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
  if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
  TRect r(p.x, p.y, p.x + s.x, p.y + s.y);
  v->Locate(r);
}

}  // namespace

// A press drags until MouseEvent returns false, with move taking precedence over grow. Any other
// event starts the keyboard loop, where both may be active.
void TView::DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
  SetState(sfDragging, true);
  if (event.What == evMouseDown) {
    if (mode & dmDragMove) {
      // Keeps the grabbed cell under the pointer: origin x 10 pressed at 14 gives -4, so pointer
      // 20 puts the origin at 16.
      const TPoint offset = Origin - event.Mouse.Where;
      do {
        MoveGrow(this, event.Mouse.Where + offset, Size, limits, minSize, maxSize, mode);
      } while (MouseEvent(event, evMouseMove));
    } else if (mode & dmDragGrow) {
      const TPoint offset = Size - event.Mouse.Where;
      do {
        MoveGrow(this, Origin, event.Mouse.Where + offset, limits, minSize, maxSize, mode);
      } while (MouseEvent(event, evMouseMove));
    }
  } else {
    // Each key relocates the view at once, so Esc needs the starting bounds.
    const TRect saved = GetBounds();
    for (;;) {
      GetEvent(event);
      if (event.What & (evCommand | evBroadcast)) {
        // A command ends the keyboard drag as Enter would, and is handled afterwards.
        PutEvent(event);
        break;
      }
      if (event.What != evKeyDown) continue;
      const uint16_t key = event.KeyDown.KeyCode;
      if (key == kbEnter) break;
      if (key == kbEsc) {
        TRect r = saved;
        Locate(r);
        break;
      }
      // Reread for each key, so steps cut off by the limits do not add up.
      TPoint p = Origin, s = Size;
      const bool move = mode & dmDragMove, grow = mode & dmDragGrow;
      switch (key) {
        case kbLeft:
          if (move) --p.x;
          break;
        case kbRight:
          if (move) ++p.x;
          break;
        case kbUp:
          if (move) --p.y;
          break;
        case kbDown:
          if (move) ++p.y;
          break;
        case kbHome:
          if (move) p.x = limits.a.x;
          break;
        case kbEnd:
          // `limits.b` is exclusive: 80 - 20 = 60 fills columns 60 to 79.
          if (move) p.x = limits.b.x - s.x;
          break;
        case kbPgUp:
          if (move) p.y = limits.a.y;
          break;
        case kbPgDn:
          if (move) p.y = limits.b.y - s.y;
          break;
        case kbShiftLeft:
          if (grow) --s.x;
          break;
        case kbShiftRight:
          if (grow) ++s.x;
          break;
        case kbShiftUp:
          if (grow) --s.y;
          break;
        case kbShiftDown:
          if (grow) ++s.y;
          break;
        default:
          break;
      }
      MoveGrow(this, p, s, limits, minSize, maxSize, mode);
    }
  }
  SetState(sfDragging, false);
}
