// A view scrolled by two scroll bars: Delta follows the bars, Limit sets their range.
#include <algorithm>
#include <climits>

#include "tv/controls/scroll_bar.h"

using namespace std::string_view_literals;

// Either bar may be null; that axis then stays at offset 0.
TScroller::TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TView(bounds), HScrollBar(hScrollBar), VScrollBar(vScrollBar) {
  Options |= ofSelectable;
  EventMask |= evBroadcast | evMouseWheel;
}

TPalette TScroller::GetPalette() const {
  return "\x06\x07"sv;
}

// The lock holds back drawing while SetLimit adjusts the bars, whose broadcasts can come back into
// ScrollDraw. The pending flag is dropped because the full redraw below covers it.
void TScroller::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  ++drawLock_;
  SetLimit(Limit.x, Limit.y);
  --drawLock_;
  drawFlag_ = false;
  DrawView();
}

void TScroller::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // The null check keeps a broadcast without a sender from matching a missing bar.
  if (event.What == evBroadcast && event.Message.Command == cmScrollBarChanged &&
      event.Message.InfoPtr &&
      (event.Message.InfoPtr == HScrollBar || event.Message.InfoPtr == VScrollBar)) {
    ScrollDraw();
  } else if (event.What == evMouseWheel && VScrollBar) {
    // The bar moves its own value, and its broadcast then brings the change back through
    // ScrollDraw.
    VScrollBar->HandleEvent(event);
  }
}

void TScroller::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (!KeepBars && (aState & (sfActive | sfSelected))) {
    for (TScrollBar* bar : {HScrollBar, VScrollBar}) {
      if (!bar) continue;
      if (GetState(sfActive | sfSelected))
        bar->Show();
      else
        bar->Hide();
    }
  }
}

void TScroller::ScrollDraw() {
  const TPoint32 d{HScrollBar ? HScrollBar->Value : 0, VScrollBar ? VScrollBar->Value : 0};
  if (d.x == Delta.x && d.y == Delta.y) return;
  const auto shift = [](int c, int32_t from, int32_t to) {
    return static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(c) + from - to, INT_MIN, INT_MAX));
  };
  // The cursor moves against the scroll to stay on the same content: at row 5, going from Delta.y
  // 10 to 12 puts it on row 3. It may land outside the view.
  SetCursor(shift(Cursor.x, Delta.x, d.x), shift(Cursor.y, Delta.y, d.y));
  Delta = d;
  if (drawLock_ != 0)
    drawFlag_ = true;
  else
    DrawView();
}

void TScroller::ScrollTo(int32_t x, int32_t y) {
  // Both bars may broadcast in turn; the lock merges their redraws into the one made by CheckDraw.
  ++drawLock_;
  if (HScrollBar) HScrollBar->SetValue(x);
  if (VScrollBar) VScrollBar->SetValue(y);
  --drawLock_;
  CheckDraw();
}

void TScroller::SetLimit(int32_t x, int32_t y) {
  Limit = {x, y};
  ++drawLock_;
  // 64-bit, so a limit near the 32-bit edge cannot wrap the range around.
  const auto top = [](int32_t limit, int size) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(limit) - size, 0, INT32_MAX));
  };
  // With a limit of 100 and a width of 20 the bar ranges over 0..80 and pages by 19, keeping one
  // column in sight. Content that fits gives 0..0. If the old value no longer fits, the bar clamps
  // it and its broadcast updates Delta.
  if (HScrollBar)
    HScrollBar->SetParams(HScrollBar->Value, 0, top(x, Size.x), std::max(1, Size.x - 1),
                          HScrollBar->ArStep);
  if (VScrollBar)
    VScrollBar->SetParams(VScrollBar->Value, 0, top(y, Size.y), std::max(1, Size.y - 1),
                          VScrollBar->ArStep);
  --drawLock_;
  CheckDraw();
}

void TScroller::CheckDraw() {
  // Locks nest, so an inner CheckDraw does nothing and the outermost one draws.
  if (drawLock_ == 0 && drawFlag_) {
    drawFlag_ = false;
    DrawView();
  }
}
