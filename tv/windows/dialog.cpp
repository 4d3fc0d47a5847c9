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
  switch (event.What) {
    case evKeyDown:
      switch (event.KeyDown.KeyCode) {
        case kbEsc:
          Repost(this, event, evCommand, cmCancel);
          break;
        case kbEnter:
          // The default button answers the broadcast and presses itself.
          Repost(this, event, evBroadcast, cmDefault);
          break;
        case kbTab:
        case kbShiftTab:
          // Tab order is insertion order.
          SelectNext(event.KeyDown.KeyCode == kbShiftTab);
          ClearEvent(event);
          break;
        default:
          break;
      }
      break;
    case evCommand:
      switch (event.Message.Command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
          if (GetState(sfModal)) {
            EndModal(event.Message.Command);
            ClearEvent(event);
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

bool TDialog::Valid(uint16_t command) {
  // Cancelling never needs the controls' consent.
  return command == cmCancel || TGroup::Valid(command);
}
