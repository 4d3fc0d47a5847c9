// A long task inside a command keeps the screen alive: its progress on the status line, a
// resize followed, Esc to give it up.
#include <string>

#include "tv/menus/status_line.h"
#include "tv/program/program.h"

bool TProgram::TaskCancelled(std::string_view status) {
  if (!Application || !Driver()) return false;
  if (StatusLine) StatusLine->ShowMessage(status);
  ModalEntered();
  bool cancelled = false;
  FlushScreen();
  TEvent e;
  while (!cancelled && Driver()->GetEvent(e, 0)) {
    if (e.What == evScreenResize) {
      Application->ResizeScreen();
      FlushScreen();
    } else if (e.What == evCommand && e.Message.Command == cmQuit) {
      // A signal to end: the task stops, and the program ends after it.
      Application->PutEvent(e);
      cancelled = true;
    } else if (e.What == evKeyDown && e.KeyDown.KeyCode == kbEsc) {
      cancelled = true;
    }
  }
  ModalLeft();
  return cancelled;
}

void TProgram::TaskEnded() {
  if (StatusLine) StatusLine->ClearMessage();
  FlushScreen();
}
