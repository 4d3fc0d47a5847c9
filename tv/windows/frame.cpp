// A window's frame: border, title, number and icons; it moves and resizes its window.
#include <string>

#include "tv/core/wide_cells.h"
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

// How the frame looks in its present state.
struct TFrameLook {
  const Lines& lines;
  TAttr frame, title, icon;
  bool active;
};

// A horizontal border from corner to corner.
void BorderLine(TDrawBuffer& b, int w, uint8_t left, uint8_t fill, uint8_t right, TAttr attr) {
  b.MoveChar(0, fill, attr, w);
  b.MoveChar(0, left, attr, 1);
  b.MoveChar(w - 1, right, attr, 1);
}

// The title centred in the line, its blanks at most touching `left` and `right`, and cut only
// where it would meet them. A UTF-8 title is measured and cut in cells.
void CentreTitle(TDrawBuffer& b, int w, const std::string& t, bool utf8, int left, int right,
                 TAttr attr) {
  int len = utf8 ? Utf8Cells(t) : static_cast<int>(t.size());
  while (len > 0 && ((w - len) / 2 - 1 < left || (w - len) / 2 + len >= right)) --len;
  if (len <= 0) return;
  const int at = (w - len) / 2;
  b.MoveChar(at - 1, ' ', attr, 1);
  // A wide character that does not fit whole leaves a blank.
  const int used = utf8 ? b.MoveUtf8(at, t, attr, len) : len;
  if (!utf8) b.MoveStr(at, std::string_view(t).substr(0, static_cast<size_t>(len)), attr);
  b.MoveChar(at + used, ' ', attr, len - used + 1);
}

// The number sits left of the zoom icon; the title is centred between the icons and the number.
void TitleAndNumber(TDrawBuffer& b, const TWindow& win, int w, const TFrameLook& look) {
  const std::string n = win.Number > wnNoNumber ? std::to_string(win.Number) : std::string();
  const int numberAt = (win.Flags & wfZoom ? w - 7 : w - 3) - static_cast<int>(n.size()) + 1;
  const bool showNumber = !n.empty() && numberAt > 1;
  const int left = win.Flags & wfClose ? 5 : 1;
  int right = win.Flags & wfZoom ? w - 5 : w - 1;
  if (showNumber) right = std::min(right, numberAt);
  CentreTitle(b, w, win.GetTitle(std::max(right - left - 2, 0)), win.TitleIsUtf8(), left, right,
              look.title);
  if (showNumber) b.MoveStr(numberAt, n, look.frame);
}

// Close and zoom icons, shown only on the active window and where they fit.
void Icons(TDrawBuffer& b, TWindow& win, int w, const TFrameLook& look) {
  if ((win.Flags & wfClose) && w >= 6) {
    b.MoveStr(2, "[ ]", look.frame);
    b.MoveChar(3, kCloseIcon, look.icon, 1);
  }
  if ((win.Flags & wfZoom) && w >= 12) {
    TPoint minSize, maxSize;
    win.SizeLimits(minSize, maxSize);
    b.MoveStr(w - 5, "[ ]", look.frame);
    b.MoveChar(w - 4, win.Size == maxSize ? kUnzoomIcon : kZoomIcon, look.icon, 1);
  }
}

void TopLine(TDrawBuffer& b, TWindow* win, int w, const TFrameLook& look) {
  BorderLine(b, w, look.lines.tl, look.lines.h, look.lines.tr, look.frame);
  if (!win) return;
  TitleAndNumber(b, *win, w, look);
  if (look.active) Icons(b, *win, w, look);
}

// The bottom border, with the resize corner of a window that can grow.
void BottomLine(TDrawBuffer& b, int w, bool grows, const TFrameLook& look) {
  BorderLine(b, w, look.lines.bl, look.lines.h, look.lines.br, look.frame);
  if (!look.active || !grows || w < 2) return;
  b.MoveChar(w - 2, 0xC4, look.icon, 1);
  b.MoveChar(w - 1, 0xD9, look.icon, 1);
}

