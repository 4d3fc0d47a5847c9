// TGroup: ownership, Z order, focus and the routing of events to children.
#include "tv/core/group.h"

#include <algorithm>

#include "tv/core/draw_clip.h"
#include "tv/core/root_group.h"

// Keeps child views in Z order, front first, and passes drawing, state changes, data transfer and
// events on to them. Drawing and data transfer run back to front, the search for the mouse target
// front to back. Current is the child that gets keys and commands in the focused phase, and
// SetCurrent moves sfSelected and sfFocused along with it. Lock and Unlock bracket changes of
// several steps so that drawing waits for the end. Handlers may remove children, so event delivery
// and ForEach walk a copy of the list and look each pointer up again before using it.
TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  Options |= ofSelectable;
  EventMask = 0xFFFF;
}

TGroup::~TGroup() {
  DeleteAll();
}

void TGroup::DeleteAll() {
  Current = nullptr;
  while (!children_.empty()) {
    // Back to front: a program's desktop (and its windows) go before its bars.
    TView* p = children_.back();
    // Off the list and without an Owner before it is deleted, the child cannot reach this
    // half-emptied group through Owner from its destructor.
    children_.pop_back();
    p->Owner = nullptr;
    delete p;
  }
}

void TGroup::Draw() {
  if (lockCount_ > 0) {
    drawPending_ = true;
    return;
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->State & sfVisible) (*it)->DrawView();
}

void TGroup::Redraw() {
  Draw();
}

void TGroup::DrawArea(const TRect& area) {
  if (this == TRootGroup::Root()) {
    // Nothing lies under the application's children: blank what they leave uncovered.
    TScreenBuffer& s = TRootGroup::Screen();
    TRect r = area;
    r.Intersect(TRect(0, 0, s.Width(), s.Height()));
    // The blanking below writes cells directly, so it has to apply the current clip itself.
    r.Intersect(TDrawClip::Current());
    for (int y = r.a.y; y < r.b.y; ++y)
      for (int x = r.a.x; x < r.b.x; ++x) s.At(x, y) = TScreenCell{};
  }
  const std::vector<TView*> snapshot(children_.rbegin(), children_.rend());
  for (TView* p : snapshot) {
    if (!(p->State & sfVisible)) continue;
    // A view whose shadow alone reaches into the area has to be drawn too.
    TRect r = p->ShadowedBounds();
    r.Intersect(area);
    if (!r.Empty()) p->DrawView();
  }
}

void TGroup::Lock() {
  ++lockCount_;
}

void TGroup::Unlock() {
  // Only the outermost Unlock draws, and only if Draw was called in the meantime; a surplus Unlock
  // does nothing.
  if (lockCount_ > 0 && --lockCount_ == 0 && drawPending_) {
    drawPending_ = false;
    DrawView();
  }
}

void TGroup::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    Lock();
    const std::vector<TView*> snapshot(children_.rbegin(), children_.rend());
    for (TView* p : snapshot) p->SetState(aState & (sfActive | sfDragging), enable);
    Unlock();
  }
  // Focus runs down a single path, through Current, whereas sfActive and sfDragging go to every
  // child.
  if ((aState & sfFocused) && Current) Current->SetState(sfFocused, enable);
}

void TGroup::ChangeBounds(const TRect& bounds) {
  const TPoint d{bounds.Width() - Size.x, bounds.Height() - Size.y};
  SetBounds(bounds);
  // Child bounds are relative to the group, so a plain move leaves them alone. Growing from 40x10
  // to 50x12 gives each child d = (10, 2).
  if (d.x != 0 || d.y != 0) {
    Lock();
    const std::vector<TView*> snapshot(children_);
    for (TView* p : snapshot) {
      TRect r;
      p->CalcBounds(r, d);
      p->ChangeBounds(r);
    }
    Unlock();
  }
  DrawView();
}

bool TGroup::Valid(uint16_t command) {
  // Releasing focus concerns just the current child, and it is asked only if it has ofValidate.
  // For other commands the first refusal settles the answer and the remaining children are not
  // asked.
  if (command == cmReleasedFocus)
    return !Current || !(Current->Options & ofValidate) || Current->Valid(command);
  for (TView* p : children_)
    if (!p->Valid(command)) return false;
  return true;
}

void TGroup::GetData(TTransferRecord& rec) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->GetData(rec);
}

void TGroup::SetData(const TTransferRecord& rec, size_t& pos) {
  // Same order as GetData, so that each child finds its own part of the record at pos. Changing
  // the Z order between the two calls would mix the parts up.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->SetData(rec, pos);
}

