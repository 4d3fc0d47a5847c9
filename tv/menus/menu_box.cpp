// A pull-down menu: a framed column of items with their key texts.
#include <algorithm>

#include "tv/core/group.h"
#include "tv/core/root_group.h"
#include "tv/menus/menus.h"

namespace {

// Border, blank, name, gap and key text (or submenu mark), blank, border.
TPoint BoxSize(const TMenu* menu) {
  // The box is at least 10 columns wide, even for an empty menu.
  int w = 10, rows = 0;
  for (const TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get()) {
    ++rows;
    // A name of 4 cells with a key text of 2 needs 4 + 6 + 2 + 2 = 14 columns.
    int len = CStrLen(p->Name) + 6;
    if (p->SubMenu)
      len += 2;
    else if (!p->Param.empty())
      len += CStrLen(p->Param) + 2;
    w = std::max(w, len);
  }
  return {w, rows + 2};
}

}  // namespace

// Only the top left corner of the bounds matters, so callers may pass an empty rectangle.
TMenuBox::TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parent)
    : TMenuView(bounds, menu, parent) {
  State |= sfShadow;
  // Placed at bounds.a, sized to its items, kept on the screen where it can be.
  const TPoint size = BoxSize(menu);
  const TView* area = parent && parent->Owner ? static_cast<const TView*>(parent->Owner)
                                              : static_cast<const TView*>(TRootGroup::Root());
  TPoint at = bounds.a;
  if (area) {
    // With 80 columns, a box 14 wide asked for at 70 moves to 66. One wider than the area starts
    // at 0 and is cut at the right.
    at.x = std::max(0, std::min(at.x, area->Size.x - size.x));
    at.y = std::max(0, std::min(at.y, area->Size.y - size.y));
  }
  SetBounds(TRect(at, at + size));
}

TRect TMenuBox::GetItemRect(TMenuItem* item) {
  // Separators take a row too, so the third entry is on row 3 whatever precedes it. Draw must
  // count rows the same way.
  int y = 1;
  for (TMenuItem* p = Menu ? Menu->Items.get() : nullptr; p; p = p->Next.get(), ++y)
    if (p == item) return TRect(1, y, Size.x - 1, y + 1);
  return TRect();
}

void TMenuBox::Draw() {
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const int w = Size.x;
  // Paints a full row of the fill character, then overwrites both ends; used for the frame and
  // separators.
  auto edge = [&](int y, uint8_t left, uint8_t fill, uint8_t right) {
    TDrawBuffer b;
    b.MoveChar(0, fill, normal, w);
    b.MoveChar(0, left, normal, 1);
    b.MoveChar(w - 1, right, normal, 1);
    WriteLine(0, y, w, 1, b);
  };
  edge(0, 0xDA, 0xC4, 0xBF);
  int y = 1;
  for (TMenuItem* p = Menu ? Menu->Items.get() : nullptr; p; p = p->Next.get(), ++y) {
    if (p->Name.empty()) {
      edge(y, 0xC3, 0xC4, 0xB4);
      continue;
    }
    const bool enabled = ItemEnabled(p);
    const uint16_t colors =
        p == Current ? GetColor(enabled ? 0x0604 : 0x0505) : GetColor(enabled ? 0x0301 : 0x0202);
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, w);
    b.MoveChar(0, 0xB3, normal, 1);
    b.MoveChar(w - 1, 0xB3, normal, 1);
    // Painted after the borders and inside them, so a highlighted item leaves the frame in its
    // normal colour.
    b.MoveChar(1, ' ', static_cast<TAttr>(colors & 0xFF), w - 2);
    b.MoveCStr(2, p->Name, colors);
    if (p->SubMenu)
      b.MoveChar(w - 3, 0x10, static_cast<TAttr>(colors & 0xFF), 1);
    else if (!p->Param.empty())
      b.MoveStr(w - 2 - CStrLen(p->Param), p->Param, static_cast<TAttr>(colors & 0xFF));
    WriteLine(0, y, w, 1, b);
  }
  // The loop leaves y just past the last entry, which is the bottom row because BoxSize added two.
  edge(y, 0xC0, 0xC4, 0xD9);
}
