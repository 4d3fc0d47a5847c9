/*
 * Turns a click into a scroll bar value, so that the highlight moves by the bar whether mouse or
 * keys are used.
 */
#include "ui/centred_rows.h"

TCentredRows::TCentredRows(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TScroller(bounds, hScrollBar, vScrollBar) {
  Options = ofSelectable | ofFramed | ofPreProcess;
}

void TCentredRows::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  // The scroller goes first; a press it has cleared no longer matches. With FirstShown() 5, a
  // click at local y 2 highlights row 7.
  if (event.What == evMouseDown && MouseInView(event.Mouse.Where)) {
    Highlight(FirstShown() + MakeLocal(event.Mouse.Where).y);
    ClearEvent(event);
  }
}

void TCentredRows::Highlight(int32_t row) {
  if (VScrollBar != nullptr) VScrollBar->SetValue(row);
}

TRowsWindow::TRowsWindow(const TRect& bounds) : TWindow(bounds, "", wnNoNumber) {
  Options = ofSelectable | ofPreProcess;
  GrowMode = 0;
  Flags = 0;
  State &= ~sfShadow;
  Bar = StandardScrollBar(sbVertical | sbHandleKeyboard);
}

TRect TRowsWindow::Interior() const {
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  return interior;
}
