/*
 * Supplies the integer coordinate arithmetic for placing and clipping views. The TRect operations
 * change the rectangle in place and return it, so calls can be chained. None of them puts the
 * corners in order, so Empty has to be asked after shrinking or intersecting.
 */
#pragma once
// Points and rectangles; a rectangle includes a and excludes b.
#include <algorithm>

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(TPoint, TPoint) = default;
  TPoint operator+(TPoint o) const { return {x + o.x, y + o.y}; }
  TPoint operator-(TPoint o) const { return {x - o.x, y - o.y}; }
  TPoint& operator+=(TPoint o) { return *this = *this + o; }
  TPoint& operator-=(TPoint o) { return *this = *this - o; }
};

struct TRect {
  TPoint a;
  TPoint b;
  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  TRect(TPoint pa, TPoint pb) : a(pa), b(pb) {}
  friend bool operator==(const TRect&, const TRect&) = default;

  TRect& Move(int dx, int dy) {
    a.x += dx, a.y += dy, b.x += dx, b.y += dy;
    return *this;
  }
  // Moves every side, so the width changes by twice dx; negative values shrink and can turn the
  // rectangle inside out.
  TRect& Grow(int dx, int dy) {
    a.x -= dx, a.y -= dy, b.x += dx, b.y += dy;
    return *this;
  }
  // Rectangles that don't meet leave crossed corners: x ranges 0..3 and 5..8 give 5..3, which
  // Empty reports as true.
  TRect& Intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x), a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x), b.y = std::min(b.y, r.b.y);
    return *this;
  }
  // An empty rectangle still counts by its corners, so joining with a default one stretches the
  // result to the origin.
  TRect& Union(const TRect& r) {
    a.x = std::min(a.x, r.a.x), a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x), b.y = std::max(b.y, r.b.y);
    return *this;
  }
  bool Contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  bool Empty() const { return a.x >= b.x || a.y >= b.y; }
  int Width() const { return b.x - a.x; }
  int Height() const { return b.y - a.y; }
};

// `size` held within `minSize` and `maxSize` in each direction; the minimum wins where the
// two cross.
inline TPoint ClampSize(TPoint size, TPoint minSize, TPoint maxSize) {
  // Raising the maximum to the minimum keeps std::clamp's bounds in order: size 7 with minimum 10
  // and maximum 5 gives 10.
  return {std::clamp(size.x, minSize.x, std::max(minSize.x, maxSize.x)),
          std::clamp(size.y, minSize.y, std::max(minSize.y, maxSize.y))};
}
