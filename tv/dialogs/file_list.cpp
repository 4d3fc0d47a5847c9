/*
 * Shows entries column by column and keeps one focused index, which keys, mouse, wheel and scroll
 * bar all change through FocusItem. That method clamps the index, scrolls by whole columns,
 * updates the bar and broadcasts the entry to the owner. NewList replaces the entries and starts
 * again at the first. Handlers may therefore pass positions outside the list, but must check for
 * an empty one before indexing Entries.
 */
#include "tv/dialogs/file_list.h"

#include <algorithm>
#include <optional>

#include "tv/controls/scroll_bar.h"
#include "tv/core/group.h"

namespace {

// 1 active, 2 inactive, 3 focused, 4 selected, 5 divider.
constexpr char kListPalette[] = "\x1A\x1A\x1B\x1C\x1D";

constexpr uint8_t kDivider = 0xB3;  // │

// How the keys move the focus: by items, columns (the rows of one) or pages, or to an end.
enum class ListMove : uint8_t { Item, Column, Page, First, Last };
// The sign of steps gives the direction, and KeyTarget multiplies it by the unit of the move.
// First and Last ignore it.
struct TListKey {
  uint16_t key;
  ListMove move;
  int steps;
};
constexpr TListKey kListKeys[] = {
    {kbUp, ListMove::Item, -1},     {kbDown, ListMove::Item, 1},
    {kbLeft, ListMove::Column, -1}, {kbRight, ListMove::Column, 1},
    {kbPgUp, ListMove::Page, -1},   {kbPgDn, ListMove::Page, 1},
    {kbHome, ListMove::First, 0},   {kbCtrlPgUp, ListMove::First, 0},
    {kbEnd, ListMove::Last, 0},     {kbCtrlPgDn, ListMove::Last, 0},
};

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// At least one column is kept because ColWidth divides by NumCols.
TFileList::TFileList(const TRect& bounds, TScrollBar* hScrollBar, int numCols)
    : TView(bounds), HScrollBar(hScrollBar), NumCols(std::max(numCols, 1)) {
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evBroadcast;
}

TPalette TFileList::GetPalette() const {
  return TPalette(kListPalette, sizeof(kListPalette) - 1);
}

int TFileList::ColWidth() const {
  // The last column needs no divider, hence the extra cell: a list 31 wide with two columns gets
  // (31 + 1) / 2 = 16, that is 15 cells of entry and one of divider.
  return std::max((Size.x + 1) / NumCols, 1);
}

int TFileList::Rows() const {
  return std::max(Size.y, 1);
}

int TFileList::PageSize() const {
  return Rows() * NumCols;
}

void TFileList::NewList(std::vector<TFileEntry> entries) {
  Entries = std::move(entries);
  TopItem = 0;
  // No entry has index -1, so FocusItem(0) counts as a move and announces the first entry.
  Focused = -1;
  if (HScrollBar) {
    const int rows = std::max(Size.y, 1);
    HScrollBar->SetParams(0, 0, std::max(static_cast<int>(Entries.size()) - 1, 0), PageSize(),
                          rows);
  }
  FocusItem(0);
}

void TFileList::FocusItem(int item) {
  const int count = static_cast<int>(Entries.size());
  // An empty list still gets index 0, so Focused alone does not prove that an entry exists.
  item = count == 0 ? 0 : std::clamp(item, 0, count - 1);
  const int rows = std::max(Size.y, 1);
  // Whole columns scroll, so an entry keeps its row.
  if (item < TopItem) {
    TopItem = item / rows * rows;
  } else if (item >= TopItem + PageSize()) {
    // Brings the item into the last visible column. With 8 rows and 2 columns, item 20 lies in
    // column 2, so TopItem becomes (2 - 1) * 8 = 8 and items 8 to 23 show.
    TopItem = std::max(item / rows - (NumCols - 1), 0) * rows;
  }
  const bool moved = item != Focused;
  Focused = item;
  // Focused is already updated here, so a cmScrollBarChanged coming back from the bar finds equal
  // values and goes no further.
  if (HScrollBar && HScrollBar->Value != item) HScrollBar->SetValue(item);
  if (moved && count > 0 && Owner) {
    // The pointer is good only until Entries changes, so receivers copy what they need.
    Message(Owner, evBroadcast, cmFileFocused, &Entries[item]);
  }
  DrawView();
}

int TFileList::Find(std::string_view shown) const {
  // A directory also matches without its last character, so "src" finds "src/".
  auto matches = [&](const TFileEntry& e) {
    const std::string& s = e.Shown;
    return s == shown ||
           (e.IsDir && s.size() == shown.size() + 1 && s.compare(0, shown.size(), shown) == 0);
  };
  // Names the screen cannot tell apart (both shown with "?") resolve to the one picked.
  const int count = static_cast<int>(Entries.size());
  if (Focused >= 0 && Focused < count && matches(Entries[Focused])) return Focused;
  for (int i = 0; i < count; ++i) {
    if (matches(Entries[i])) return i;
  }
  return -1;
}

void TFileList::Draw() {
  const bool active = GetState(sfSelected) && GetState(sfActive);
  const TAttr normal = static_cast<TAttr>(GetColor(active ? 1 : 2));
  const TAttr focused = static_cast<TAttr>(GetColor(3));
  const TAttr divider = static_cast<TAttr>(GetColor(5));
  const int cw = ColWidth();
  const int count = static_cast<int>(Entries.size());
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    b.MoveChar(0, ' ', normal, Size.x);
    for (int c = 0; c < NumCols; ++c) {
      const int x = c * cw;
      // Items run down a column first: with TopItem 8 and 8 rows, column 1, row 3 holds item 19.
      const int item = TopItem + c * Size.y + y;
      const TAttr color = (item == Focused && active && item < count) ? focused : normal;
      b.MoveChar(x, ' ', color, std::min(cw - 1, Size.x - x));
      if (item < count) {
        b.MoveUtf8(x + 1, ScreenName(Entries[item]), color, std::max(cw - 2, 0));
      }
      if (c + 1 < NumCols) b.MoveChar(x + cw - 1, kDivider, divider, 1);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
  if (count > 0 && Focused >= TopItem) {
    const int rel = Focused - TopItem;
    // The inverse of the layout above: 11 items past TopItem with 8 rows is column 1, row 3.
    SetCursor((rel / std::max(Size.y, 1)) * cw + 1, rel % std::max(Size.y, 1));
  }
}

void TFileList::SetState(uint16_t aState, bool enable) {
  // The base class runs first so that the redraw sees the new state bits.
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfActive | sfFocused)) DrawView();
}

