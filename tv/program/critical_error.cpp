// The Retry/Cancel prompt for a failing device, on the status line.
#include <cctype>
#include <string>

#include "tv/menus/status_line.h"
#include "tv/program/program.h"

bool TProgram::CriticalErrorPrompt(std::string_view message) {
  if (!Application || !Driver()) return false;
  if (StatusLine) StatusLine->ShowMessage(std::string(message) + "  ~R~etry  ~C~ancel");
  ModalEntered();
  bool retry = false;
  // A driver that stops delivering events (the terminal is gone) counts as Cancel.
  for (int idle = 0; idle < 1000;) {
    FlushScreen();
    TEvent e;
    if (!Driver()->GetEvent(e, -1)) {
      ++idle;
      continue;
    }
    idle = 0;
    if (e.What == evScreenResize) {
      Application->ResizeScreen();
      continue;
    }
    if (e.What == evCommand && e.Message.Command == cmQuit) break;
    if (e.What != evKeyDown) continue;
    const int ch = std::toupper(e.KeyDown.CharCode());
    if (e.KeyDown.KeyCode == kbEnter || ch == 'R') {
      retry = true;
      break;
    }
    if (e.KeyDown.KeyCode == kbEsc || ch == 'C') break;
  }
  ModalLeft();
  if (StatusLine) StatusLine->ClearMessage();
  FlushScreen();
  return retry;
}
