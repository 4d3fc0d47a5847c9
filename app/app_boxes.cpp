// The program's own boxes: About, the help notice and the fatal box.
#include <string>

#include "app/ledger_app.h"
#include "sys/io_result.h"
#include "tv/dialogs/message_box.h"

namespace {
constexpr const char* kVersion = "2.0";
}

void TLedgerApp::ShowAbout() {
  MessageBox("\x03tallywick Personal Bookkeeping\r\x03Version %s", {std::string(kVersion)},
             mfInformation | mfOKButton);
}

void TLedgerApp::ShowHelpNotice() {
  // The written notice, and where the keys are listed.
  MessageBoxRect(TRect(0, 3, 80, 16),
                 "\x03Online Help is currently unavailable in Version 2.0\r\r\x03"
                 "Every key of the program is listed under \xF0 > Keys...",
                 {}, mfInformation | mfOKButton);
}

void TLedgerApp::FatalError(int16_t code) {
  // Nine rows, not seven: the wrapped heading, the empty line and the code line must all fit
  // above the button, or the code the box exists to show is cut off.
  MessageBoxRect(TRect(20, 3, 60, 12),
                 "\x03"
                 "A Fatal Error Has Occured -- Program Execution Halting\r\r\x03"
                 "ErrorCode: %d",
                 {static_cast<int32_t>(static_cast<uint16_t>(code) & 0xFF)}, mfError | mfOKButton);
  // Only OK is offered, yet there is no way on: the caller ends the program.
  halted_ = true;
}