void TGroup::ResetCursor() {
  if (Current) Current->ResetCursor();
}

// Hands the event to one child, if it is still ours and takes events of this kind now.
void TGroup::Deliver(TView* p, TEvent& event) {
  // IndexOf compares addresses without touching the view, so it has to come before p->State is
  // read: an earlier handler may have deleted p.
  if (!p || event.What == evNothing || IndexOf(p) < 0) return;
  if ((p->State & sfDisabled) && (event.What & (evMouse | evKeyDown | evCommand))) return;
  if (Phase == phPreProcess && !(p->Options & ofPreProcess)) return;
  if (Phase == phPostProcess && !(p->Options & ofPostProcess)) return;
  if (event.What & p->EventMask) p->HandleEvent(event);
}

// Children may close (and delete) themselves while handling: walk a copy and skip any that
// left.
void TGroup::DeliverAll(TEvent& event) {
  const std::vector<TView*> snapshot(children_.rbegin(), children_.rend());
  for (TView* p : snapshot) {
    if (event.What == evNothing) break;
    Deliver(p, event);
  }
}

// The frontmost child under the mouse.
TView* TGroup::MouseTarget(const TEvent& event) const {
  for (TView* p : children_)
    if (p->ContainsMouse(event)) return p;
  return nullptr;
}

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What & (evKeyDown | evCommand)) {
    // Phase is also the filter Deliver applies. A current child with ofPreProcess is offered the
    // event again in the focused pass unless it cleared it in this one.
    Phase = phPreProcess;
    DeliverAll(event);
    Phase = phFocused;
    Deliver(Current, event);
    Phase = phPostProcess;
    DeliverAll(event);
    Phase = phFocused;
  } else if (event.What & evMouse) {
    Phase = phFocused;
    Deliver(MouseTarget(event), event);
  } else if (event.What & evBroadcast) {
    Phase = phFocused;
    DeliverAll(event);
  }
}

void TGroup::InsertView(TView* p, TView* target) {
  auto pos = target ? std::find(children_.begin(), children_.end(), target) : children_.end();
  // In front of `target` means just before it in Z order.
  children_.insert(pos, p);
  p->Owner = this;
}

void TGroup::Insert(TView* p) {
  InsertBefore(p, First());
}

void TGroup::InsertBefore(TView* p, TView* target) {
  if (!p || p->Owner || p == this) return;
  if (target && target->Owner != this) return;
  if (p->Options & ofCenterX) p->Origin.x = (Size.x - p->Size.x) / 2;
  if (p->Options & ofCenterY) p->Origin.y = (Size.y - p->Size.y) / 2;
  // The view goes in hidden and is shown last, so Show finds it already in the list with its owner
  // set.
  const uint16_t saveState = p->State;
  p->State &= static_cast<uint16_t>(~sfVisible);
  InsertView(p, target);
  // Active before it can become current and focused, as when its window is selected.
  if (State & sfActive) p->SetState(sfActive, true);
  if (saveState & sfVisible) p->Show();
}

void TGroup::Remove(TView* p) {
  if (!p || p->Owner != this) return;
  const bool visible = p->State & sfVisible;
  // Hide comes first, while Owner still points here. The flag is set again at the end so that a
  // later InsertBefore shows the view.
  p->Hide();
  auto it = std::find(children_.begin(), children_.end(), p);
  if (it != children_.end()) children_.erase(it);
  if (Current == p) Current = nullptr;
  p->Owner = nullptr;
  if (visible) p->State |= sfVisible;
}

void TGroup::Destroy(TView* p) {
  if (!p) return;
  Remove(p);
  delete p;
}

void TGroup::Reorder(TView* p, TView* target) {
  auto it = std::find(children_.begin(), children_.end(), p);
  if (it == children_.end()) return;
  children_.erase(it);
  // Looked up after the erase, which invalidates iterators. A null or absent target puts p at the
  // back.
  auto pos = target ? std::find(children_.begin(), children_.end(), target) : children_.end();
  children_.insert(pos, p);
}

TView* TGroup::First() const {
  return children_.empty() ? nullptr : children_.front();
}
TView* TGroup::Last() const {
  return children_.empty() ? nullptr : children_.back();
}

TView* TGroup::At(int index) const {
  return index >= 0 && index < static_cast<int>(children_.size())
             ? children_[static_cast<size_t>(index)]
             : nullptr;
}

