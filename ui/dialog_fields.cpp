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

void RefuseField(TInputLine* field, const TRefusal& refusal) {
  // The dialog's modal loop has ended, which took it off the desktop: it stays drawn under
  // the box, as the dialog that is still open, with what was typed in it. It is not
  // selectable meanwhile, so the windows behind it keep their state.
  TGroup* dialog = field != nullptr ? field->Owner : nullptr;
  const bool lent = dialog != nullptr && dialog->Owner == nullptr && TProgram::DeskTop != nullptr;
  const uint16_t options = lent ? dialog->Options : 0;
  if (lent) {
    dialog->Options &= static_cast<uint16_t>(~ofSelectable);
    TProgram::DeskTop->Insert(dialog);
  }
  if (refusal.OutOfRange) {
    ReportOutOfRange();
  } else {
    // Passed as a parameter: what was typed may hold a "%".
    MessageBox("\x03%s", {refusal.Text}, mfError | mfOKButton);
  }
  if (lent) {
    TProgram::DeskTop->Remove(dialog);
    dialog->Options = options;
  }
  if (field != nullptr) field->Select();
}
