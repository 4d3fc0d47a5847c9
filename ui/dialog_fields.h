#pragma once
// Building the entry dialogs: an input line together with the label that names it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/entry_fields.h"
#include "tv/controls/controls.h"
#include "tv/windows/dialog.h"

// Inserts an input line of `capacity` characters and then its label (its hot key selects
// the line); returns the line.
TInputLine* InsertField(TDialog& dialog, const TRect& input, int capacity, const TRect& label,
                        std::string_view text);

// The `index`-th input line of `dialog` in insertion order (the order of its data), or
// nullptr.
TInputLine* InputLineAt(TDialog& dialog, std::size_t index);
// Shows why what was typed is refused, in a box like the one of an amount out of range (that
// box itself for an amount the records cannot hold), and puts the cursor back in the field,
// for the dialog to run again.
void RefuseField(TDialog& dialog, const TRefusal& refusal);
// The same for a field known by its line (refusal.Field is not used).
void RefuseField(TInputLine* field, const TRefusal& refusal);
// While it lives, `dialog`, whose modal loop has ended (which took it off the desktop), is
// put back, drawn under the box that says why it opens again, with what was typed in it. It
// is not selectable meanwhile, so the windows behind it keep their state.
class TShownUnderBox {
 public:
  explicit TShownUnderBox(TGroup* dialog);
  ~TShownUnderBox();
  TShownUnderBox(const TShownUnderBox&) = delete;
  TShownUnderBox& operator=(const TShownUnderBox&) = delete;

 private:
  TGroup* dialog_;
  uint16_t options_ = 0;
};

// The box of an amount out of range over `dialog`, whose modal loop has ended, for it to run
// again: the dialog stays drawn under the box.
void ReportOutOfRange(TDialog& dialog);
