// Find, Find Next and Go to Date of both registers, and the descriptions QuickFill offers.
#include <memory>
#include <string>

#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/dialog_fields.h"
#include "ui/find_dialogs.h"
#include "ui/register_view.h"

namespace {

// Runs `dialog` filled with `in`; false on Cancel, else the fields read back into `out`.
bool RunDialog(TDialog& dialog, const TTransferRecord& in, TTransferRecord& out) {
  std::size_t pos = 0;
  dialog.SetData(in, pos);
  if (TProgram::DeskTop->ExecView(&dialog) == cmCancel) return false;
  // Cleared only once Cancel is ruled out, so a cancelled dialog leaves the caller's `out` as it
  // was.
  out.clear();
  dialog.GetData(out);
  return true;
}

void ReportNotFound() {
  MessageBox("\x03No matching record found.", {}, mfInformation | mfOKButton);
}

}  // namespace

TRecordBytesRead TRegisterView::RecordBytes() {
  // The returned function holds `this` and must not outlive the view.
  return [this](int32_t first, int32_t n) { return ReadRecordBytes(first, n); };
}

TDescriptionFill TRegisterView::DescriptionFill() {
  return TDescriptionFill(RecordCount(), RecordBytes(), Layout());
}

void TRegisterView::FocusRecord(int32_t position) {
  // The limit comes first because scrolling stops at the limit less the height. With 100 records
  // and 20 lines it is 119, so position 99, the last record, can still reach the top line.
  SetLimit(kLineWidth, RecordCount() + Size.y - 1);
  ScrollTo(Delta.x, position);
  DrawView();
}

void TRegisterView::Find() {
  const bool card = IsCardRegister();
  auto dialog = MakeFindDialog(card);
  TTransferRecord in = findTexts_.ToTransfer(card);
  TTransferRecord out;
  for (;;) {
    if (!RunDialog(*dialog, in, out)) return;
    in = out;  // a field that does not read opens the dialog again as typed
    const TFindTexts texts = TFindTexts::FromTransfer(out, card);
    TFindCriteria criteria;
    if (const std::string problem = ReadFindCriteria(texts, card, criteria); !problem.empty()) {
      // Lives until the end of this pass, so it spans the message box and is gone before the
      // dialog runs again.
      const TShownUnderBox shown(dialog.get());
      MessageBox("\x03" + problem, {}, mfError | mfOKButton);
      continue;
    }
    // Stored only after every field has read, so Cancel or a bad entry leaves the previous search
    // ready for FindNext.
    findTexts_ = texts;
    haveFind_ = true;
    break;
  }
  // The dialog is destroyed before the search puts up its result.
  dialog.reset();
  SearchAgain();
}

void TRegisterView::FindNext() {
  if (!haveFind_) {
    Find();
    return;
  }
  SearchAgain();
}

void TRegisterView::SearchAgain() {
  TFindCriteria criteria;
  // The error text can be ignored: findTexts_ passed this same reading in Find before it was
  // stored.
  ReadFindCriteria(findTexts_, IsCardRegister(), criteria);
  const TRecordMatcher matcher(criteria, Layout());
  const TFindResult found =
      FindNextRecord(RecordCount(), Delta.y, RecordBytes(), Layout(), matcher);
  if (found.Position < 0) {
    ReportNotFound();
    return;
  }
  // Moving first puts the found record on the screen before the wrap message waits for an answer.
  FocusRecord(found.Position);
  if (found.Wrapped) {
    MessageBox("\x03Reached the end of the register: found from the first record on.", {},
               mfInformation | mfOKButton);
  }
}

void TRegisterView::GoToDate() {
  auto dialog = MakeGoToDateDialog();
  TTransferRecord in{std::string()};
  TTransferRecord out;
  for (;;) {
    if (!RunDialog(*dialog, in, out)) return;
    in = out;
    const auto* text = std::get_if<std::string>(&out.at(0));
    const std::optional<uint64_t> date = ReadDateKey(text != nullptr ? *text : std::string());
    if (!date) {
      const TShownUnderBox shown(dialog.get());
      MessageBox("\x03Type the date as M/D/YYYY, such as 3/15/2024.", {}, mfError | mfOKButton);
      continue;
    }
    dialog.reset();
    // Counts from the first record, not the current one, so the same date leads to the same place
    // wherever the view stands.
    const int32_t at = FirstRecordOnOrAfter(RecordCount(), *date, RecordBytes(), Layout());
    if (at < 0) {
      ReportNotFound();
    } else {
      FocusRecord(at);
    }
    return;
  }
}
