// Drawing: colours through the palette chain, and writes clipped to the owner chain and to
// the views in front (cells under a shadow are darkened).
#include <algorithm>
#include <array>
#include <climits>

#include "tv/core/draw_clip.h"
#include "tv/core/group.h"
#include "tv/core/palette.h"
#include "tv/core/root_group.h"

namespace {

// Limits what PassUp writes, in screen coordinates. It starts out wider than a screen, so only the
// screen edges clip until a TDrawClip narrows it.
TRect g_clip(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);

// PassUp and PassFront call each other: one enters the owner, the other cuts the span by the
// siblings in front and then climbs again.
void PassFront(const TGroup* g, int k, int y, int x1, int x2, const TScreenCell* src, bool shadow);

// A span of row `y` from `v`, in the coordinates of v's owner, travels towards the screen.
void PassUp(const TView* v, int y, int x1, int x2, const TScreenCell* src, bool shadow) {
  const TGroup* g = v->Owner;
  if (!g) {
    // At the top of the chain y, x1 and x2 have become screen coordinates.
    if (v != TRootGroup::Root()) return;  // not on screen
    TScreenBuffer& screen = TRootGroup::Screen();
    const TRect& clip = g_clip;
    if (y < 0 || y >= screen.Height() || y < clip.a.y || y >= clip.b.y) return;
    const int from = std::max({x1, 0, clip.a.x});
    const int to = std::min({x2, screen.Width(), clip.b.x});
    const TAttr dark = ShadowAttr(TRootGroup::Driver() && TRootGroup::Driver()->HasColors());
    for (int x = from; x < to; ++x) {
      // src[0] belongs to x1, so cells clipped at the left are skipped: with x1 = -3, drawing
      // starts at x = 0 with src[3].
      TScreenCell cell = src[x - x1];
      if (shadow) cell.Attr = dark;
      screen.At(x, y) = cell;
    }
    return;
  }
  if (y < 0 || y >= g->Size.y) return;
  const int from = std::max(x1, 0);
  const int to = std::min(x2, g->Size.x);
  if (from >= to) return;
  // Lower indexes are further in front, so only the children before v can cover it.
  const int k = g->IndexOf(v);
  if (k < 0) return;
  PassFront(g, k - 1, y, from, to, src + (from - x1), shadow);
}

// The part of row `y` that view `s` covers, [hx1, hx2), and the part its shadow darkens,
// [sx1, sx2); a span already in shadow is not darkened again.
struct TCover {
  int hx1 = 0, hx2 = 0, sx1 = 0, sx2 = 0;
};
// A view at (10, 5) of size 20 x 4 hides columns 10-29 on rows 5-8. Its shadow darkens columns
// 30-31 on rows 6-8 and columns 12-31 on row 9. A range that does not apply stays empty, 0 to 0.
TCover CoverOf(const TView* s, int y, bool shadow) {
  TCover c;
  const int top = s->Origin.y, bottom = s->Origin.y + s->Size.y;
  const int left = s->Origin.x, right = s->Origin.x + s->Size.x;
  if (y >= top && y < bottom) c.hx1 = left, c.hx2 = right;
  if (!(s->State & sfShadow) || shadow || s->Size.x <= 0 || s->Size.y <= 0) return c;
  if (y > top && y < bottom)
    c.sx1 = right, c.sx2 = right + 2;
  else if (y == bottom)
    c.sx1 = left + 2, c.sx2 = right + 2;
  return c;
}

// Checks the siblings in front (indexes k down to 0) that may hide or shade the span.
void PassFront(const TGroup* g, int k, int y, int x1, int x2, const TScreenCell* src, bool shadow) {
  const auto& kids = g->Children();
  for (; k >= 0; --k) {
    const TView* s = kids[static_cast<size_t>(k)];
    if (!(s->State & sfVisible)) continue;
    const auto [hx1, hx2, sx1, sx2] = CoverOf(s, y, shadow);
    const bool hides = hx1 < hx2 && hx1 < x2 && hx2 > x1;
    const bool shades = sx1 < sx2 && sx1 < x2 && sx2 > x1;
    if (!hides && !shades) continue;
    // The edges of both ranges cut the span into pieces. For the span [0, 40), a view over [10,
    // 30) and its shadow over [30, 32), the sorted cuts are 0, 10, 30, 30, 32, 40: [10, 30) is
    // dropped, [30, 32) goes on darkened and the rest goes on as it was.
    std::array<int, 6> cuts{x1,
                            x2,
                            std::clamp(hx1, x1, x2),
                            std::clamp(hx2, x1, x2),
                            std::clamp(sx1, x1, x2),
                            std::clamp(sx2, x1, x2)};
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const int a = cuts[i], b = cuts[i + 1];
      if (a >= b) continue;
      // No piece crosses an edge, so it lies either wholly inside a range or wholly outside.
      if (hides && a >= hx1 && b <= hx2) continue;
      const bool inShade = shades && a >= sx1 && b <= sx2;
      PassFront(g, k - 1, y, a, b, src + (a - x1), shadow || inShade);
    }
    // The recursive calls have already taken the pieces past the remaining siblings and up.
    return;
  }
  if (!(g->State & sfVisible)) return;
  // Nothing in front is left to test, so the span moves into the coordinates of g's owner.
  PassUp(g, y + g->Origin.y, x1 + g->Origin.x, x2 + g->Origin.x, src, shadow);
}

