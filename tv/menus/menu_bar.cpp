// The menu bar on the top row.
#include "tv/menus/menus.h"

// The base class is initialised before owned_, so menu.get() is read while the parameter still
// holds the menu.
TMenuBar::TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu)
    : TMenuView(bounds, menu.get(), nullptr), owned_(std::move(menu)) {
  GrowMode = gfGrowHiX;
  Options |= ofPreProcess;
}

TMenuBar::~TMenuBar() = default;

TRect TMenuBar::GetItemRect(TMenuItem* item) {
  // Titles start in column 1 with a blank on each side: two names of 4 cells span columns 1 to 6
  // and 7 to 12. Separators aren't drawn but still take two columns.
  int x = 1;
  for (TMenuItem* p = Menu ? Menu->Items.get() : nullptr; p; p = p->Next.get()) {
    const int len = CStrLen(p->Name);
    if (p == item) return TRect(x, 0, x + len + 2, 1);
    x += len + 2;
  }
  return TRect();
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<TAttr>(GetColor(1)), Size.x);
  for (TMenuItem* p = Menu ? Menu->Items.get() : nullptr; p; p = p->Next.get()) {
    if (p->Name.empty()) continue;
    const TRect r = GetItemRect(p);
    if (r.b.x > Size.x) break;  // what does not fit is left out whole
    const bool enabled = ItemEnabled(p);
    // The low byte selects the text colour, the high byte that of the marked letter.
    const uint16_t colors =
        p == Current ? GetColor(enabled ? 0x0604 : 0x0505) : GetColor(enabled ? 0x0301 : 0x0202);
    b.MoveChar(r.a.x, ' ', static_cast<TAttr>(colors & 0xFF), r.Width());
    b.MoveCStr(r.a.x + 1, p->Name, colors);
  }
  WriteLine(0, 0, Size.x, 1, b);
}
