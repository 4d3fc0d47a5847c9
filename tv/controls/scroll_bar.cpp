// A scroll bar: arrows, page areas and a thumb over a 32-bit range.
#include "tv/controls/scroll_bar.h"

#include <algorithm>

#include "tv/core/group.h"
#include "tv/core/palette.h"

using namespace std::string_view_literals;

namespace {

// Turns wheel, mouse and key input into a 32-bit position from Min to Max and draws it as a strip
// one cell thick. Each input path works out a 64-bit target and hands it to MoveTo, which clamps
// it; SetValue and SetParams then store it, redraw, and tell the owner of a new value. ThumbPos
// maps a value to a cell and TrackThumb does the reverse, so both must agree that the arrows take
// the end cells and the thumb stays in 1..Length() - 2.
constexpr int kWheelLines = 3;

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  if (Vertical())
    GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  else
    GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  // TGroup::Deliver drops event classes missing from EventMask, so the wheel has to be added here.
  EventMask |= evMouseWheel;
}

TPalette TScrollBar::GetPalette() const {
  return "\x04\x05\x05"sv;
}

int TScrollBar::ThumbPos() const {
  const int travel = Length() - 3;  // cells the thumb can move over, less one
  if (Max <= Min || travel <= 0) return 1;
  const int64_t range = static_cast<int64_t>(Max) - Min;
  // Adding half the range rounds to the nearest cell. With Length() 10, travel is 7, and value 50
  // in 0..100 gives (350 + 50) / 100 + 1 = cell 5.
  return static_cast<int>(((static_cast<int64_t>(Value) - Min) * travel + range / 2) / range) + 1;
}

void TScrollBar::Draw() {
  const int len = Length();
  if (len <= 0) return;
  const bool v = Vertical();
  TDrawBuffer b;
  const TAttr page = static_cast<TAttr>(GetColor(1));
  const TAttr arrows = static_cast<TAttr>(GetColor(2));
  const TAttr thumb = static_cast<TAttr>(GetColor(3));
  b.MoveChar(0, 0xB1, page, len);
  if (len >= 2) {
    b.MoveChar(0, v ? 0x1E : 0x11, arrows, 1);
    b.MoveChar(len - 1, v ? 0x1F : 0x10, arrows, 1);
  }
  if (len >= 3) b.MoveChar(ThumbPos(), 0xFE, thumb, 1);
  if (v) {
    for (int y = 0; y < len; ++y) {
      TDrawBuffer cell;
      cell.MoveBuf(0, b.Data() + y, 1);
      WriteLine(0, y, 1, 1, cell);
    }
  } else {
    WriteLine(0, 0, len, 1, b);
  }
}

int TScrollBar::PartAt(TPoint local) const {
  const bool v = Vertical();
  const int p = v ? local.y : local.x;
  const int len = Length();
  int part;
  if (len >= 3 && p == ThumbPos())
    return sbIndicator;
  else if (p <= 0)
    part = sbLeftArrow;
  else if (p >= len - 1)
    part = sbRightArrow;
  else if (p < ThumbPos())
    part = sbPageLeft;
  else
    part = sbPageRight;
  // Adding 4 leaves bits 0 and 1 alone, so ScrollStep reads sbPageDown (7) just as it reads
  // sbPageRight (3).
  return v ? part + sbUpArrow : part;
}

int32_t TScrollBar::ScrollStep(int part) {
  const int32_t step = (part & 2) ? PgStep : ArStep;
  return (part & 1) ? step : -step;
}

void TScrollBar::MoveTo(int64_t value) {
  SetValue(static_cast<int32_t>(std::clamp<int64_t>(value, Min, std::max(Min, Max))));
}

// An arrow or page area steps while the button is held and the mouse stays over it.
void TScrollBar::TrackStep(TEvent& event, int part) {
  do {
    // Paging stops at the thumb: once it reaches or passes the mouse, PartAt returns another part
    // and the value stays put, though the loop goes on.
    if (PartAt(MakeLocal(event.Mouse.Where)) == part)
      MoveTo(static_cast<int64_t>(Value) + ScrollStep(part));
  } while (MouseEvent(event, evMouseAuto));
}

// The thumb follows the mouse along the bar until the button is let go.
void TScrollBar::TrackThumb(TEvent& event) {
  const int travel = Length() - 3;
  do {
    const TPoint m = MakeLocal(event.Mouse.Where);
    const int p = std::clamp(Vertical() ? m.y : m.x, 1, std::max(1, Length() - 2));
    if (travel > 0) {
      const int64_t range = static_cast<int64_t>(Max) - Min;
      // The inverse of ThumbPos, also rounded: with travel 7 and 0..100, cell 5 gives (400 + 3) /
      // 7 = 57, which ThumbPos puts back in cell 5.
      MoveTo(Min + ((p - 1) * range + travel / 2) / travel);
    }
  } while (MouseEvent(event, evMouseMove));
}

// Back and forth by a step, by a page, then to either end; the keys follow the orientation.
// False for a key the bar does not take.
bool TScrollBar::HandleKey(uint16_t keyCode) {
  static constexpr uint16_t kKeys[2][6] = {
      {kbLeft, kbRight, kbCtrlLeft, kbCtrlRight, kbHome, kbEnd},
      {kbUp, kbDown, kbPgUp, kbPgDn, kbCtrlPgUp, kbCtrlPgDn},
  };
  const auto& keys = kKeys[Vertical() ? 1 : 0];
  const auto* key = std::ranges::find(keys, keyCode);
  if (key == std::end(keys)) return false;
  const int64_t v = Value;
  // Same order as each row of kKeys, since the index of the key found picks the target.
  const int64_t targets[6] = {v - ArStep, v + ArStep, v - PgStep, v + PgStep, Min, Max};
  MoveTo(targets[key - std::begin(keys)]);
  return true;
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseWheel:
      MoveTo(static_cast<int64_t>(Value) +
             static_cast<int64_t>(event.Mouse.Wheel) * kWheelLines * ArStep);
      ClearEvent(event);
      break;
    case evMouseDown: {
      Message(Owner, evBroadcast, cmScrollBarClicked, this);
      const int part = PartAt(MakeLocal(event.Mouse.Where));
      if (part == sbIndicator)
        TrackThumb(event);
      else
        TrackStep(event, part);
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      // TGroup::Deliver does not test visibility, so a hidden bar must decline keys itself.
      if ((State & sfVisible) && HandleKey(event.KeyDown.KeyCode)) ClearEvent(event);
      break;
    default:
      break;
  }
}

void TScrollBar::ScrollDraw() {
  Message(Owner, evBroadcast, cmScrollBarChanged, this);
}

void TScrollBar::SetParams(int32_t aValue, int32_t aMin, int32_t aMax, int32_t aPgStep,
                           int32_t aArStep) {
  if (aMax < aMin) aMax = aMin;
  aValue = std::clamp(aValue, aMin, aMax);
  const int32_t old = Value;
  const bool changed = old != aValue || Min != aMin || Max != aMax;
  Value = aValue;
  Min = aMin;
  Max = aMax;
  PgStep = aPgStep;
  ArStep = aArStep;
  // New step sizes alone need no redraw. A new range does, but the owner is told only if the value
  // moved too, as when 0..100 shrinks to 0..50 and 90 becomes 50.
  if (!changed) return;
  DrawView();
  if (old != aValue) ScrollDraw();
}

void TScrollBar::SetValue(int32_t aValue) {
  SetParams(aValue, Min, Max, PgStep, ArStep);
}
