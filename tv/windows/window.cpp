// TWindow: a framed group that can be moved, resized, zoomed, closed and picked by number.
#include "tv/windows/window.h"

#include <algorithm>

#include "tv/controls/scroll_bar.h"
#include "tv/core/palette.h"

namespace {

constexpr size_t kMaxTitle = 80;
constexpr TPoint kMinWindowSize{16, 6};

}  // namespace

// Flags still holds its default of all four bits here, so a derived class that wants fewer, as
// TDialog does, clears them in its own constructor body.
TWindow::TWindow(const TRect& bounds, std::string_view title, int16_t number)
    : TGroup(bounds), Number(number), Title(title.substr(0, std::min(title.size(), kMaxTitle))) {
  State |= sfShadow;
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowAll | gfGrowRel;
  // Until the first zoom the restore rectangle is the opening bounds, so a window created at its
  // maximum size restores to where it opened.
  ZoomRect = GetBounds();
  Frame = new TFrame(GetExtent());
  Insert(Frame);
}

TWindow::~TWindow() = default;

TPalette TWindow::GetPalette() const {
  return WindowPalette(Palette);
}

std::string TWindow::GetTitle(int maxSize) const {
  if (maxSize <= 0) return {};
  return Title.substr(0, static_cast<size_t>(maxSize));
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
  TView::SizeLimits(min, max);
  // Dragging and zooming both ask here; the base class supplies the maximum and only the minimum
  // is replaced.
  min = kMinWindowSize;
}

void TWindow::SetState(uint16_t aState, bool enable) {
  TGroup::SetState(aState, enable);
  if (!(aState & sfSelected)) return;
  // This re-enters the method with sfActive alone, and the test above ends that inner call before
  // it reaches the commands.
  SetState(sfActive, enable);
  // The same set is enabled on selection and disabled on loss of it, so Flags should not change in
  // between. With wfMove and wfClose the set is cmNext, cmPrev, cmResize and cmClose.
  TCommandSet commands{cmNext, cmPrev};
  if (Flags & (wfGrow | wfMove)) commands.Enable(cmResize);
  if (Flags & wfClose) commands.Enable(cmClose);
  if (Flags & wfZoom) commands.Enable(cmZoom);
  if (enable)
    EnableCommands(commands);
  else
    DisableCommands(commands);
}

void TWindow::HandleEvent(TEvent& event) {
  // The subviews go first; the switch then sees only what they left in the event.
  TGroup::HandleEvent(event);
  switch (event.What) {
    case evCommand:
      HandleCommand(event);
      break;
    case evKeyDown:
      // Tab and Shift+Tab move the focus among the window's views.
      if (event.KeyDown.KeyCode == kbTab || event.KeyDown.KeyCode == kbShiftTab) {
        FocusNext(event.KeyDown.KeyCode == kbShiftTab);
        ClearEvent(event);
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmSelectWindowNum && Number > wnNoNumber &&
          event.Message.InfoInt == Number && (Options & ofSelectable)) {
        Select();
        ClearEvent(event);
      }
      break;
    case evMouseWheel:
      // The wheel anywhere over a window scrolls its vertical bar.
      if (TScrollBar* bar = VisibleVerticalBar()) bar->HandleEvent(event);
      break;
    default:
      break;
  }
}

// A bar counts as vertical when it is one column wide; the first visible one in child order wins,
// and null means there is none.
TScrollBar* TWindow::VisibleVerticalBar() const {
  for (TView* p : Children())
    if (auto* bar = dynamic_cast<TScrollBar*>(p);
        bar && bar->Size.x == 1 && (bar->State & sfVisible))
      return bar;
  return nullptr;
}

