// A window's frame: border, title, number and icons; it moves and resizes its window.
#include <string>

#include "tv/windows/window.h"

using namespace std::string_view_literals;

namespace {

struct Lines {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Lines kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr Lines kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

constexpr uint8_t kCloseIcon = 0xFE;
constexpr uint8_t kZoomIcon = 0x18;
constexpr uint8_t kUnzoomIcon = 0x12;

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TPalette TFrame::GetPalette() const {
  return "\x01\x01\x02\x02\x03"sv;
}

void TFrame::Draw() {
  auto* win = dynamic_cast<TWindow*>(Owner);
  const int w = Size.x, h = Size.y;
  if (w <= 0 || h <= 0) return;
  const bool dragging = State & sfDragging;
  const bool active = (State & sfActive) && !dragging;
  const Lines& l = active ? kDouble : kSingle;
  const TAttr frame = static_cast<TAttr>(GetColor(dragging ? 5 : active ? 3 : 1));
  const TAttr title = static_cast<TAttr>(GetColor(active ? 4 : 2));
  const TAttr icon = static_cast<TAttr>(GetColor(5));
  const uint8_t flags = win ? win->Flags : 0;

  TDrawBuffer b;
  // Top line: border, title, number, icons.
  b.MoveChar(0, l.h, frame, w);
  b.MoveChar(0, l.tl, frame, 1);
  b.MoveChar(w - 1, l.tr, frame, 1);
  if (win) {
    // The number sits left of the zoom icon; the title is centred between the icons and
    // the number, its blanks at most touching them, and cut only where it would meet them.
    const std::string n = win->Number > wnNoNumber ? std::to_string(win->Number) : std::string();
    const int numberAt = (flags & wfZoom ? w - 7 : w - 3) - static_cast<int>(n.size()) + 1;
    const int left = flags & wfClose ? 5 : 1;
    int right = flags & wfZoom ? w - 5 : w - 1;
    if (!n.empty() && numberAt > 1) right = std::min(right, numberAt);
    const std::string t = win->GetTitle(std::max(right - left - 2, 0));
    int len = static_cast<int>(t.size());
    while (len > 0 && ((w - len) / 2 - 1 < left || (w - len) / 2 + len >= right)) --len;
    if (len > 0) {
      const int at = (w - len) / 2;
      b.MoveChar(at - 1, ' ', title, 1);
      b.MoveStr(at, std::string_view(t).substr(0, static_cast<size_t>(len)), title);
      b.MoveChar(at + len, ' ', title, 1);
    }
    if (!n.empty() && numberAt > 1) b.MoveStr(numberAt, n, frame);
    if (active && (flags & wfClose) && w >= 6) {
      b.MoveStr(2, "[ ]", frame);
      b.MoveChar(3, kCloseIcon, icon, 1);
    }
    if (active && (flags & wfZoom) && w >= 12) {
      TPoint minSize, maxSize;
      win->SizeLimits(minSize, maxSize);
      b.MoveStr(w - 5, "[ ]", frame);
      b.MoveChar(w - 4, win->Size == maxSize ? kUnzoomIcon : kZoomIcon, icon, 1);
    }
  }
  WriteLine(0, 0, w, 1, b);

  // Sides, with the window's background between them.
  if (h > 2) {
    TDrawBuffer side;
    side.MoveChar(0, ' ', frame, w);
    side.MoveChar(0, l.v, frame, 1);
    side.MoveChar(w - 1, l.v, frame, 1);
    WriteLine(0, 1, w, h - 2, side);
  }

  // Bottom line, with the resize corner of a window that can grow.
  if (h > 1) {
    TDrawBuffer bottom;
    bottom.MoveChar(0, l.h, frame, w);
    bottom.MoveChar(0, l.bl, frame, 1);
    bottom.MoveChar(w - 1, l.br, frame, 1);
    if (active && (flags & wfGrow) && w >= 2) {
      bottom.MoveChar(w - 2, 0xC4, icon, 1);
      bottom.MoveChar(w - 1, 0xD9, icon, 1);
    }
    WriteLine(0, h - 1, w, 1, bottom);
  }
}

void TFrame::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) DrawView();
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto* win = dynamic_cast<TWindow*>(Owner);
  if (event.What != evMouseDown || !win) return;
  const TPoint m = MakeLocal(event.Mouse.Where);
  const bool active = State & sfActive;

  // An icon acts when the button is released over it.
  auto releasedOn = [&](int x1, int x2) {
    while (MouseEvent(event, evMouseMove)) {
    }
    const TPoint up = MakeLocal(event.Mouse.Where);
    return up.y == 0 && up.x >= x1 && up.x <= x2;
  };
  auto drag = [&](uint8_t mode) {
    if (!win->Owner) return;
    TPoint minSize, maxSize;
    win->SizeLimits(minSize, maxSize);
    win->DragView(event, static_cast<uint8_t>(win->DragMode | mode), win->Owner->GetExtent(),
                  minSize, maxSize);
  };

  if (m.y == 0) {
    if (active && (win->Flags & wfClose) && m.x >= 2 && m.x <= 4) {
      if (releasedOn(2, 4)) PostCommand(cmClose, win);
    } else if (active && (win->Flags & wfZoom) && m.x >= Size.x - 5 && m.x <= Size.x - 3) {
      if (releasedOn(Size.x - 5, Size.x - 3)) PostCommand(cmZoom, win);
    } else if ((win->Flags & wfZoom) && event.Mouse.Double) {
      PostCommand(cmZoom, win);
    } else if (win->Flags & wfMove) {
      drag(dmDragMove);
    }
    ClearEvent(event);
  } else if (active && (win->Flags & wfGrow) && m.x >= Size.x - 2 && m.y >= Size.y - 1) {
    drag(dmDragGrow);
    ClearEvent(event);
  }
}
