#include "tv/dialog.h"

namespace {

// Dialog colours come from the gray-dialog block of the application palette: frame (1-3),
// scroll bar (4-5), static text (6), label (7-9), button (10-15), cluster (16-18),
// input line (19-21), history (22-25), list viewer (26-29), info pane (30),
// disabled cluster item (31), reserved (32).
constexpr char kGrayDialog[] =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F";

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
  return TPalette(kGrayDialog, sizeof(kGrayDialog) - 1);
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
