/*
 * Adds window handling to the basic program: Alt+1 to Alt+9 select a window by number, and tiling
 * and cascading use the whole desktop. All other events go to TProgram.
 */
#include "tv/controls/history_list.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"

// Histories last as long as the application: a new one starts without any.
TApplication::TApplication(std::unique_ptr<TDriver> driver) : TProgram(std::move(driver)) {
  ClearHistory();
}

TApplication::~TApplication() = default;

void TApplication::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown) {
    const char c = GetAltChar(event.KeyDown.KeyCode);
    if (c >= '1' && c <= '9' && DeskTop) {
      TEvent select;
      select.What = evBroadcast;
      select.Message.Command = cmSelectWindowNum;
      select.Message.InfoInt = c - '0';
      DeskTop->HandleEvent(select);
      // A cleared broadcast means a window took the number; otherwise the key is handled as usual.
      if (select.What == evNothing) {
        ClearEvent(event);
        return;
      }
    }
  }
  TProgram::HandleEvent(event);
}

void TApplication::Tile() {
  if (DeskTop) DeskTop->Tile(DeskTop->GetExtent());
}

void TApplication::Cascade() {
  if (DeskTop) DeskTop->Cascade(DeskTop->GetExtent());
}
