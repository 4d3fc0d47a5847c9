#include "app/row_list.h"

#include <algorithm>

#include "tv/controls/controls.h"

TRowList::TRowList(const TRect& bounds, TScrollBar* vScrollBar)
    : TScroller(bounds, nullptr, vScrollBar) {
  Options = ofSelectable | ofFramed | ofPreProcess;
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

void TRowList::Draw() {
  const int rows = Size.y;
  const int count = static_cast<int>(rows_.size());
  const int first = std::clamp(Current() - rows / 2, 0, std::max(count - rows, 0));
  const auto normal = static_cast<TAttr>(GetColor(1));
  const auto highlight = static_cast<TAttr>(GetColor(2));
  TDrawBuffer buf;
  for (int r = 0; r < rows; ++r) {
    const int i = first + r;
    const TAttr color = i == Current() && i < count ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (i < count) buf.MoveStr(0, rows_[static_cast<std::size_t>(i)], color);
    WriteLine(0, r, Size.x, 1, buf);
  }
}

void TRowList::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  if (event.What == evMouseDown && MouseInView(event.Mouse.Where)) {
    const int count = static_cast<int>(rows_.size());
    const int first = std::clamp(Current() - Size.y / 2, 0, std::max(count - Size.y, 0));
    SetCurrent(first + MakeLocal(event.Mouse.Where).y);
    ClearEvent(event);
  }
}

TRowListWindow::TRowListWindow(const TRect& bounds) : TWindow(bounds, "", wnNoNumber) {
  Options = ofSelectable | ofPreProcess;
  GrowMode = 0;
  Flags = 0;
  State &= ~sfShadow;
  TScrollBar* bar = StandardScrollBar(sbVertical | sbHandleKeyboard);
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  List = new TRowList(interior, bar);
  Insert(List);
}
