#pragma once
// Money > Upcoming: the scheduled entries of the next 60 days with each register's balance
// after each, and the lowest balance ahead (app/upcoming_rules.h). PgDn at the end shows 60
// days more. Read again from the files at every drawing, so it follows every change. Not an
// account window: a number and bounds of its own (app/extra_windows.h).
#include <cstdint>
#include <string>
#include <vector>

#include "tv/controls/scroll_bar.h"
#include "tv/windows/window.h"

class TUpcomingView : public TScroller {
 public:
  TUpcomingView(const TRect& bounds, TScrollBar* vScrollBar);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  int Days() const { return days_; }

 private:
  std::vector<std::string> Lines() const;
  int days_ = 60;
};

class TUpcomingWindow : public TWindow {
 public:
  explicit TUpcomingWindow(int16_t number);
  ~TUpcomingWindow() override;  // gives the number back
  TUpcomingView* Interior = nullptr;
};

// Opens the Upcoming window under the lowest free number of its own; none when all are taken.
void OpenUpcomingWindow();
