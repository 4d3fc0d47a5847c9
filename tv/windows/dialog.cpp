#include "tv/windows/dialog.h"

#include "tv/core/palette.h"

namespace {

void Repost(TView* view, TEvent& event, uint16_t what, uint16_t command) {
  TEvent e;
  e.What = what;
  e.Message.Command = command;
  view->PutEvent(e);
  view->ClearEvent(event);
}

// Esc cancels; Enter goes to the default button, which answers the broadcast and presses
// itself; Tab and Shift+Tab move through the controls in insertion order.
void HandleKey(TDialog& dialog, TEvent& event) {
  switch (event.KeyDown.KeyCode) {
    case kbEsc:
      Repost(&dialog, event, evCommand, cmCancel);
      break;
    case kbEnter:
      Repost(&dialog, event, evBroadcast, cmDefault);
      break;
    case kbTab:
    case kbShiftTab:
      dialog.SelectNext(event.KeyDown.KeyCode == kbShiftTab);
      dialog.ClearEvent(event);
      break;
    default:
      break;
  }
}

bool EndsModal(uint16_t command) {
  return command == cmOK || command == cmCancel || command == cmYes || command == cmNo;
}

}  // namespace

TDialog::TDialog(const TRect& bounds, std::string_view title) : TWindow(bounds, title, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = wpGrayWindow;
}

TPalette TDialog::GetPalette() const {
  return DialogPalette();
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown) {
    HandleKey(*this, event);
  } else if (event.What == evCommand && EndsModal(event.Message.Command) && GetState(sfModal)) {
    EndModal(event.Message.Command);
    ClearEvent(event);
  }
}

bool TDialog::Valid(uint16_t command) {
  // Cancelling never needs the controls' consent.
  return command == cmCancel || TGroup::Valid(command);
}
