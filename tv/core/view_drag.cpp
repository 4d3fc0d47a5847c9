// Moving and resizing a view with the mouse or the keyboard.
#include <algorithm>

#include "tv/core/group.h"

namespace {

// Where a drag may take the view and how big it may grow.
struct TDragBounds {
  TRect limits;
  TPoint minSize, maxSize;
  uint8_t mode;
};

void MoveGrow(TView* v, TPoint p, TPoint s, const TDragBounds& b) {
  s = ClampSize(s, b.minSize, b.maxSize);
  // Keep at least one cell of the view inside the limits.
  p.x = std::min(std::max(p.x, b.limits.a.x - s.x + 1), b.limits.b.x - 1);
  p.y = std::min(std::max(p.y, b.limits.a.y - s.y + 1), b.limits.b.y - 1);
  if (b.mode & dmLimitLoX) p.x = std::max(p.x, b.limits.a.x);
  if (b.mode & dmLimitLoY) p.y = std::max(p.y, b.limits.a.y);
  if (b.mode & dmLimitHiX) p.x = std::min(p.x, b.limits.b.x - s.x);
  if (b.mode & dmLimitHiY) p.y = std::min(p.y, b.limits.b.y - s.y);
  TRect r(p.x, p.y, p.x + s.x, p.y + s.y);
  v->Locate(r);
}

// The view follows the mouse until the button is let go: by its origin when moving, by its
// lower right corner when growing.
void DragWithMouse(TView* v, TEvent& event, const TDragBounds& b) {
  if (b.mode & dmDragMove) {
    const TPoint offset = v->Origin - event.Mouse.Where;
    do {
      MoveGrow(v, event.Mouse.Where + offset, v->Size, b);
    } while (v->MouseEvent(event, evMouseMove));
  } else if (b.mode & dmDragGrow) {
    const TPoint offset = v->Size - event.Mouse.Where;
    do {
      MoveGrow(v, v->Origin, event.Mouse.Where + offset, b);
    } while (v->MouseEvent(event, evMouseMove));
  }
}

// One step per key: arrows move by a cell, Shift+arrows grow or shrink by a cell.
struct TDragStep {
  uint16_t key;
  bool grows;
  int dx, dy;
};
constexpr TDragStep kDragSteps[] = {
    {kbLeft, false, -1, 0},   {kbRight, false, 1, 0},     {kbUp, false, 0, -1},
    {kbDown, false, 0, 1},    {kbShiftLeft, true, -1, 0}, {kbShiftRight, true, 1, 0},
    {kbShiftUp, true, 0, -1}, {kbShiftDown, true, 0, 1},
};

// Applies a drag key to the view's place and size; Home/End/PgUp/PgDn move to the edges.
void ApplyDragKey(uint16_t key, TPoint& p, TPoint& s, const TDragBounds& b) {
  for (const TDragStep& step : kDragSteps) {
    if (step.key != key) continue;
    if (!(b.mode & (step.grows ? dmDragGrow : dmDragMove))) return;
    TPoint& target = step.grows ? s : p;
    target.x += step.dx;
    target.y += step.dy;
    return;
  }
  if (!(b.mode & dmDragMove)) return;
  if (key == kbHome) p.x = b.limits.a.x;
  if (key == kbEnd) p.x = b.limits.b.x - s.x;
  if (key == kbPgUp) p.y = b.limits.a.y;
  if (key == kbPgDn) p.y = b.limits.b.y - s.y;
}

// Keys move or resize the view until Enter keeps the result or Esc restores where it was.
void DragWithKeys(TView* v, TEvent& event, const TDragBounds& b) {
  const TRect saved = v->GetBounds();
  for (;;) {
    v->GetEvent(event);
    if (event.What & (evCommand | evBroadcast)) {
      // A command ends the keyboard drag as Enter would, and is handled afterwards.
      v->PutEvent(event);
      return;
    }
    if (event.What != evKeyDown) continue;
    const uint16_t key = event.KeyDown.KeyCode;
    if (key == kbEnter) return;
    if (key == kbEsc) {
      TRect r = saved;
      v->Locate(r);
      return;
    }
    TPoint p = v->Origin, s = v->Size;
    ApplyDragKey(key, p, s, b);
    MoveGrow(v, p, s, b);
  }
}

}  // namespace

void TView::DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
  const TDragBounds bounds{limits, minSize, maxSize, mode};
  SetState(sfDragging, true);
  if (event.What == evMouseDown)
    DragWithMouse(this, event, bounds);
  else
    DragWithKeys(this, event, bounds);
  SetState(sfDragging, false);
}
