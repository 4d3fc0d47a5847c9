// The global command set. Window commands start disabled: they come on with a window.
#include "tv/core/view.h"

namespace {

// All 256 bits are set before the window commands are cleared, so a command not named here starts
// enabled.
TCommandSet InitialCommands() {
  TCommandSet s;
  s.EnableAll();
  for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.Disable(c);
  return s;
}

}  // namespace

TCommandSet TView::curCommandSet_ = InitialCommands();
bool TView::CommandSetChanged = false;

bool TView::CommandEnabled(uint16_t command) {
  return curCommandSet_.Has(command);
}

void TView::EnableCommands(const TCommandSet& commands) {
  // The edit is made on a copy, because SetCommands has to compare the result with the set still
  // in force.
  TCommandSet s = curCommandSet_;
  for (uint16_t c = 0; c <= 255; ++c)
    if (commands.Bits().test(c)) s.Enable(c);
  SetCommands(s);
}

void TView::DisableCommands(const TCommandSet& commands) {
  TCommandSet s = curCommandSet_;
  for (uint16_t c = 0; c <= 255; ++c)
    if (commands.Bits().test(c)) s.Disable(c);
  SetCommands(s);
}

void TView::EnableCommand(uint16_t command) {
  // A command above 255 gives an empty set here, so the call changes nothing.
  EnableCommands(TCommandSet{command});
}

void TView::DisableCommand(uint16_t command) {
  TCommandSet s = curCommandSet_;
  s.Disable(command);
  SetCommands(s);
}

void TView::GetCommands(TCommandSet& commands) {
  commands = curCommandSet_;
}

void TView::SetCommands(const TCommandSet& commands) {
  // Enabling what is already enabled ends here and leaves CommandSetChanged as it was.
  if (commands == curCommandSet_) return;
  curCommandSet_ = commands;
  CommandSetChanged = true;
}