// The result can lie past the last entry when a column is partly filled; FocusItem then clamps it
// to the last one.
int TFileList::ItemAt(TPoint local) const {
  const int col = std::clamp(local.x / ColWidth(), 0, NumCols - 1);
  return TopItem + col * Size.y + std::clamp(local.y, 0, Size.y - 1);
}

int TFileList::NextStartingWith(char c) const {
  const int count = static_cast<int>(Entries.size());
  // Starts after the focused entry and wraps round to end on it: with 5 entries and Focused 3 the
  // order is 4, 0, 1, 2, 3. Repeating a letter thus cycles through its entries.
  for (int k = 1; k <= count; ++k) {
    const int i = (Focused + k) % count;
    const std::string& s = Entries[i].Shown;
    if (!s.empty() && Upper(s[0]) == Upper(c)) return i;
  }
  return -1;
}

void TFileList::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  const bool empty = Entries.empty();
  switch (event.What) {
    case evMouseDown:
      if (empty) break;
      if (event.Mouse.Double) {
        FocusItem(ItemAt(MakeLocal(event.Mouse.Where)));
        // FocusItem has clamped Focused, and the list is not empty, so the index is valid.
        Message(Owner, evBroadcast, cmFileDoubleClicked, &Entries[static_cast<size_t>(Focused)]);
      } else {
        TrackMouse(event);
      }
      ClearEvent(event);
      break;
    case evMouseWheel:
      // One wheel step moves by a whole column, keeping the row except at the ends.
      if (!empty) FocusItem(Focused + event.Mouse.Wheel * Rows());
      ClearEvent(event);
      break;
    case evKeyDown:
      if (!GetState(sfSelected) || empty) break;
      if (const auto item = KeyTarget(event.KeyDown.KeyCode)) {
        FocusItem(*item);
        ClearEvent(event);
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmScrollBarChanged && HScrollBar &&
          event.Message.InfoPtr == HScrollBar && HScrollBar->Value != Focused) {
        FocusItem(HScrollBar->Value);
      }
      break;
    default:
      break;
  }
}

void TFileList::TrackMouse(TEvent& event) {
  do {
    const TPoint p = MakeLocal(event.Mouse.Where);
    // Dragging past either side scrolls a column at a time.
    if (p.x < 0) {
      FocusItem(Focused - Rows());
    } else if (p.x >= Size.x) {
      FocusItem(Focused + Rows());
    } else {
      // The loop body runs before the first MouseEvent call, so a plain press also moves the
      // focus.
      FocusItem(ItemAt(p));
    }
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

// The entry a key moves the focus to, or nothing for a key the list does not take.
std::optional<int> TFileList::KeyTarget(uint16_t key) const {
  for (const TListKey& k : kListKeys) {
    if (k.key != key) continue;
    switch (k.move) {
      case ListMove::Item:
        return Focused + k.steps;
      case ListMove::Column:
        return Focused + k.steps * Rows();
      case ListMove::Page:
        return Focused + k.steps * PageSize();
      case ListMove::First:
        return 0;
      case ListMove::Last:
        return static_cast<int>(Entries.size()) - 1;
    }
  }
  // A typed letter jumps to the next entry beginning with it.
  if ((key >> 8) == 0 && (key & 0xFF) > ' ') {
    const int item = NextStartingWith(static_cast<char>(key & 0xFF));
    // Without a match the current index is returned, so the key is still consumed.
    return item < 0 ? Focused : item;
  }
  return std::nullopt;
}
