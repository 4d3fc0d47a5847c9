/*
 * Shows the projected balances in a scrolling window. Each drawing runs the whole path again, from
 * the schedule file through ReadBalances and Project to UpcomingLines, so the view keeps no lines,
 * only the number of days. The window's number is taken before it is built and given back by its
 * destructor.
 */
#include "app/upcoming_window.h"

#include <algorithm>

#include "app/account_window.h"
#include "app/extra_windows.h"
#include "app/upcoming_rules.h"
#include "common/date.h"
#include "common/globals.h"
#include "data/schedule_file.h"
#include "sys/io_result.h"
#include "tv/controls/controls.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/error_text.h"

namespace {

// From the initial 60 days, 60 steps of 60 reach 3660 exactly.
constexpr int kDaysStep = 60;
constexpr int kMaxDays = 3660;
constexpr int kLineWidth = 80;

}  // namespace

TUpcomingView::TUpcomingView(const TRect& bounds, TScrollBar* vScrollBar)
    : TScroller(bounds, nullptr, vScrollBar) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable;
}

// Read problems come first, above the projection, which is still made from the records at hand.
std::vector<std::string> TUpcomingView::Lines() const {
  TScheduleFile file;
  const TScheduleList list = file.Open(DataDir, false);
  std::vector<std::string> lines;
  if (list.Code != 0 && list.Code != sys::kFileNotFound)
    lines.push_back(ErrorCause(list.Code, DataDir + "/" + kSchedulesName));
  for (const std::string& p : list.Problems)
    lines.push_back(std::string(kSchedulesName) + ", " + p);
  const TRegisterBalances now = ReadBalances(list.Recs);
  for (const std::string& p : now.Problems) lines.push_back(p);
  const std::vector<std::string> shown =
      UpcomingLines(Project(list.Recs, now, Today(), days_), days_);
  lines.insert(lines.end(), shown.begin(), shown.end());
  return lines;
}

void TUpcomingView::Draw() {
  const std::vector<std::string> lines = Lines();
  // Limit.y must follow the new line count, because HandleEvent uses it to recognize the last
  // page.
  SetLimit(kLineWidth, static_cast<int32_t>(lines.size()));
  const auto color = static_cast<TAttr>(GetColor(1));
  TDrawBuffer buf;
  for (int r = 0; r < Size.y; ++r) {
    const auto i = static_cast<std::size_t>(Delta.y) + static_cast<std::size_t>(r);
    // Blanking the row first clears old text beyond a shorter line and below the last one.
    buf.MoveChar(0, ' ', color, Size.x);
    if (i < lines.size()) buf.MoveStr(0, lines[i], color);
    WriteLine(0, r, Size.x, 1, buf);
  }
}

void TUpcomingView::HandleEvent(TEvent& event) {
  // PgDn on the last page shows more days.
  if (event.What == evKeyDown && event.KeyDown.KeyCode == kbPgDn && Delta.y + Size.y >= Limit.y &&
      days_ < kMaxDays) {
    days_ = std::min(days_ + kDaysStep, kMaxDays);
    // Redraws first, so that Limit.y already counts the added lines. The event is not cleared, and
    // the same key can still page down.
    DrawView();
  }
  TScroller::HandleEvent(event);
}

TUpcomingWindow::TUpcomingWindow(int16_t number)
    : TWindow(ExtraWindowBounds(number), "Upcoming", number) {
  Options |= ofTileable | ofCentered;
  TScrollBar* bar = StandardScrollBar(sbVertical | sbHandleKeyboard);
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  Interior = new TUpcomingView(interior, bar);
  Insert(Interior);
}

// Number must come from TakeExtraWindowNumber, or this would release one that was not taken.
TUpcomingWindow::~TUpcomingWindow() {
  ReleaseExtraWindowNumber(Number);
}

void OpenUpcomingWindow() {
  const int16_t number = TakeExtraWindowNumber();
  if (number == 0) return;
  InsertOnDesktop(new TUpcomingWindow(number));
}
