// The boxes every register shares: the error report, the refusal of an amount that cannot be
// stored and the question before a delete.
#include "ui/message_boxes.h"

#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/core/event.h"
#include "tv/dialogs/message_box.h"
#include "ui/journal_boxes.h"

void ReportError(uint8_t code) {
  if (code == sys::kJournalHeld) {
    ReportBooksClosed();  // why the books are closed to changes, never a bare number
    return;
  }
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

bool IOResultOk() {
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  if (LastIOError == sys::kIoOk) return true;
  ReportError(static_cast<uint8_t>(LastIOError & 0xFF));
  return false;
}

void ReportOutOfRange() {
  MessageBox(
      "\x03"
      "Amount out of range: a balance would exceed the largest number the register can hold.",
      {}, mfError | mfOKButton);
}

bool ConfirmDeleteRecord(int32_t record) {
  const uint16_t reply = MessageBox(
      "\x03"
      "Are you sure you want to delete record # %d",
      {record}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
  return reply == cmYes;
}
