// The boxes every register shares: the error report, the refusal of an amount that cannot be
// stored and the question before a delete.
#include "ui/message_boxes.h"

#include <algorithm>
#include <vector>

#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/io_result.h"
#include "tv/core/event.h"
#include "tv/core/text_layout.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/error_text.h"
#include "ui/journal_boxes.h"

namespace {

// The written 40 x 9 box while the text fits it; else as wide as the desktop allows (at
// most 76 columns) and as high as the text needs.
TRect ErrorBoxRect(const std::string& text) {
  constexpr int kTextMargin = 5;  // the frame and the text's inset, across and down
  TPoint desk{80, 23};
  if (TProgram::DeskTop != nullptr) desk = TProgram::DeskTop->Size;
  int width = 40;
  int lines = static_cast<int>(LayoutText(text, width - kTextMargin, 1000).size());
  if (lines > 9 - kTextMargin) {
    width = std::max(40, std::min(desk.x, 76));
    lines = static_cast<int>(LayoutText(text, width - kTextMargin, 1000).size());
  }
  const int height = std::max(9, std::min(lines + kTextMargin, desk.y));
  TRect r(0, 0, width, height);
  r.Move(std::max((desk.x - width) / 2, 0), std::max((desk.y - height) / 2, 0));
  return r;
}

}  // namespace

void ReportError(uint8_t code) {
  ReportError(code, std::string());
}

void ReportError(uint8_t code, const std::string& path, std::string_view after) {
  if (code == sys::kJournalHeld) {
    ReportBooksClosed();  // why the books are closed to changes, never a bare number
    return;
  }
  std::string format = "\x03The Following Error Has Occured:\rErrorCode: %d";
  // The one code this program adds: say plainly who holds the file.
  if (code == sys::kSharingViolation) {
    format +=
        "\r\x03"
        "File in use by another\r\x03"
        "copy of tallywick";
  }
  std::vector<TFormatArg> params{static_cast<int32_t>(code)};
  const std::string cause = ErrorCause(code, path);
  // Names go in as parameters: a '%' in a file name is only a character.
  if (!cause.empty()) {
    format += "\r\x03%s";
    params.emplace_back(sys::Utf8ToCp437(cause));
  }
  if (!after.empty()) {
    format += "\r\x03%s";
    params.emplace_back(std::string(after));
  }
  if (cause.empty() && after.empty()) {
    MessageBox(format, params, mfError | mfOKButton);
    return;
  }
  MessageBoxRect(ErrorBoxRect(FormatStr(format, params)), format, params, mfError | mfOKButton);
}

bool IOResultOk(const std::string& path) {
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  if (LastIOError == sys::kIoOk) return true;
  ReportError(static_cast<uint8_t>(LastIOError & 0xFF), path);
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
