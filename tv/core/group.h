#pragma once
// A view made of views. Owns its children: Insert takes ownership, Remove gives it back.
// Key and command events go to pre-process views, the focused child, then post-process
// views; mouse events to the child under the pointer; broadcasts to every child.
#include <functional>
#include <vector>

#include "tv/core/view.h"

enum class SelectMode { Normal, Enter, Leave };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;  // deletes the children still inserted

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  bool Valid(uint16_t command) override;
  void GetData(TTransferRecord& rec) override;
  void SetData(const TTransferRecord& rec, size_t& pos) override;
  uint16_t Execute() override;
  void EndModal(uint16_t command) override;
  void ResetCursor() override;

  // Inserts in front of all children (or before `target`) and takes ownership;
  // ofCentered views are centred; a visible selectable view becomes current.
  void Insert(TView* p);
  void InsertBefore(TView* p, TView* target);
  // Takes the view out without deleting it; the caller owns it again.
  void Remove(TView* p);
  // Removes and deletes.
  void Destroy(TView* p);

  // Runs `p` modally (inserting it first when it has no owner, removing it after) and
  // returns the command that ended it. The caller keeps ownership of `p`.
  uint16_t ExecView(TView* p);

  TView* First() const;               // frontmost child
  TView* Last() const;                // backmost child
  TView* At(int index) const;         // in Z order from the front
  int IndexOf(const TView* p) const;  // -1 when absent
  const std::vector<TView*>& Children() const { return children_; }
  // Calls `f` for every child in insertion order (back to front).
  void ForEach(const std::function<void(TView*)>& f);
  TView* FirstThat(const std::function<bool(TView*)>& pred);

  // Tab order is insertion order: forwards == false moves to the view inserted after the
  // current one (Tab), forwards == true to the one inserted before it (Shift-Tab).
  bool FocusNext(bool forwards);
  void SelectNext(bool forwards);
  void SetCurrent(TView* p, SelectMode mode);
  void ResetCurrent();

  // Draws every visible child again.
  void Redraw();
  void Lock();
  void Unlock();
  // Draws the visible children that overlap `area` (owner coordinates of the children),
  // back to front; used with a TDrawClip to repaint what a view uncovered.
  void DrawArea(const TRect& area);

  TView* Current = nullptr;
  uint16_t Phase = 0;  // phFocused, phPreProcess, phPostProcess
  uint16_t EndState = 0;

 protected:
  // Deletes every child without drawing (the group is going away).
  void DeleteAll();

 private:
  friend class TView;
  // Moves `p` (a child) in front of `target` (nullptr: to the back) without drawing.
  void Reorder(TView* p, TView* target);
  void InsertView(TView* p, TView* target);
  void Deliver(TView* p, TEvent& event);
  void DeliverAll(TEvent& event);
  TView* MouseTarget(const TEvent& event) const;

  std::vector<TView*> children_;  // Z order: index 0 is the frontmost
  int lockCount_ = 0;
  bool drawPending_ = false;
};

enum : uint16_t { phFocused = 0, phPreProcess = 1, phPostProcess = 2 };
