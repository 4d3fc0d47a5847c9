#include <algorithm>

#include "tv/controls/controls.h"
#include "tv/core/group.h"
#include "tv/core/hot_key.h"

namespace {

// 1 normal text, 2 selected text, 3 normal hot letter, 4 selected hot letter, 5 disabled.
constexpr char kClusterPalette[] = "\x10\x11\x12\x12\x1F";

}  // namespace

TCluster::TCluster(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), Strings(std::move(items)) {
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  State |= sfCursorVis;
}

TPalette TCluster::GetPalette() const {
  return TPalette(kClusterPalette, sizeof(kClusterPalette) - 1);
}

int TCluster::Count() const {
  return static_cast<int>(Strings.size());
}

int TCluster::Rows() const {
  return std::max(Size.y, 1);
}

// Items run down the rows and continue in the next column; a column is as wide as its
// longest item plus the marker and the gap before the next column.
int TCluster::Column(int item) const {
  const int rows = Rows();
  int col = 0;
  for (int first = 0; first + rows <= item; first += rows) {
    int width = 0;
    for (int i = first; i < first + rows && i < Count(); ++i) {
      width = std::max(width, CStrLen(Strings[i]));
    }
    col += width + 6;
  }
  return col;
}

int TCluster::Row(int item) const {
  return item % Rows();
}

int TCluster::FindSel(TPoint p) const {
  if (!GetExtent().Contains(p)) return -1;
  const int rows = Rows();
  int first = 0;
  while (first + rows < Count() && p.x >= Column(first + rows)) first += rows;
  const int item = first + p.y;
  return item < Count() ? item : -1;
}

void TCluster::DrawBox(std::string_view icon, char marker) {
  const uint16_t normal = GetColor(GetState(sfDisabled) ? 0x0505 : 0x0301);
  const uint16_t selected = GetColor(0x0402);
  const int rows = Rows();
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    b.MoveChar(0, ' ', static_cast<TAttr>(normal & 0xFF), Size.x);
    for (int item = y; item < Count(); item += rows) {
      const int col = Column(item);
      if (col >= Size.x) break;
      const uint16_t color = (item == Sel && GetState(sfFocused)) ? selected : normal;
      b.MoveChar(col, ' ', static_cast<TAttr>(color & 0xFF), Size.x - col);
      b.MoveStr(col, icon, static_cast<TAttr>(color & 0xFF));
      if (Mark(item)) b.PutChar(col + 2, static_cast<uint8_t>(marker));
      b.MoveCStr(col + 5, Strings[item], color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
  if (Count() > 0) SetCursor(Column(Sel) + 2, Row(Sel));
}

void TCluster::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState == sfFocused) DrawView();
}

void TCluster::GetData(TTransferRecord& rec) {
  rec.emplace_back(Value);
}

void TCluster::SetData(const TTransferRecord& rec, size_t& pos) {
  if (pos >= rec.size()) return;
  if (const auto* v = std::get_if<uint16_t>(&rec[pos])) {
    Value = *v;
    // An index past the items marks nothing; the cursor stays on a real item.
    Sel = Count() > 0 ? std::min<int>(Value, Count() - 1) : 0;
  }
  ++pos;
  DrawView();
}

void TCluster::MoveSel(int item) {
  if (item == Sel) return;
  Sel = item;
  MovedTo(Sel);
  DrawView();
}

void TCluster::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!(Options & ofSelectable) || GetState(sfDisabled) || Count() == 0) return;
  if (event.What == evMouseDown) {
    TrackMouse(event);
    ClearEvent(event);
    return;
  }
  if (event.What != evKeyDown) return;
  const uint16_t key = event.KeyDown.KeyCode;
  const bool focused = GetState(sfFocused);
  if (const int target = ArrowTarget(key); target >= 0) {
    if (!focused) return;
    MoveSel(target);
    ClearEvent(event);
  } else if (PressHotKey(key)) {
    ClearEvent(event);
  } else if (key == ' ' && focused) {
    Press(Sel);
    DrawView();
    ClearEvent(event);
  }
}

// A click selects the item under the pointer; letting go over the same item presses it.
void TCluster::TrackMouse(TEvent& event) {
  int item = FindSel(MakeLocal(event.Mouse.Where));
  if (item >= 0) {
    Sel = item;
    DrawView();
  }
  while (MouseEvent(event, evMouseMove | evMouseAuto)) {
  }
  item = FindSel(MakeLocal(event.Mouse.Where));
  if (item >= 0 && item == Sel) {
    Press(Sel);
    DrawView();
  }
}

// Where an arrow key moves the selection, wrapping around; -1 for any other key. Left and
// Right move by a column, or by one item when there is no column on that side.
int TCluster::ArrowTarget(uint16_t key) const {
  const int n = Count(), rows = Rows();
  const int next = Sel + 1 < n ? Sel + 1 : 0;
  const int prev = Sel > 0 ? Sel - 1 : n - 1;
  switch (key) {
    case kbUp:
      return prev;
    case kbDown:
      return next;
    case kbRight:
      return Sel + rows < n ? Sel + rows : next;
    case kbLeft:
      return Sel - rows >= 0 ? Sel - rows : prev;
    default:
      return -1;
  }
}

// Alt+hot letter anywhere, the plain letter when focused or when no focused view took it:
// focuses the cluster and presses that item. True when the key was a hot letter.
bool TCluster::PressHotKey(uint16_t key) {
  const bool plainAllowed = GetState(sfFocused) || (Owner && Owner->Phase == phPostProcess);
  for (int i = 0; i < Count(); ++i) {
    const char hot = HotKey(Strings[i]);
    if (hot == 0) continue;
    if (key != GetAltCode(hot) && !(plainAllowed && IsPlainHotKey(hot, key))) continue;
    if (Focus()) {
      Sel = i;
      MovedTo(Sel);
      Press(Sel);
      DrawView();
    }
    return true;
  }
  return false;
}

void TRadioButtons::Draw() {
  DrawBox(" ( ) ", '\x07');
}

bool TRadioButtons::Mark(int item) {
  return item == Value;
}

void TRadioButtons::Press(int item) {
  Value = static_cast<uint16_t>(item);
}

void TRadioButtons::MovedTo(int item) {
  Value = static_cast<uint16_t>(item);
}
