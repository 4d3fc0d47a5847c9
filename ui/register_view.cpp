#include "ui/register_view.h"

#include <algorithm>
#include <string_view>

#include "common/convert.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/commands.h"
#include "ui/message_boxes.h"

TRegisterView::TRegisterView(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                             const TCommandSet& registerCommands, const TCommandSet& recordCommands,
                             const TRowCommands& rowCommands)
    : TScroller(bounds, hScrollBar, vScrollBar),
      registerCommands_(registerCommands),
      recordCommands_(recordCommands),
      rowCommands_(rowCommands) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  // An inactive register still shows where it stands.
  KeepBars = true;
}

void TRegisterView::FocusNewest() {
  const int32_t count = RecordCount();
  SetLimit(kLineWidth, count + Size.y - 1);
  ScrollTo(0, std::max<int32_t>(count - 1, 0));
  // Not in its window yet, the view hears no news from its bars: it takes their place now.
  ScrollDraw();
}

int32_t TRegisterView::TopRecord() const {
  return std::max<int32_t>(Delta.y - Size.y / 2, 0);
}

void TRegisterView::Draw() {
  const int32_t count = RecordCount();
  const int32_t top = TopRecord();
  const int32_t last = std::min<int32_t>(top + Size.y - 1, count - 1);
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const TAttr highlight = static_cast<TAttr>(GetColor(2));

  std::vector<std::string> lines;
  for (int32_t p = top; p <= last; ++p) lines.push_back(LineText(p));
  // Beside the register line, where the view is wider than it, each record's category.
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int categoryX = lines.empty() ? Size.x : static_cast<int>(widest) - Delta.x + 1;
  std::vector<std::string> categories;
  if (categoryX > 0 && categoryX + 4 <= Size.x)
    categories = RecordCategories(top, static_cast<int32_t>(lines.size()));
  TDrawBuffer buf;
  for (int r = 0; r < Size.y; ++r) {
    const int32_t p = top + r;
    const TAttr color = p == Delta.y ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (p <= last) {
      const std::string& line = lines[static_cast<size_t>(r)];
      if (Delta.x >= 0 && static_cast<size_t>(Delta.x) < line.size())
        buf.MoveStr(0, std::string_view(line).substr(Delta.x, Size.x), color);
      if (static_cast<size_t>(r) < categories.size())
        buf.MoveStr(categoryX,
                    std::string_view(categories[static_cast<size_t>(r)])
                        .substr(0, static_cast<size_t>(Size.x - categoryX)),
                    color);
    }
    WriteLine(0, r, Size.x, 1, buf);
  }
  // The extra Size.y - 1 lines let the last record reach the middle row.
  SetLimit(kLineWidth, count + Size.y - 1);
}

void TRegisterView::ChangeBounds(const TRect& bounds) {
  // The range follows the height (the last record can reach the middle row): set for the
  // new one before the scroller clamps the bar to the range of the old one, which for a
  // taller view is short of the highlighted record.
  SetBounds(bounds);
  SetLimit(kLineWidth, RecordCount() + Size.y - 1);
  TScroller::ChangeBounds(bounds);
}

void TRegisterView::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmRegisterReloaded) {
    // The file may hold fewer or more records now: the focus stays on one, and the
    // commands follow what the file allows.
    const int32_t count = RecordCount();
    ScrollTo(Delta.x, std::clamp<int32_t>(Delta.y, 0, std::max<int32_t>(count - 1, 0)));
    if (GetState(sfActive)) {
      EnableCommands(registerCommands_);
      WithdrawUnavailableCommands();
    }
    DrawView();
    return;
  }
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmFind:
        Find();
        break;
      case cmFindNext:
        FindNext();
        break;
      case cmGoToDate:
        GoToDate();
        break;
      case cmSortByDate:
        SortByDate();
        break;
      case cmSetCategory:
        if (RecordCount() > 0 && SetRecordCategory(Delta.y)) RedrawAll();
        break;
      default:
        return;
    }
    ClearEvent(event);
    return;
  }
  if (event.What == evKeyDown && HandleRowKey(event)) return;
  if (event.What == evMouseDown) HandleClick(event);
}

void TRegisterView::BecomeCommand(TEvent& event, uint16_t command) {
  if (!CommandEnabled(command)) return;
  event.What = evCommand;
  event.Message.Command = command;
  event.Message.InfoPtr = nullptr;
}

bool TRegisterView::HandleRowKey(TEvent& event) {
  switch (event.KeyDown.KeyCode) {
    case kbHome:
    case kbEnd:
      // Along the records; sideways stays on the arrows.
      ScrollTo(Delta.x, event.KeyDown.KeyCode == kbHome ? 0 : std::max(RecordCount() - 1, 0));
      ClearEvent(event);
      return true;
    case kbEnter:
      BecomeCommand(event, rowCommands_.edit);
      return false;
    case kbIns:
      BecomeCommand(event, rowCommands_.add);
      return false;
    case kbDel:
      BecomeCommand(event, rowCommands_.remove);
      return false;
    default:
      return false;
  }
}

void TRegisterView::HandleClick(TEvent& event) {
  const int row = MakeLocal(event.Mouse.Where).y;
  const int32_t position = TopRecord() + row;
  // The vertical bar clamps the position, so a click below the last line picks it.
  ScrollTo(Delta.x, position);
  if (event.Mouse.Double && position < RecordCount()) {
    BecomeCommand(event, rowCommands_.edit);
    if (event.What == evCommand) return;
  }
  ClearEvent(event);
}

void TRegisterView::SetState(uint16_t aState, bool enable) {
  TScroller::SetState(aState, enable);
  // The framework sets sfActive before sfFocused: the second call withdraws what the
  // files do not allow.
  if (GetState(sfActive)) WithdrawUnavailableCommands();
  if (aState & sfActive) {
    // Window > Graph shows the active register, whatever its records.
    if (enable) {
      EnableCommands(registerCommands_);
      EnableCommands({cmGraph, cmSetCategory});
    } else {
      DisableCommands(registerCommands_);
      DisableCommands({cmGraph, cmSetCategory});
    }
  }
}

void TRegisterView::DeleteFocusedRecord() {
  if (RecordCount() == 0) return;
  if (!ConfirmDeleteRecord(Delta.y)) return;
  if (!RemovalFits(Delta.y)) {
    ReportOutOfRange();
    return;
  }
  RemoveRecord(Delta.y);
  const int32_t count = RecordCount();
  if (Delta.y >= count) Delta.y = count - 1;
  if (Delta.y < 0) Delta.y = 0;
  if (count == 0) DisableCommands(recordCommands_);
  RedrawAll();
}

void TRegisterView::RedrawAll() {
  DrawView();
  TProgram::DeskTop->Redraw();
}

void AppendRegisterColumns(std::string& line, uint16_t year, uint16_t month, uint16_t day,
                           std::string_view description, Real48 amount, Real48 running) {
  line += '|';
  line += IntStr(month, 2);
  line += '/';
  line += IntStr(day, 2);
  line += '/';
  line += IntStr(year, 4);
  line += '|';
  line += FitWidth(description, 20);
  line += "| $";
  line += AmountStr(amount, 9);
  line += "| $";
  line += AmountStr(running, 9);
}
