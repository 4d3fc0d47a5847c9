/*
 * Lays out the two search dialogs from rows of label and input line, followed by an OK and a
 * Cancel button. Controls are inserted from top to bottom, which is also the order Tab follows.
 */
#include "ui/find_dialogs.h"

#include "tv/controls/controls.h"

namespace {

constexpr int kTextLen = 20;  // a description
constexpr int kAmountLen = 12;
constexpr int kNumberLen = 6;
constexpr int kDateLen = 10;  // M/D/YYYY with room for two-digit months and days

// An input line with its label on its left; returns the line.
TInputLine* InsertRow(TDialog& d, int labelX, int inputX, int y, int capacity,
                      std::string_view label) {
  // The line is two cells wider than its capacity: 20 characters starting at column 16 end before
  // column 38.
  auto* line = new TInputLine(TRect(inputX, y, inputX + capacity + 2, y + 1), capacity);
  d.Insert(line);
  d.Insert(new TLabel(TRect(labelX, y, inputX, y + 1), label, line));
  return line;
}

void InsertButtons(TDialog& d, int x, int y) {
  d.Insert(new TButton(TRect(x, y, x + 10, y + 2), "~O~K", cmOK, bfDefault));
  d.Insert(new TButton(TRect(x + 13, y, x + 23, y + 2), "Cancel", cmCancel, bfNormal));
}

}  // namespace

std::unique_ptr<TDialog> MakeFindDialog(bool cardRegister) {
  auto d = std::make_unique<TDialog>(TRect(17, 4, 63, 17), "Find");
  TInputLine* first = InsertRow(*d, 2, 16, 2, kTextLen, "~D~escription");
  InsertRow(*d, 2, 16, 4, kAmountLen, "A~m~ount");
  // The dates move up to row 6 for cards, leaving row 8 for the card field, which is therefore
  // inserted after them.
  const int datesY = cardRegister ? 6 : 8;
  if (!cardRegister) InsertRow(*d, 2, 16, 6, kNumberLen, "~N~umber");
  InsertRow(*d, 2, 16, datesY, kDateLen, "~F~rom");
  // The first date ends before column 28, so this label starts at 29 and its input spans 32 to 43,
  // inside the 46-column dialog.
  InsertRow(*d, 29, 32, datesY, kDateLen, "~T~o");
  if (cardRegister) InsertRow(*d, 2, 16, 8, kNumberLen, "~C~ard");
  InsertButtons(*d, 11, 10);
  first->Select();
  return d;
}

std::unique_ptr<TDialog> MakeGoToDateDialog() {
  auto d = std::make_unique<TDialog>(TRect(24, 8, 56, 16), "Go to Date");
  TInputLine* date = InsertRow(*d, 2, 16, 2, kDateLen, "~D~ate");
  d->Insert(new TStaticText(TRect(16, 3, 28, 4), "M/D/YYYY"));
  InsertButtons(*d, 4, 5);
  date->Select();
  return d;
}
