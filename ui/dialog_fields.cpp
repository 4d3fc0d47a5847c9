/*
 * Builds labelled input lines and reports refused input over a dialog whose modal loop has ended.
 * RefuseField puts the dialog back on the desktop through TShownUnderBox, runs the message box,
 * takes the dialog off again and selects the field for the next run.
 */
#include "ui/dialog_fields.h"

#include <string>

#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/message_boxes.h"

TInputLine* InsertField(TDialog& dialog, const TRect& input, int capacity, const TRect& label,
                        std::string_view text) {
  auto* line = new TInputLine(input, capacity);
  dialog.Insert(line);
  dialog.Insert(new TLabel(label, text, line));
  return line;
}

TInputLine* InputLineAt(TDialog& dialog, std::size_t index) {
  // Walked backwards to get insertion order; labels and buttons are skipped, so index 0 is the
  // first input line.
  const auto& children = dialog.Children();  // the frontmost, the last inserted, first
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* line = dynamic_cast<TInputLine*>(*it);
    if (line == nullptr) continue;
    if (index == 0) return line;
    --index;
  }
  return nullptr;
}

void RefuseField(TDialog& dialog, const TRefusal& refusal) {
  RefuseField(InputLineAt(dialog, refusal.Field), refusal);
}

TShownUnderBox::TShownUnderBox(TGroup* dialog)
    : dialog_(dialog != nullptr && dialog->Owner == nullptr && TProgram::DeskTop != nullptr
                  ? dialog
                  : nullptr) {
  // A dialog that still has an owner, or a missing desktop, leaves dialog_ null, and the
  // destructor then does nothing.
  if (dialog_ == nullptr) return;
  options_ = dialog_->Options;
  dialog_->Options &= static_cast<uint16_t>(~ofSelectable);
  TProgram::DeskTop->Insert(dialog_);
}

TShownUnderBox::~TShownUnderBox() {
  if (dialog_ == nullptr) return;
  // Removed before its options return, so it is never selectable while on the desktop here.
  TProgram::DeskTop->Remove(dialog_);
  dialog_->Options = options_;
}

void RefuseField(TInputLine* field, const TRefusal& refusal) {
  {
    const TShownUnderBox shown(field != nullptr ? field->Owner : nullptr);
    if (refusal.OutOfRange) {
      ReportOutOfRange();
    } else {
      // Passed as a parameter: what was typed may hold a "%".
      MessageBox("\x03%s", {refusal.Text}, mfError | mfOKButton);
    }
  }
  // Selected only after the block has ended, when the dialog is off the desktop with its own
  // options again.
  if (field != nullptr) field->Select();
}

void ReportOutOfRange(TDialog& dialog) {
  const TShownUnderBox shown(&dialog);
  ReportOutOfRange();
}
