#pragma once
// A list of text rows in a framed box with a scroll bar, for the lists of the Money dialogs
// (what is due, the schedules, the cards' due dates): the highlighted row is the current
// one, moved by the arrows, the page keys and a click.
#include <string>
#include <vector>

#include "ui/centred_rows.h"

class TRowList : public TCentredRows {
 public:
  TRowList(const TRect& bounds, TScrollBar* vScrollBar);
  void SetRows(std::vector<std::string> rows);
  const std::vector<std::string>& Rows() const { return rows_; }
  // The highlighted row (0 for an empty list).
  int Current() const { return static_cast<int>(Delta.y); }
  void SetCurrent(int row);
  void Draw() override;

 private:
  int32_t FirstShown() const override;
  void Highlight(int32_t row) override { SetCurrent(row); }
  std::vector<std::string> rows_;
};

class TRowListWindow : public TRowsWindow {
 public:
  explicit TRowListWindow(const TRect& bounds);
  TRowList* List = nullptr;
};
