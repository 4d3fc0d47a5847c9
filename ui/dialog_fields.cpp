/*
 * Builds one labelled entry field, creating the line first because its label needs the pointer.
 */
#include "ui/dialog_fields.h"

TInputLine* InsertField(TDialog& dialog, const TRect& input, int capacity, const TRect& label,
                        std::string_view text) {
  auto* line = new TInputLine(input, capacity);
  dialog.Insert(line);
  dialog.Insert(new TLabel(label, text, line));
  return line;
}
