// The desktop: a shaded background behind the windows; tiling and cascading.
#include "tv/windows/desktop.h"

#include <cmath>
#include <vector>

#include "tv/windows/window.h"

using namespace std::string_view_literals;

TBackground::TBackground(const TRect& bounds, uint8_t pattern) : TView(bounds), Pattern(pattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, Pattern, static_cast<TAttr>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette TBackground::GetPalette() const {
  return "\x01"sv;
}

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Background = new TBackground(GetExtent(), 0xB0);
  Insert(Background);
}

void TDesktop::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  if (Background) Background->SetBounds(GetExtent());
  Lock();
  for (TView* p : Children())
    if (auto* w = dynamic_cast<TWindow*>(p)) w->KeepInside(GetExtent());
  Unlock();
  DrawView();
}

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmNext: {
      // Brings the backmost window forward, so repeated presses visit every window.
      if (!Valid(cmReleasedFocus)) break;
      const auto& kids = Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        TView* p = *it;
        if (p != Current && (p->State & sfVisible) && (p->Options & ofSelectable)) {
          p->Select();
          break;
        }
      }
      break;
    }
    case cmPrev:
      // Sends the front window to the back.
      if (Current && Valid(cmReleasedFocus)) Current->PutInFrontOf(Background);
      break;
    default:
      return;
  }
  ClearEvent(event);
}

namespace {

std::vector<TView*> Tileable(const TDesktop& d) {
  std::vector<TView*> out;  // front to back
  for (TView* p : d.Children())
    if ((p->Options & ofTileable) && (p->State & sfVisible)) out.push_back(p);
  return out;
}

int DividerLoc(int lo, int hi, int num, int pos) {
  return static_cast<int>(static_cast<long>(hi - lo) * pos / num + lo);
}

}  // namespace

void TDesktop::Tile(const TRect& r) {
  const std::vector<TView*> views = Tileable(*this);
  const int n = static_cast<int>(views.size());
  if (n == 0) return;
  // A near-square grid, rows favoured: n = cols * rows, with the leftover windows
  // taking one extra row in the rightmost columns.
  int rows = static_cast<int>(std::sqrt(static_cast<double>(n)));
  if (n % rows != 0 && n % (rows + 1) == 0) ++rows;
  if (rows < n / rows) rows = n / rows;
  const int cols = n / rows;
  const int leftOver = n % cols;
  if (r.Width() / cols == 0 || r.Height() / (rows + (leftOver ? 1 : 0)) == 0) return;
  Lock();
  const int plain = (cols - leftOver) * rows;  // tiles in the columns without an extra row
  for (int pos = 0; pos < n; ++pos) {
    int col, row, colRows;
    if (pos < plain) {
      col = pos / rows, row = pos % rows, colRows = rows;
    } else {
      col = (pos - plain) / (rows + 1) + (cols - leftOver);
      row = (pos - plain) % (rows + 1);
      colRows = rows + 1;
    }
    TRect t(DividerLoc(r.a.x, r.b.x, cols, col), DividerLoc(r.a.y, r.b.y, colRows, row),
            DividerLoc(r.a.x, r.b.x, cols, col + 1), DividerLoc(r.a.y, r.b.y, colRows, row + 1));
    views[static_cast<size_t>(pos)]->Locate(t);
  }
  Unlock();
}

void TDesktop::Cascade(const TRect& r) {
  const std::vector<TView*> views = Tileable(*this);
  const int n = static_cast<int>(views.size());
  if (n == 0) return;
  TPoint minSize, maxSize;
  views.back()->SizeLimits(minSize, maxSize);
  if (minSize.x > r.Width() - (n - 1) || minSize.y > r.Height() - (n - 1)) return;
  Lock();
  // The back window takes the whole area; each one in front starts a column and a row
  // further in.
  for (int i = 0; i < n; ++i) {
    const int offset = n - 1 - i;
    TRect t(r.a.x + offset, r.a.y + offset, r.b.x, r.b.y);
    views[static_cast<size_t>(i)]->Locate(t);
  }
  Unlock();
}