int TGroup::IndexOf(const TView* p) const {
  auto it = std::find(children_.begin(), children_.end(), p);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

void TGroup::ForEach(const std::function<void(TView*)>& f) {
  const std::vector<TView*> snapshot(children_.rbegin(), children_.rend());
  for (TView* p : snapshot)
    if (IndexOf(p) >= 0) f(p);
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& pred) {
  for (TView* p : children_)
    if (pred(p)) return p;
  return nullptr;
}

namespace {

// The next visible selectable child after `from` in insertion order (or before it).
TView* NextInTabOrder(const std::vector<TView*>& kids, TView* from, bool backwards) {
  const int n = static_cast<int>(kids.size());
  if (n == 0) return nullptr;
  auto it = std::find(kids.begin(), kids.end(), from);
  // An absent start counts as just outside the list: with three children, the first one tried is
  // index 0 when going backwards and index 2 otherwise.
  int i = it == kids.end() ? (backwards ? -1 : n) : static_cast<int>(it - kids.begin());
  for (int step = 0; step < n; ++step) {
    // Insertion order runs from the back (high index) to the front (index 0).
    i = backwards ? (i + 1) % n : (i - 1 + n) % n;
    TView* p = kids[static_cast<size_t>(i)];
    if (p == from) return nullptr;
    if ((p->State & sfVisible) && (p->Options & ofSelectable) && !(p->State & sfDisabled)) return p;
  }
  return nullptr;
}

}  // namespace

bool TGroup::FocusNext(bool forwards) {
  // Passing true walks towards higher indexes, that is, to views inserted earlier. With no other
  // child to go to the result is true; otherwise Focus decides.
  TView* p = NextInTabOrder(children_, Current, forwards);
  return p ? p->Focus() : true;
}

void TGroup::SelectNext(bool forwards) {
  if (TView* p = NextInTabOrder(children_, Current, forwards)) p->Select();
}

void TGroup::SetCurrent(TView* p, SelectMode mode) {
  if (Current == p) return;
  Lock();
  TView* old = Current;
  if (old && (State & sfFocused)) old->SetState(sfFocused, false);
  // Enter leaves the old child selected while a modal view runs, and Leave therefore does not
  // select it again; ExecView uses the two as a pair.
  if (old && mode != SelectMode::Enter) old->SetState(sfSelected, false);
  if (p && mode != SelectMode::Leave) p->SetState(sfSelected, true);
  if (p && (State & sfFocused)) p->SetState(sfFocused, true);
  Current = p;
  Unlock();
}

void TGroup::ResetCurrent() {
  // A view running modally keeps the selection from the views behind it: a notice shown in
  // front of it while it runs hands the selection back to it, not to a window behind.
  TView* next = nullptr;
  for (TView* p : children_) {
    // ExecView takes ofSelectable away from the view it runs, so sfModal has to count by itself.
    if ((p->State & sfModal) || ((p->State & sfVisible) && (p->Options & ofSelectable))) {
      next = p;
      break;
    }
  }
  SetCurrent(next, SelectMode::Normal);
}

void TGroup::EndModal(uint16_t command) {
  if (State & sfModal)
    EndState = command;
  else
    TView::EndModal(command);
}

uint16_t TGroup::Execute() {
  do {
    // Zero means still running, so ending with command 0 does not leave the inner loop. When Valid
    // refuses, the reset lets the group go on handling events.
    EndState = 0;
    do {
      TEvent event;
      GetEvent(event);
      HandleEvent(event);
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

uint16_t TGroup::ExecView(TView* p) {
  if (!p) return cmCancel;
  const uint16_t saveOptions = p->Options;
  TGroup* const saveOwner = p->Owner;
  TView* const saveCurrent = Current;
  TCommandSet saveCommands;
  GetCommands(saveCommands);

  p->Options &= static_cast<uint16_t>(~ofSelectable);
  p->SetState(sfModal, true);
  SetCurrent(p, SelectMode::Enter);
  if (!saveOwner) Insert(p);
  TRootGroup::ModalEntered();
  const uint16_t result = p->Execute();
  TRootGroup::ModalLeft();
  // The earlier current child may have been destroyed while p ran, so its address is looked up
  // before it is used.
  SetCurrent(IndexOf(saveCurrent) >= 0 ? saveCurrent : nullptr, SelectMode::Leave);
  if (!saveOwner) Remove(p);
  // Cleared before ResetCurrent below, which could otherwise pick a p that stays inserted as if it
  // were still running.
  p->SetState(sfModal, false);
  p->Options = saveOptions;
  // Undoes whatever changes to the enabled commands were made while p ran.
  SetCommands(saveCommands);
  if (!Current) ResetCurrent();
  return result;
}
