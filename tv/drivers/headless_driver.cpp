// The test driver: a screen in memory and a script of input events.
#include "tv/drivers/headless_driver.h"

#include <cstdio>
#include <cstdlib>

#include "sys/cp437.h"
#include "sys/utf8.h"
#include "tv/core/group.h"
#include "tv/core/wide_cells.h"
#include "tv/program/program.h"

// Plays scripted input to the program and keeps a copy of the screen it draws for tests to read.
// The building calls append steps to one queue; GetEvent takes them from the front, running checks
// on the way, while Flush stores the picture that the reading methods use. Once the queue is
// empty, GetEvent makes its own input to end the program: cmQuit for the main loop, Esc and then
// EndModal for a modal one. Both are counted, and the process aborts when they have no effect.
std::function<void(const std::string&)> THeadlessDriver::FailureHook;

namespace {

constexpr int kMaxQuits = 8;

TEvent MouseAt(uint16_t what, int x, int y, uint8_t buttons) {
  TEvent e;
  e.What = what;
  e.Mouse.Where = {x, y};
  e.Mouse.Buttons = buttons;
  return e;
}

[[noreturn]] void GiveUp(const char* why) {
  std::fprintf(stderr, "THeadlessDriver: %s\n", why);
  std::fflush(stderr);
  std::abort();
}

// The innermost modal view along the chain of current views.
TView* InnermostModal() {
  TView* modal = nullptr;
  // Walks from the application down through each group's Current; a deeper modal view replaces an
  // outer one, and the walk ends at a view that is no group or has no current view.
  for (TView* v = TProgram::Application; v;) {
    if (v->State & sfModal) modal = v;
    auto* g = dynamic_cast<TGroup*>(v);
    v = g ? g->Current : nullptr;
  }
  return modal;
}

}  // namespace

THeadlessDriver::THeadlessDriver(int width, int height) : width_(width), height_(height) {
  shown_.Resize(width, height);
}

TPoint THeadlessDriver::ScreenSize() {
  return {width_, height_};
}

void THeadlessDriver::Flush(const TScreenBuffer& screen) {
  shown_ = screen;
  // The mending touches the copy, so the program's own buffer stays as it drew it.
  for (int y = 0; y < shown_.Height(); ++y) MendWideCells(&shown_.At(0, y), shown_.Width());
}

bool THeadlessDriver::NextScripted(TEvent& event) {
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    // The step leaves the queue before its check runs, so a check can append further steps and
    // ScriptEmpty no longer counts it.
    script_.pop_front();
    if (step.check) {
      step.check();
      continue;
    }
    // The size changes when the step is played, not when it is queued, so ScreenSize agrees with
    // the event being handed out. The stored picture keeps its old size until the next Flush.
    if (step.event.What == evScreenResize) {
      width_ = step.resize.x;
      height_ = step.resize.y;
    }
    event = step.event;
    return true;
  }
  return false;
}

// A modal loop outlived the script: Esc first, then ending it as if cancelled.
bool THeadlessDriver::EndModalLoop(TEvent& event) {
  // The count is not reset between loops, so the hook is called at most once per driver, and later
  // modal loops share the same supply of Esc keys.
  if (escapesSent_ == 0 && FailureHook)
    FailureHook("a modal loop (depth " + std::to_string(TProgram::ModalDepth()) +
                ") waits for input after the script ended; the screen:\n" + Dump());
  if (++escapesSent_ <= kMaxEscapes) {
    event.What = evKeyDown;
    event.KeyDown.KeyCode = kbEsc;
    return true;
  }
  // With kMaxEscapes at 32, calls 1 to 32 send Esc, 33 to 64 try EndModal, and the 65th aborts.
  if (escapesSent_ > 2 * kMaxEscapes) GiveUp("a modal loop ends neither on Esc nor on EndModal");
  if (TView* modal = InnermostModal()) modal->EndModal(cmCancel);
  return false;
}

// The timeout is ignored: the driver does not sleep, whatever the caller asks for.
bool THeadlessDriver::GetEvent(TEvent& event, int) {
  if (NextScripted(event)) return true;
  event = TEvent{};
  // A depth of at most 1 is taken as the program's own loop. Deeper loops, and those waiting
  // before the event loop runs, go to EndModalLoop instead.
  if (TProgram::EventLoopRunning() && TProgram::ModalDepth() <= 1) {
    // The script is done: the program ends as if the user quit.
    if (++quitsSent_ > kMaxQuits) GiveUp("the program does not end on cmQuit");
    event.What = evCommand;
    event.Message.Command = cmQuit;
    return true;
  }
  return EndModalLoop(event);
}

THeadlessDriver& THeadlessDriver::Event(const TEvent& event) {
  Step s;
  s.event = event;
  script_.push_back(std::move(s));
  return *this;
}

