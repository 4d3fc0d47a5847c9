#pragma once
// A list of rows in a frameless window of its own beside a dialog's buttons (the card list,
// the rows of the Money dialogs): the highlighted row is the scroller's Delta.y, kept near
// the middle of the box, moved by the bar's keys and by a click on a row.
#include <cstdint>

#include "tv/controls/scroll_bar.h"
#include "tv/windows/window.h"

class TCentredRows : public TScroller {
 public:
  TCentredRows(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  // A click highlights the row under it.
  void HandleEvent(TEvent& event) override;

 protected:
  // The row shown at the top of the box.
  virtual int32_t FirstShown() const = 0;
  // Highlights `row`, through the bar, which clamps it to the rows there are.
  virtual void Highlight(int32_t row);
};

// The window around such a list: no frame icons, no number, no shadow (the list would cast
// it on the buttons beside it), its vertical bar on the frame for the keyboard too. The
// list is the caller's to insert, in Interior() with Bar.
class TRowsWindow : public TWindow {
 public:
  explicit TRowsWindow(const TRect& bounds);

 protected:
  TRect Interior() const;
  TScrollBar* Bar = nullptr;
};