// cmResize drags the window with the keyboard; cmClose and cmZoom act on this window when
// they name it or no window at all.
void TWindow::HandleCommand(TEvent& event) {
  const bool forMe = event.Message.InfoPtr == nullptr || event.Message.InfoPtr == this;
  switch (event.Message.Command) {
    case cmResize:
      if ((Flags & (wfMove | wfGrow)) && Owner) {
        TPoint minSize, maxSize;
        SizeLimits(minSize, maxSize);
        const uint8_t mode = static_cast<uint8_t>(DragMode | (Flags & wfMove ? dmDragMove : 0) |
                                                  (Flags & wfGrow ? dmDragGrow : 0));
        // DragView works on this same event object, so the command is cleared beforehand and
        // whatever the drag leaves in it is cleared afterwards.
        ClearEvent(event);
        DragView(event, mode, Owner->GetExtent(), minSize, maxSize);
        ClearEvent(event);
      }
      break;
    case cmClose:
      if ((Flags & wfClose) && forMe) {
        // Clearing must come before Close, because the window may no longer exist when that
        // returns.
        ClearEvent(event);
        if (State & sfModal)
          PostCommand(cmCancel);  // a modal window closes as if cancelled
        else
          Close();  // may delete this
      }
      break;
    case cmZoom:
      if ((Flags & wfZoom) && forMe) {
        Zoom();
        ClearEvent(event);
      }
      break;
    default:
      break;
  }
}

// A refusal from Valid leaves the window open. Without an owner the window deletes itself, so it
// must have been created with new.
void TWindow::Close() {
  if (!Valid(cmClose)) return;
  if (Owner)
    Owner->Destroy(this);
  else
    delete this;
}

void TWindow::Zoom() {
  TPoint minSize, maxSize;
  SizeLimits(minSize, maxSize);
  // Size alone decides the direction: a window of maximum size counts as zoomed wherever it
  // stands, and ZoomRect is then left as it was.
  if (Size != maxSize) {
    ZoomRect = GetBounds();
    TRect r(0, 0, maxSize.x, maxSize.y);
    Locate(r);
  } else {
    TRect r = ZoomRect;
    Locate(r);
  }
}

namespace {

// One side of `own` within [lo, hi): as long as it fits, at least `min` long, then shifted
// inside, the far edge first so that the near one (title, close icon) stays in view.
void FitSpan(int& a, int& b, int lo, int hi, int min) {
  const int length = std::max(min, std::min(b - a, hi - lo));
  if (a + length > hi) a = hi - length;
  if (a < lo) a = lo;
  b = a + length;
}

}  // namespace

void TWindow::KeepInside(const TRect& area) {
  // Bounds changed since the last fitting are the window's own now.
  const TRect own = fitted_ && GetBounds() == fittedBounds_ ? ownBounds_ : GetBounds();
  TPoint minSize, maxSize;
  SizeLimits(minSize, maxSize);
  TRect r = own;
  FitSpan(r.a.x, r.b.x, area.a.x, area.b.x, minSize.x);
  FitSpan(r.a.y, r.b.y, area.a.y, area.b.y, minSize.y);
  fitted_ = r != own;
  ownBounds_ = own;
  fittedBounds_ = r;
  Locate(r);
  fittedBounds_ = GetBounds();
}

TScrollBar* TWindow::StandardScrollBar(uint16_t aOptions) {
  const TRect e = GetExtent();
  // The bars lie on the frame but spare its corners: in an 80 by 25 window the vertical one takes
  // column 79, rows 1 to 23, and the horizontal one row 24, columns 2 to 77.
  TRect r = (aOptions & sbVertical) ? TRect(e.b.x - 1, e.a.y + 1, e.b.x, e.b.y - 1)
                                    : TRect(e.a.x + 2, e.b.y - 1, e.b.x - 2, e.b.y);
  auto* bar = new TScrollBar(r);
  // A bar one cell long would pass for vertical; the option decides.
  if (!(aOptions & sbVertical) && r.Width() == 1) bar->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Insert(bar);
  if (aOptions & sbHandleKeyboard) bar->Options |= ofPostProcess;
  return bar;
}
