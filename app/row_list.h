#pragma once
// A list of text rows in a framed box with a scroll bar, for the lists of the Money dialogs
// (what is due, the schedules, the cards' due dates): the highlighted row is the current
// one, moved by the arrows, the page keys and a click.
#include <string>
#include <vector>

#include "tv/controls/scroll_bar.h"
#include "tv/windows/window.h"

class TRowList : public TScroller {
 public:
  TRowList(const TRect& bounds, TScrollBar* vScrollBar);
  void SetRows(std::vector<std::string> rows);
  const std::vector<std::string>& Rows() const { return rows_; }
  // The highlighted row (0 for an empty list).
  int Current() const { return static_cast<int>(Delta.y); }
  void SetCurrent(int row);
  void Draw() override;
  void HandleEvent(TEvent& event) override;

 private:
  std::vector<std::string> rows_;
};

class TRowListWindow : public TWindow {
 public:
  explicit TRowListWindow(const TRect& bounds);
  TRowList* List = nullptr;
};
