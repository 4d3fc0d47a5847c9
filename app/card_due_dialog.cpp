// Money > Card Due Dates: each card's statement closing day and payment due day, kept beside
// the card file; each change is one operation and one undo step.
#include <memory>
#include <string>
#include <vector>

#include "app/due_dialog.h"
#include "app/ledger_app.h"
#include "app/money_commands.h"
#include "app/row_list.h"
#include "app/upcoming_rules.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/due_dates_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"
#include "ui/dialog_fields.h"
#include "ui/error_text.h"
#include "ui/transfer_text.h"

namespace {

// Day 0 means none given and shows as an empty field; ReadDay turns an empty field back into 0.
std::string DayText(uint8_t day) {
  return day == 0 ? std::string() : std::to_string(day);
}

// A day of the month from 1 to 31, or none for an empty field; false for anything else.
bool ReadDay(std::string_view text, uint8_t& day) {
  const auto b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    day = 0;
    return true;
  }
  int32_t n = 0;
  // Blanks on both sides are cut first, so " 7" reads as 7. The range is checked before the cast
  // to uint8_t, which would turn 257 into 1.
  if (!ValInt(text.substr(b, text.find_last_not_of(' ') - b + 1), n) || n < 1 || n > 31)
    return false;
  day = static_cast<uint8_t>(n);
  return true;
}

// Asks for a card's two days; false on Cancel.
bool AskDays(const std::string& card, TCardDueRec& rec) {
  auto d = std::make_unique<TDialog>(TRect(20, 5, 60, 15), "Card Due Dates");
  d->Insert(new TStaticText(TRect(3, 1, 37, 2), card));
  TInputLine* closing =
      InsertField(*d, TRect(22, 3, 27, 4), 2, TRect(3, 3, 21, 4), "~C~losing day");
  InsertField(*d, TRect(22, 5, 27, 6), 2, TRect(3, 5, 21, 6), "~D~ue day");
  d->Insert(new TButton(TRect(21, 7, 31, 9), "Cancel", cmCancel, bfNormal));
  d->Insert(new TButton(TRect(8, 7, 18, 9), "~O~K", cmOK, bfDefault));
  closing->Select();  // the days are what the dialog is for
  // The entries follow the order in which the input lines were inserted: closing day at 0, due day
  // at 1. TextAt reads them back by the same positions.
  TTransferRecord in{DayText(rec.ClosingDay), DayText(rec.DueDay)};
  // Goes round again after a refused entry, with the typed text kept in `in`, so the user corrects
  // it instead of starting over.
  for (;;) {
    std::size_t pos = 0;
    d->SetData(in, pos);
    if (TProgram::DeskTop->ExecView(d.get()) == cmCancel) return false;
    TTransferRecord out;
    d->GetData(out);
    in = out;
    // Parsed apart from rec, so a refused or cancelled entry leaves the caller's record untouched.
    TCardDueRec read;
    const bool closingOk = ReadDay(TextAt(out, 0), read.ClosingDay);
    // The due day is read only once the closing day is accepted, so the refusal points at the
    // first bad field: 0 or 1.
    if (!closingOk || !ReadDay(TextAt(out, 1), read.DueDay)) {
      RefuseField(*d, TRefusal{closingOk ? 1u : 0u, "A day is a number from 1 to 31", false});
      continue;
    }
    rec = read;
    return true;
  }
}

// Lists the cards with their days and edits one card at a time: the Edit button's command reaches
// Edit, which asks for the days, writes the whole list and shows it again. Records belong to cards
// by position. The file and the records are held by reference, so both must outlive the dialog.
class TDueDatesDialog : public TDialog {
 public:
  TDueDatesDialog(TDueDatesFile& file, std::vector<TCardDueRec>& recs)
      : TDialog(TRect(6, 2, 74, 20), "Card Due Dates"), file_(file), recs_(recs) {
    Flags &= static_cast<uint8_t>(~(wfClose | wfZoom));
    cards_ = ReadBalances({}).Cards;
    Insert(new TStaticText(TRect(3, 1, 54, 2), "Card                  Closes  Due"));
    Insert(new TButton(TRect(56, 2, 66, 4), "~O~K", cmOK, bfDefault));
    Insert(new TButton(TRect(56, 5, 66, 7), "~E~dit", cmListEdit, bfNormal));
    list_ = new TRowListWindow(TRect(2, 2, 54, 17));
    Insert(list_);
    Show();
  }
  void HandleEvent(TEvent& event) override {
    TDialog::HandleEvent(event);
    if (event.What != evCommand || event.Message.Command != cmListEdit) return;
    Edit();
    ClearEvent(event);
  }

 private:
  // The record list may be shorter than the card list; a card past its end reads as a default
  // record.
  TCardDueRec Of(std::size_t i) const { return i < recs_.size() ? recs_[i] : TCardDueRec(); }
  void Show() {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      const TCardDueRec r = Of(i);
      // The widths follow the heading: 20 + 8 ends under the end of "Closes" at 28, and 5 more
      // ends under "Due" at 33.
      rows.push_back(FitWidth(cards_[i].Description.View(), 20) + IntStr(r.ClosingDay, 8) +
                     IntStr(r.DueDay, 5));
    }
    list_->List->SetRows(std::move(rows));
  }
  void Edit() {
    const auto at = static_cast<std::size_t>(list_->List->Current());
    // Covers an empty card list; a negative position would become a huge size_t and be refused as
    // well.
    if (at >= cards_.size()) return;
    TCardDueRec rec = Of(at);
    const std::string name = cards_[at].Description.Str();
    if (!AskDays(name, rec)) return;
    // Works on a copy, so recs_ keeps its old state if the write is given up. With 2 records,
    // editing the card at position 4 grows the copy to 5, and positions 2 and 3 get default
    // records.
    std::vector<TCardDueRec> next = recs_;
    if (next.size() <= at) next.resize(at + 1);
    next[at] = rec;
    {
      // The inner block ends the transaction before GivenUp is asked. Locals are destroyed in
      // reverse order, so op ends while its step label still exists.
      const store::StepLabel step("Due dates of card " + name);
      store::Transaction op;
      file_.Write(next);
    }
    if (!store::Transaction::GivenUp()) recs_ = std::move(next);
    Show();
  }

  TDueDatesFile& file_;
  std::vector<TCardDueRec>& recs_;
  std::vector<TCardRec> cards_;
  TRowListWindow* list_ = nullptr;
};

}  // namespace

void TLedgerApp::EditCardDueDates() {
  TDueDatesFile file;
  TDueDatesList list = file.Open(DataDir, true);
  // Returns before any editing when the file has an error or problems, so a list that was not read
  // properly is never written back. A file that does not exist yet passes.
  if (!SideFileUsable("The due dates cannot be changed:", kDueDatesName, list.Code, list.Problems))
    return;
  auto dialog = std::make_unique<TDueDatesDialog>(file, list.Recs);
  DeskTop->ExecView(dialog.get());
  dialog.reset();
  DeskTop->DrawView();
  UpdateUndoItems();
}
