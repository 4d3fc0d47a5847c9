// TView: geometry, state, selection and events.
#include <algorithm>
#include <climits>

#include "tv/core/group.h"
#include "tv/core/root_group.h"

TView::TView(const TRect& bounds) {
  SetBounds(bounds);
}

TView::~TView() {
  if (Owner) Owner->Remove(this);
}

// One row of blanks in colour 1 is built once and written Size.y times; a derived view overrides
// this to show its content.
void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<TAttr>(GetColor(1)), Size.x);
  for (int y = 0; y < Size.y; ++y) WriteLine(0, y, Size.x, 1, b);
}

// Only a click on a selectable view that is neither selected nor disabled is dealt with here. The
// click is also spent when Focus() is refused, so ofFirstClick matters only once the focus has
// moved.
void TView::HandleEvent(TEvent& event) {
  if (event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) &&
      (Options & ofSelectable)) {
    // The click that selects a view is spent on selecting it, unless the view asks for it.
    if (!Focus() || !(Options & ofFirstClick)) ClearEvent(event);
  }
}

// `aState` may hold several flags. The bits change first, so the drawing and messages below
// already see the new state.
void TView::SetState(uint16_t aState, bool enable) {
  if (enable)
    State |= aState;
  else
    State &= static_cast<uint16_t>(~aState);
  // Without an owner, only the flags change: nothing is redrawn or broadcast.
  if (!Owner) return;
  if (aState & sfVisible) {
    if (enable) {
      DrawView();
      if (State & sfShadow) DrawUnderRect(ShadowedBounds());
    } else {
      DrawUnderRect(ShadowedBounds());
    }
    if (Options & ofSelectable) Owner->ResetCurrent();
  }
  if (aState & sfShadow) DrawUnderRect(ShadowedBounds());
  if (aState & sfFocused) {
    // The owner gets the broadcast with this view as InfoPtr, so its handlers can tell whose focus
    // changed.
    ResetCursor();
    Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
}

TPalette TView::GetPalette() const {
  return {};
}

void TView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  DrawView();
}

// `delta` is how much the owner's size changed, and Owner->Size must already be the new size. Only
// edges named in GrowMode move.
void TView::CalcBounds(TRect& bounds, TPoint delta) {
  bounds = GetBounds();
  if (!Owner) return;
  // Relative growth keeps proportions; guarded against an owner that had no size before.
  auto grow = [&](int& v, int ownerSize, int d) {
    // With an owner grown from 80 to 100 columns, d is 20 and old is 80. An edge at 40 goes to
    // (4000 + 40) / 80 = 50 with gfGrowRel, and to 60 without it.
    const int old = ownerSize - d;
    if ((GrowMode & gfGrowRel) && old > 0)
      v = static_cast<int>((static_cast<long>(v) * ownerSize + old / 2) / old);
    else
      v += d;
  };
  if (GrowMode & gfGrowLoX) grow(bounds.a.x, Owner->Size.x, delta.x);
  if (GrowMode & gfGrowHiX) grow(bounds.b.x, Owner->Size.x, delta.x);
  if (GrowMode & gfGrowLoY) grow(bounds.a.y, Owner->Size.y, delta.y);
  if (GrowMode & gfGrowHiY) grow(bounds.b.y, Owner->Size.y, delta.y);
  FitSizeLimits(bounds);
}

// The upper left corner stays put; only the lower right one moves to bring the size within the
// limits.
void TView::FitSizeLimits(TRect& bounds) {
  TPoint minSize, maxSize;
  SizeLimits(minSize, maxSize);
  bounds.b = bounds.a + ClampSize(bounds.b - bounds.a, minSize, maxSize);
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  if (Owner)
    max = Owner->Size;
  else
    max = {INT_MAX, INT_MAX};
}

bool TView::Valid(uint16_t) {
  return true;
}
void TView::GetData(TTransferRecord&) {}
void TView::SetData(const TTransferRecord&, size_t&) {}
// A plain view has no modal loop, so executing it ends at once as a cancel.
uint16_t TView::Execute() {
  return cmCancel;
}

// Passes the command up to the nearest modal view. If that is this view, nothing happens here, so
// a view that runs a modal loop needs its own override.
void TView::EndModal(uint16_t command) {
  TView* top = TopView();
  if (top && top != this) top->EndModal(command);
}

void TView::ResetCursor() {}

TRect TView::GetBounds() const {
  return TRect(Origin, Origin + Size);
}
TRect TView::GetExtent() const {
  return TRect({0, 0}, Size);
}

// Reversed bounds give a size of zero, never a negative one.
void TView::SetBounds(const TRect& bounds) {
  Origin = bounds.a;
  Size = {std::max(0, bounds.b.x - bounds.a.x), std::max(0, bounds.b.y - bounds.a.y)};
}

