// TProgram: the screen, the event source and the top of the view tree.
#include "tv/program/program.h"

#include "sys/run_error.h"
#include "tv/core/palette.h"
#include "tv/menus/menus.h"
#include "tv/menus/status_line.h"
#include "tv/windows/desktop.h"

TProgram* TProgram::Application = nullptr;
TDesktop* TProgram::DeskTop = nullptr;
TStatusLine* TProgram::StatusLine = nullptr;
TMenuBar* TProgram::MenuBar = nullptr;

namespace {

bool g_running = false;

// A run-time error puts the terminal back before its report is printed.
void RestoreTerminal() {
  if (TDriver* d = TRootGroup::Driver()) d->Restore();
}

// The focused view at the end of the chain of current views.
TView* FocusedLeaf(TView* v) {
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (!g->Current || !(g->Current->State & sfFocused)) break;
    v = g->Current;
  }
  return v;
}

// Whether the cell at `local` of `v` is on screen, not covered by a view in front.
bool CellExposed(const TView* v, TPoint local) {
  // Climbs to the root, translating the cell into each owner's coordinates and checking that it
  // lies inside every view on the way. A tree whose root is not the running program counts as
  // hidden.
  for (; v; v = v->Owner) {
    if (!(v->State & sfVisible) || !v->GetExtent().Contains(local)) return false;
    if (!v->Owner) return v == TProgram::Application;
    local += v->Origin;
    for (TView* s : v->Owner->Children()) {
      // Children are listed front to back, so only those before v can cover it.
      if (s == v) break;
      if ((s->State & sfVisible) && s->GetBounds().Contains(local)) return false;
    }
  }
  return false;
}

}  // namespace

TProgram::TProgram(std::unique_ptr<TDriver> driver)
    : TRootGroup(TRect()), driver_(std::move(driver)) {
  Application = this;
  BecomeRoot(driver_.get());
  colors_ = driver_ ? driver_->HasColors() : true;
  // Without a driver the program still gets a screen of 80 by 25 cells.
  const TPoint size = driver_ ? driver_->ScreenSize() : TPoint{80, 25};
  Screen().Resize(size.x, size.y);
  SetBounds(TRect(0, 0, size.x, size.y));
  State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  Options = 0;
  sys::SetRestoreHook(&RestoreTerminal);
}

TProgram::~TProgram() {
  // The views go first, while the program and its driver still exist. The shared pointers are then
  // cleared because the views they named have been deleted.
  DeleteAll();
  DeskTop = nullptr;
  StatusLine = nullptr;
  MenuBar = nullptr;
  if (driver_) driver_->Restore();
  if (Application == this) Application = nullptr;
  ResignRoot();
}

void TProgram::InitProgram() {
  if (initialized_) return;
  // Set before the builders run, so that an event request from one of them cannot start the set-up
  // again.
  initialized_ = true;
  InitDesktop();
  InitStatusLine();
  InitMenuBar();
  // The builders only make the views; they go in back to front.
  if (DeskTop) Insert(DeskTop);
  if (StatusLine) Insert(StatusLine);
  if (MenuBar) Insert(MenuBar);
  DrawView();
}

void TProgram::InitDesktop() {
  TRect r = GetExtent();
  // Rows 1 to 23 of a 25-row screen; the clamps keep the rect from turning inside out on a tiny
  // one.
  r.a.y = std::min(1, r.b.y);
  r.b.y = std::max(r.a.y, r.b.y - 1);
  DeskTop = new TDesktop(r);
}

void TProgram::InitStatusLine() {
  TRect r = GetExtent();
  r.a.y = std::max(0, r.b.y - 1);
  // Keys with empty labels are not drawn, but the status line still turns them into commands.
  StatusLine = new TStatusLine(
      r, NewStatusDef(
             0, 0xFFFF,
             NewStatusKey(
                 "~Alt-X~ Exit", kbAltX, cmQuit,
                 NewStatusKey("", kbF10, cmMenu,
                              NewStatusKey("", kbAltF3, cmClose,
                                           NewStatusKey("", kbF5, cmZoom,
                                                        NewStatusKey("", kbCtrlF5, cmResize)))))));
}

