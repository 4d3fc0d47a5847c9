/*
 * Keeps text rows whose scroll position is itself the number of the highlighted row: moving the
 * highlight means moving the bar, and FirstShown works out from it which row goes on top. SetRows
 * stores the new texts, then sets the range, and only then the position, because the position has
 * to fit the new range. Draw paints from both.
 */
#include "app/row_list.h"

#include <algorithm>

#include "tv/controls/controls.h"

TRowList::TRowList(const TRect& bounds, TScrollBar* vScrollBar)
    : TCentredRows(bounds, nullptr, vScrollBar) {
  SetLimit(Size.x, Size.y);
}

void TRowList::SetRows(std::vector<std::string> rows) {
  rows_ = std::move(rows);
  // The bar ranges over the rows: the last one can be the current one.
  SetLimit(Size.x, static_cast<int32_t>(rows_.size()) + Size.y - 1);
  SetCurrent(Current());
  DrawView();
}

void TRowList::SetCurrent(int row) {
  const int last = std::max(static_cast<int>(rows_.size()) - 1, 0);
  row = std::clamp(row, 0, last);
  if (VScrollBar != nullptr) {
    VScrollBar->SetValue(row);
  } else {
    ScrollTo(0, row);
  }
}

// Near the middle, as long as the rows fill the box.
int32_t TRowList::FirstShown() const {
  const int count = static_cast<int>(rows_.size());
  // With 20 rows in a box of 7, current row 10 puts row 7 on top; row 1 gives 0 and row 19 gives
  // 13, so the last page stays full. A list shorter than the box starts at 0.
  return std::clamp(Current() - Size.y / 2, 0, std::max(count - Size.y, 0));
}

void TRowList::Draw() {
  const int rows = Size.y;
  const int count = static_cast<int>(rows_.size());
  const int first = FirstShown();
  const auto normal = static_cast<TAttr>(GetColor(1));
  const auto highlight = static_cast<TAttr>(GetColor(2));
  TDrawBuffer buf;
  for (int r = 0; r < rows; ++r) {
    const int i = first + r;
    // The test against count keeps an empty list, whose Current is 0, from showing a highlighted
    // blank line.
    const TAttr color = i == Current() && i < count ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (i < count) buf.MoveStr(0, rows_[static_cast<std::size_t>(i)], color);
    WriteLine(0, r, Size.x, 1, buf);
  }
}

TRowListWindow::TRowListWindow(const TRect& bounds) : TRowsWindow(bounds) {
  List = new TRowList(Interior(), Bar);
  Insert(List);
}