// `bounds` is clamped in place, so the caller gets back the rectangle actually used.
void TView::Locate(TRect& bounds) {
  FitSizeLimits(bounds);
  // Must be taken before ChangeBounds, because the cells the view leaves have to be redrawn too.
  const TRect old = ShadowedBounds();
  if (bounds == GetBounds()) return;
  ChangeBounds(bounds);
  if (Owner && (State & sfVisible)) {
    TRect r = old;
    r.Union(ShadowedBounds());
    DrawUnderRect(r);
  }
}

void TView::MoveTo(int x, int y) {
  TRect r(x, y, x + Size.x, y + Size.y);
  Locate(r);
}

TPoint TView::MakeGlobal(TPoint source) const {
  for (const TView* v = this; v; v = v->Owner) source += v->Origin;
  return source;
}

TPoint TView::MakeLocal(TPoint source) const {
  for (const TView* v = this; v; v = v->Owner) source -= v->Origin;
  return source;
}

bool TView::MouseInView(TPoint mouse) const {
  return GetExtent().Contains(MakeLocal(mouse));
}
bool TView::ContainsMouse(const TEvent& event) const {
  return (State & sfVisible) && MouseInView(event.Mouse.Where);
}

void TView::Select() {
  if (!(Options & ofSelectable)) return;
  if (Options & ofTopSelect) MakeFirst();
  if (Owner && Owner->Current != this) Owner->SetCurrent(this, SelectMode::Normal);
}

// Owners are focused first, from the outside in, and a refusal at any level stops the change. The
// owner's current view can also refuse, if it has ofValidate and Valid(cmReleasedFocus) fails.
bool TView::Focus() {
  if (State & (sfSelected | sfModal)) return true;
  if (!Owner) return true;
  if (!Owner->Focus()) return false;
  TView* cur = Owner->Current;
  if (cur && (cur->Options & ofValidate) && !cur->Valid(cmReleasedFocus)) return false;
  Select();
  return true;
}

void TView::Show() {
  if (!(State & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (State & sfVisible) SetState(sfVisible, false);
}

void TView::MakeFirst() {
  if (Owner) PutInFrontOf(Owner->First());
}

void TView::PutInFrontOf(TView* target) {
  if (!Owner || target == this || target == NextView()) return;
  // Order exists only among views of the same owner, so a target elsewhere is ignored.
  if (target && target->Owner != Owner) return;
  Owner->Reorder(this, target);
  if (State & sfVisible) {
    // Whether it came forward or went back, what overlaps it is drawn again.
    DrawUnderRect(ShadowedBounds());
    if (Options & ofSelectable) Owner->ResetCurrent();
  }
}

TView* TView::NextView() const {
  if (!Owner) return nullptr;
  const int i = Owner->IndexOf(this);
  return i >= 0 ? Owner->At(i + 1) : nullptr;
}

// The search starts with this view, so a modal view finds itself; null means no modal view
// encloses it.
TView* TView::TopView() {
  TView* p = this;
  while (p && !(p->State & sfModal)) p = p->Owner;
  return p;
}

void TView::SetCursor(int x, int y) {
  Cursor = {x, y};
}

// InfoPtr records who handled the event, which is what Message() returns to the sender.
void TView::ClearEvent(TEvent& event) {
  event.What = evNothing;
  event.Message.InfoPtr = this;
}

void TView::GetEvent(TEvent& event) {
  if (TRootGroup::Root())
    TRootGroup::Root()->GetEvent(event);
  else
    event.What = evNothing;
}

void TView::PostCommand(uint16_t command, void* infoPtr) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = command;
  e.Message.InfoPtr = infoPtr;
  PutEvent(e);
}

void TView::PutEvent(const TEvent& event) {
  if (TRootGroup::Root()) TRootGroup::Root()->PutEvent(event);
}

// Waits for the next event in `mask` and returns true, or false once the button is released. Other
// mouse events are skipped, so callers can use it as a loop condition.
bool TView::MouseEvent(TEvent& event, uint16_t mask) {
  const TPoint last = event.Mouse.Where;
  for (;;) {
    GetEvent(event);
    if (event.What == evMouseUp) return false;
    if (event.What & mask) return true;
    if (event.What & (evKeyDown | evCommand | evBroadcast)) {
      // A key or command ends the tracking as a release would; it is handled afterwards.
      PutEvent(event);
      // The caller sees a release at the position it had on entry, not the fields of the key or
      // command.
      event = TEvent{};
      event.What = evMouseUp;
      event.Mouse.Where = last;
      return false;
    }
  }
}

// Bypasses the queue: the handler has run by the time this returns. Null means there was no
// receiver or nobody cleared the event.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
  if (!receiver) return nullptr;
  TEvent event;
  event.What = what;
  event.Message.Command = command;
  event.Message.InfoPtr = infoPtr;
  receiver->HandleEvent(event);
  return event.What == evNothing ? event.Message.InfoPtr : nullptr;
}