// Takes x and y in the view's own coordinates, with cells[0] belonging to x, and clips to the view
// before the span starts upwards.
void WriteRow(const TView* v, int x, int y, int w, const TScreenCell* cells) {
  if (!(v->State & sfVisible) || y < 0 || y >= v->Size.y) return;
  const int from = std::max(x, 0);
  const int to = std::min(x + w, v->Size.x);
  if (from >= to) return;
  PassUp(v, y + v->Origin.y, from + v->Origin.x, to + v->Origin.x, cells + (from - x), false);
}

// Palette indexes count from 1, and a view with an empty palette passes the index on unchanged.
// Index 1 of a TFileInfoPane placed directly in a TDialog becomes 30, then 61, which is looked up
// next.
uint8_t MapColor(const TView* view, uint8_t index) {
  if (index == 0) return kErrorAttr;
  for (const TView* v = view; v; v = v->Owner) {
    const TPalette p = v->GetPalette();
    if (!p.empty()) {
      if (index > p.size()) return kErrorAttr;
      index = static_cast<uint8_t>(p[index - 1]);
      if (index == 0) return kErrorAttr;
    }
    // Root's palette was applied just above, so the index is now the attribute itself; a chain
    // that ends anywhere else gives the error colour.
    if (!v->Owner) return v == TRootGroup::Root() ? index : kErrorAttr;
    // A window's palette holds application indexes, whatever it is nested in.
    if (v->PaletteIsRoot()) break;
  }
  if (!TRootGroup::Root()) return kErrorAttr;
  const TPalette app = TRootGroup::Root()->GetPalette();
  if (index > app.size()) return kErrorAttr;
  return static_cast<uint8_t>(app[index - 1]);
}

}  // namespace

// Nested clips can only shrink the area. Each one restores what it found, so they must end in the
// reverse order of their creation.
TDrawClip::TDrawClip(const TRect& screenRect) : saved_(g_clip) {
  g_clip.Intersect(screenRect);
}
TDrawClip::~TDrawClip() {
  g_clip = saved_;
}
const TRect& TDrawClip::Current() {
  return g_clip;
}

// Each byte holds its own index: 0x0201 maps 1 into the low byte and 2 into the high one. A zero
// high byte stays zero.
uint16_t TView::GetColor(uint16_t color) const {
  uint16_t result = MapColor(this, static_cast<uint8_t>(color & 0xFF));
  if (color >> 8)
    result |= static_cast<uint16_t>(MapColor(this, static_cast<uint8_t>(color >> 8)) << 8);
  return result;
}

// Tests only the owner chain, carrying the visible rectangle up from owner to owner; a view wholly
// covered by siblings still counts as exposed.
bool TView::Exposed() const {
  if (Size.x <= 0 || Size.y <= 0) return false;
  TRect r = GetBounds();
  for (const TView* v = this; v; v = v->Owner) {
    if (!(v->State & sfVisible)) return false;
    if (!v->Owner) return v == TRootGroup::Root();
    r.Intersect(v->Owner->GetExtent());
    if (r.Empty()) return false;
    r.Move(v->Owner->Origin.x, v->Owner->Origin.y);
  }
  return false;
}

void TView::DrawView() {
  if (!Exposed()) return;
  // A locked owner draws everything once when it is unlocked.
  for (TGroup* g = Owner; g; g = g->Owner)
    if (g->lockCount_ > 0) {
      g->drawPending_ = true;
      return;
    }
  // Draw() led back here for the same view, so the outer call repeats the drawing instead of
  // nesting it.
  if (drawing_) {
    redrawPending_ = true;
    return;
  }
  drawing_ = true;
  // Bounded: a second pass settles positions a first pass clamped.
  for (int pass = 0; pass < 4; ++pass) {
    redrawPending_ = false;
    Draw();
    if (!redrawPending_) break;
  }
  drawing_ = false;
}

// Every one of the h rows gets the same buffer contents.
void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf) {
  for (int i = 0; i < h; ++i)
    WriteRow(this, x, y + i, std::min(w, TDrawBuffer::kMaxWidth), buf.Data());
}

void TView::WriteStr(int x, int y, std::string_view str, uint8_t color) {
  TDrawBuffer b;
  b.MoveStr(0, str, static_cast<TAttr>(GetColor(color)));
  WriteRow(this, x, y, std::min(static_cast<int>(str.size()), TDrawBuffer::kMaxWidth), b.Data());
}

// The two columns and one row added must match the shadow CoverOf computes, or redrawing this area
// would miss part of it.
TRect TView::ShadowedBounds() const {
  TRect r = GetBounds();
  if (State & sfShadow) r.b += TPoint{2, 1};
  return r;
}

void TView::DrawUnderRect(const TRect& r) {
  if (!Owner) return;
  TRect area = r;
  area.Intersect(Owner->GetExtent());
  if (area.Empty()) return;
  // r is in the owner's coordinates but the clip needs screen ones. The clip lasts until DrawArea
  // returns.
  const TPoint g = Owner->MakeGlobal({0, 0});
  TDrawClip clip(TRect(area.a + g, area.b + g));
  Owner->DrawArea(area);
}
