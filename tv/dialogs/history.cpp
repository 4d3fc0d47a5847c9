#include "tv/dialogs/history.h"

#include <memory>
#include <string>

#include "tv/controls/history_list.h"
#include "tv/core/group.h"
#include "tv/dialogs/history_window.h"

namespace {

// 1 arrow, 2 sides: the dialog's history slots.
constexpr char kHistoryPalette[] = "\x16\x17";

// ▐↓▌, the arrow between two half blocks.
constexpr char kIcon[] = "\xDE~\x19~\xDD";

// Rows of the pop-up below the line it covers: its frame's top row is above the line.
constexpr int kListRows = 6;

}  // namespace

THistory::THistory(const TRect& bounds, TInputLine* link, uint8_t historyId)
    : TView(bounds), Link(link), HistoryId(historyId) {
  Options |= ofPostProcess;
}

TPalette THistory::GetPalette() const {
  return TPalette(kHistoryPalette, sizeof(kHistoryPalette) - 1);
}

void THistory::Draw() {
  TDrawBuffer b;
  b.MoveCStr(0, kIcon, GetColor(0x0102));
  WriteLine(0, 0, Size.x, Size.y, b);
}

void THistory::RecordHistory() {
  if (Link) HistoryAdd(HistoryId, Link->Data);
}

void THistory::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!Link) return;
  const bool clicked = event.What == evMouseDown;
  const bool down =
      event.What == evKeyDown && event.KeyDown.KeyCode == kbDown && Link->GetState(sfFocused);
  if (!clicked && !down) return;
  ClearEvent(event);
  // The list belongs to the line: it takes the focus first, unless its owner refuses.
  if (Link->Focus()) OpenList();
}

// Over the line, one column wider on each side and one row above it, reaching down
// kListRows rows, inside the owner's frame.
TRect THistory::ListBounds() const {
  TRect r = Link->GetBounds();
  r.Grow(1, 0);
  r.a.y -= 1;
  r.b.y += kListRows;
  TRect inside = Owner->GetExtent();
  inside.Grow(-1, -1);
  r.Intersect(inside);
  return r;
}

void THistory::OpenList() {
  if (!Owner) return;
  auto window = std::make_unique<THistoryWindow>(ListBounds(), HistoryList(HistoryId));
  if (Owner->ExecView(window.get()) != cmOK) return;
  const std::string chosen = window->GetSelection();
  if (chosen.empty()) return;
  Link->Data = chosen.substr(0, static_cast<size_t>(Link->MaxLen));
  Link->SelectAll(true);
}
