// The program's fixed boxes: About, the help notice, the fatal box, the error report and the
// question before a delete.
#include "app/message_boxes.h"

#include <string>

#include "app/ledger_app.h"
#include "sys/io_result.h"
#include "tv/msgbox.h"

namespace {
constexpr const char* kVersion = "2.0";
}

void ReportError(uint8_t code) {
  if (code == sys::kSharingViolation) {
    // The one code this program adds: say plainly who holds the file.
    MessageBox(
        "\x03The Following Error Has Occured:\rErrorCode: %d\r\x03"
        "File in use by another\r\x03"
        "copy of tallywick",
        {static_cast<int32_t>(code)}, mfError | mfOKButton);
    return;
  }
  MessageBox("\x03The Following Error Has Occured:\rErrorCode: %d", {static_cast<int32_t>(code)},
             mfError | mfOKButton);
}

bool ConfirmDeleteRecord(int32_t record) {
  const uint16_t reply = MessageBox(
      "\x03"
      "Are you sure you want to delete record # %d",
      {record}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
  return reply == cmYes;
}

void TLedgerApp::ShowAbout() {
  MessageBox("\x03tallywick Personal Bookkeeping\r\x03Version %s", {std::string(kVersion)},
             mfInformation | mfOKButton);
}

void TLedgerApp::ShowHelpNotice() {
  MessageBoxRect(TRect(0, 3, 80, 16), "\x03Online Help is currently unavailable in Version 2.0", {},
                 mfInformation | mfOKButton);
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