THeadlessDriver& THeadlessDriver::Key(uint16_t keyCode) {
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.KeyCode = keyCode;
  return Event(e);
}

THeadlessDriver& THeadlessDriver::Keys(std::initializer_list<uint16_t> keyCodes) {
  for (uint16_t k : keyCodes) Key(k);
  return *this;
}

THeadlessDriver& THeadlessDriver::Type(std::string_view cp437Text) {
  // The cast keeps CP437 bytes above 0x7F from turning negative where char is signed.
  for (char c : cp437Text) Key(CharKey(static_cast<uint8_t>(c)));
  return *this;
}

THeadlessDriver& THeadlessDriver::Click(int x, int y, uint8_t buttons) {
  MouseDown(x, y, buttons);
  return MouseUp(x, y);
}

THeadlessDriver& THeadlessDriver::DoubleClick(int x, int y) {
  Click(x, y);
  // Only the second press carries the Double flag, after a full ordinary click, so the program
  // sees four events.
  TEvent e = MouseAt(evMouseDown, x, y, mbLeftButton);
  e.Mouse.Double = true;
  Event(e);
  return MouseUp(x, y);
}

THeadlessDriver& THeadlessDriver::MouseDown(int x, int y, uint8_t buttons) {
  return Event(MouseAt(evMouseDown, x, y, buttons));
}

THeadlessDriver& THeadlessDriver::MouseMove(int x, int y, uint8_t buttons) {
  return Event(MouseAt(evMouseMove, x, y, buttons));
}

THeadlessDriver& THeadlessDriver::MouseUp(int x, int y) {
  return Event(MouseAt(evMouseUp, x, y, 0));
}

THeadlessDriver& THeadlessDriver::Wheel(int x, int y, int delta) {
  TEvent e = MouseAt(evMouseWheel, x, y, 0);
  e.Mouse.Wheel = delta;
  return Event(e);
}

THeadlessDriver& THeadlessDriver::Command(uint16_t command) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = command;
  return Event(e);
}

THeadlessDriver& THeadlessDriver::ResizeTo(int width, int height) {
  Step s;
  s.event.What = evScreenResize;
  // The size travels in the step, beside the event, for NextScripted to apply.
  s.resize = {width, height};
  script_.push_back(std::move(s));
  return *this;
}

THeadlessDriver& THeadlessDriver::Then(std::function<void()> check) {
  Step s;
  s.check = std::move(check);
  script_.push_back(std::move(s));
  return *this;
}

std::string THeadlessDriver::RowText(int y) const {
  return Text(0, y, shown_.Width());
}

std::string THeadlessDriver::RowUtf8(int y) const {
  std::string out;
  if (y < 0 || y >= shown_.Height()) return out;
  for (int x = 0; x < shown_.Width(); ++x) {
    const TScreenCell& cell = shown_.At(x, y);
    // Code 0 marks a cell whose character is just the CP437 byte in Char.
    if (cell.Code == 0)
      out += sys::Cp437ToUtf8(std::string(1, static_cast<char>(cell.Char)));
    else if (cell.Code != kWideTail)
      sys::AppendUtf8(out, cell.Code);  // the next cell is its right half
  }
  return out;
}

std::string THeadlessDriver::Text(int x, int y, int width) const {
  std::string out;
  if (y < 0 || y >= shown_.Height()) return out;
  // Clips at both edges: x = -2 with width 5 gives the three cells 0 to 2.
  for (int i = std::max(0, x); i < x + width && i < shown_.Width(); ++i)
    out += static_cast<char>(shown_.At(i, y).Char);
  return out;
}

TAttr THeadlessDriver::AttrAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= shown_.Width() || y >= shown_.Height()) return 0;
  return shown_.At(x, y).Attr;
}

uint8_t THeadlessDriver::CharAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= shown_.Width() || y >= shown_.Height()) return 0;
  return shown_.At(x, y).Char;
}

TPoint THeadlessDriver::CursorPos() const {
  return shown_.CursorPos;
}
bool THeadlessDriver::CursorVisible() const {
  return shown_.CursorVisible;
}

TPoint THeadlessDriver::Find(std::string_view text) const {
  if (text.empty()) return {-1, -1};
  for (int y = 0; y < shown_.Height(); ++y) {
    // RowText has one byte per cell, so the offset found is the column. Rows are searched singly
    // from the top, so text running over a row's end is not found.
    const auto x = RowText(y).find(text);
    if (x != std::string::npos) return {static_cast<int>(x), y};
  }
  return {-1, -1};
}

std::string THeadlessDriver::Dump() const {
  std::string out;
  // A wide character appears once for its two cells, so a line can have fewer characters than the
  // screen has columns.
  for (int y = 0; y < shown_.Height(); ++y) out += RowUtf8(y) + "\n";
  return out;
}