// What a mouse press on the frame does. `None` leaves the press to others; `Swallow` takes a press
// on the top line that has nothing to do.
enum class TFrameAction { None, Swallow, CloseIcon, ZoomIcon, Zoom, Move, Grow };

TFrameAction ActionAt(TPoint m, TPoint size, bool active, uint8_t flags, bool twice) {
  if (m.y != 0) {
    const bool corner = m.x >= size.x - 2 && m.y >= size.y - 1;
    return active && (flags & wfGrow) && corner ? TFrameAction::Grow : TFrameAction::None;
  }
  if (active && (flags & wfClose) && m.x >= 2 && m.x <= 4) return TFrameAction::CloseIcon;
  if (active && (flags & wfZoom) && m.x >= size.x - 5 && m.x <= size.x - 3)
    return TFrameAction::ZoomIcon;
  if ((flags & wfZoom) && twice) return TFrameAction::Zoom;
  if (flags & wfMove) return TFrameAction::Move;
  return TFrameAction::Swallow;
}

// An icon acts when the button is released over it, on the top line between x1 and x2.
bool ReleasedOn(TView& v, TEvent& event, int x1, int x2) {
  while (v.MouseEvent(event, evMouseMove)) {
  }
  const TPoint up = v.MakeLocal(event.Mouse.Where);
  return up.y == 0 && up.x >= x1 && up.x <= x2;
}

void DragWindow(TWindow& win, TEvent& event, uint8_t mode) {
  if (!win.Owner) return;
  TPoint minSize, maxSize;
  win.SizeLimits(minSize, maxSize);
  win.DragView(event, static_cast<uint8_t>(win.DragMode | mode), win.Owner->GetExtent(), minSize,
               maxSize);
}

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TPalette TFrame::GetPalette() const {
  return "\x01\x01\x02\x02\x03"sv;
}

void TFrame::Draw() {
  const int w = Size.x, h = Size.y;
  if (w <= 0 || h <= 0) return;
  auto* win = dynamic_cast<TWindow*>(Owner);
  const bool dragging = State & sfDragging;
  const bool active = (State & sfActive) && !dragging;
  const TFrameLook look{active ? kDouble : kSingle,
                        static_cast<TAttr>(GetColor(dragging ? 5
                                                    : active ? 3
                                                             : 1)),
                        static_cast<TAttr>(GetColor(active ? 4 : 2)),
                        static_cast<TAttr>(GetColor(5)), active};

  TDrawBuffer top;
  TopLine(top, win, w, look);
  WriteLine(0, 0, w, 1, top);
  if (h > 2) {
    // Sides, with the window's background between them.
    TDrawBuffer side;
    BorderLine(side, w, look.lines.v, ' ', look.lines.v, look.frame);
    WriteLine(0, 1, w, h - 2, side);
  }
  if (h > 1) {
    TDrawBuffer bottom;
    BottomLine(bottom, w, win && (win->Flags & wfGrow), look);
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
  const TFrameAction action = ActionAt(MakeLocal(event.Mouse.Where), Size, State & sfActive,
                                       win->Flags, event.Mouse.Double);
  switch (action) {
    case TFrameAction::None:
      return;
    case TFrameAction::Swallow:
      break;
    case TFrameAction::CloseIcon:
      if (ReleasedOn(*this, event, 2, 4)) PostCommand(cmClose, win);
      break;
    case TFrameAction::ZoomIcon:
      if (ReleasedOn(*this, event, Size.x - 5, Size.x - 3)) PostCommand(cmZoom, win);
      break;
    case TFrameAction::Zoom:
      PostCommand(cmZoom, win);
      break;
    case TFrameAction::Move:
      DragWindow(*win, event, dmDragMove);
      break;
    case TFrameAction::Grow:
      DragWindow(*win, event, dmDragGrow);
      break;
  }
  ClearEvent(event);
}