void TProgram::InitMenuBar() {
  TRect r = GetExtent();
  r.b.y = std::min(1, r.b.y);
  MenuBar = new TMenuBar(r, NewMenu(nullptr));
}

void TProgram::Draw() {
  TScreenBuffer& s = Screen();
  // Clears every cell first, so places that no view covers do not keep old contents.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.At(x, y) = TScreenCell{};
  TGroup::Draw();
}

TPalette TProgram::GetPalette() const {
  return colors_ ? AppColorPalette() : AppMonoPalette();
}

void TProgram::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  const int w = Size.x, h = Size.y;
  // Menu bar on the top row, status line on the bottom row, the desktop between them,
  // whatever the size; the windows inside keep their bounds.
  if (MenuBar) MenuBar->ChangeBounds(TRect(0, 0, w, std::min(1, h)));
  if (StatusLine) StatusLine->ChangeBounds(TRect(0, std::max(0, h - 1), w, h));
  if (DeskTop) {
    // On a single row, top is 1 and the bottom max(1, 0) = 1, which leaves the desktop with no
    // height.
    const int top = std::min(1, h);
    DeskTop->ChangeBounds(TRect(0, top, w, std::max(top, h - 1)));
  }
  DrawView();
}

void TProgram::ResizeScreen() {
  if (!driver_) return;
  const TPoint size = driver_->ScreenSize();
  // The buffer must have its new size before ChangeBounds redraws into it.
  Screen().Resize(size.x, size.y);
  ChangeBounds(TRect(0, 0, size.x, size.y));
}

void TProgram::GetEvent(TEvent& event) {
  if (!initialized_) InitProgram();
  // Queued events come first, in the order they were put. Idle work and screen output happen only
  // when the queue is empty, just before waiting for the driver.
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else {
    Idle();
    FlushScreen();
    // A missing driver or a failed read yields an empty event.
    if (!driver_ || !driver_->GetEvent(event, -1)) event = TEvent{};
  }
  if (event.What == evScreenResize) {
    ResizeScreen();
    event.What = evNothing;
    return;
  }
  // The status line sees keys before the view that asked for the event, so its keys also work
  // inside modal dialogs and menus. F10, for instance, reaches an open menu as cmMenu.
  if (StatusLine && StatusLine->Owner == this) {
    // A click counts only if the status line is the first view found under the pointer.
    const bool onStatus = (event.What & evMouseDown) && FirstThat([&](TView* p) {
                                                          return p->ContainsMouse(event);
                                                        }) == StatusLine;
    if ((event.What & evKeyDown) || onStatus) StatusLine->HandleEvent(event);
  }
}

void TProgram::PutEvent(const TEvent& event) {
  pending_.push_back(event);
}

void TProgram::HandleEvent(TEvent& event) {
  // The views get the event first; only a quit command that none of them cleared ends the
  // program's loop.
  TGroup::HandleEvent(event);
  if (event.What == evCommand && event.Message.Command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

void TProgram::Idle() {
  if (StatusLine) StatusLine->Update();
  if (CommandSetChanged) {
    // Cleared before the broadcast, so a change made while it is being handled is announced on the
    // next idle pass. Several changes between two passes share one broadcast.
    CommandSetChanged = false;
    Message(this, evBroadcast, cmCommandSetChanged, nullptr);
  }
}

void TProgram::Run() {
  if (!initialized_) InitProgram();
  ModalEntered();
  g_running = true;
  Execute();
  g_running = false;
  ModalLeft();
}

void TProgram::EndModal(uint16_t command) {
  TGroup::EndModal(command);
}

bool TProgram::EventLoopRunning() {
  return g_running;
}

void TProgram::FlushScreen() {
  TDriver* const driver = Driver();
  if (!Application || !driver) return;
  TScreenBuffer& s = Screen();
  TView* leaf = FocusedLeaf(Application);
  // The cursor is hidden unless the focused view wants one and that exact cell is visible, so it
  // never shows through a window lying in front.
  s.CursorVisible = false;
  if (leaf && (leaf->State & sfCursorVis) && CellExposed(leaf, leaf->Cursor)) {
    s.CursorPos = leaf->MakeGlobal(leaf->Cursor);
    s.CursorVisible = true;
    s.CursorInsert = leaf->State & sfCursorIns;
  }
  driver->Flush(s);
}
