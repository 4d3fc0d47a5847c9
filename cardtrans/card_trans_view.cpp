/*
 * Runs the card transaction register over two files, the cards and the transactions. The
 * constructor opens both and the destructor closes them; cardOpened_ and transOpened_ record which
 * can be used, and the counts give 0 for a file that cannot. Which commands are enabled follows
 * from those counts. Events go through TRegisterView first, and commands still left then reach the
 * add, edit, delete and print methods, while the overrides supply the base class with line texts,
 * removal, sorting and categories.
 */
#include "cardtrans/card_trans_view.h"

#include "cards/card_dialog.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "sys/io_result.h"
#include "ui/commands.h"
#include "ui/message_boxes.h"
#include "ui/record_categories.h"
#include "ui/step_labels.h"

namespace {

// The commands that act on the transactions on file.
TCommandSet TransRecordCommands() {
  return {cmEditCardTrans, cmDeleteCardTrans, cmPrintCardTrans, cmFind,
          cmFindNext,      cmGoToDate,        cmSortByDate};
}

// Add stands apart from the record commands because it needs a card but no transaction, so it can
// stay enabled in an empty register.
TCommandSet CardRegisterCommands() {
  TCommandSet set = TransRecordCommands();
  set.Enable(cmAddCardTrans);
  return set;
}

}  // namespace

TCardTransView::TCardTransView(const std::string& fileName, bool create, const TRect& bounds,
                               TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TRegisterView(bounds, hScrollBar, vScrollBar, CardRegisterCommands(), TransRecordCommands(),
                    {cmAddCardTrans, cmEditCardTrans, cmDeleteCardTrans}),
      FileName(fileName) {
  // Open and New stay disabled for the life of this view; the destructor enables them again.
  DisableCommands({cmOpenCardTrans, cmNewCardTrans});

  const std::string cardName = CardFileName();
  // When the card file cannot be opened, a second Init tries to create it, and the check below
  // then judges that second attempt.
  if (CardFile.Init(cardName, false) != sys::kIoOk) CardFile.Init(cardName, true);
  cardOpened_ = IOResultOk(cardName);
  if (!cardOpened_) OpenFailed = true;

  TransFile.Init(fileName, create);
  transOpened_ = IOResultOk(fileName);
  // Only a failure here ends the constructor early. A failed card file also sets OpenFailed, but
  // the transactions are still opened and focused.
  if (!transOpened_) {
    OpenFailed = true;
    return;
  }
  FocusNewest();
}

TCardTransView::~TCardTransView() {
  int code = sys::kIoOk;
  std::string failed;  // the file whose close failed first
  {
    // Both closes are tried even if the first fails, and the first failing code is kept. If both
    // fail, the card file is the one named.
    const sys::KeepIOResult keep;
    if (cardOpened_) code = CardFile.Done();
    if (code != sys::kIoOk) failed = CardFileName();
    if (transOpened_) {
      const int transCode = TransFile.Done();
      if (code == sys::kIoOk && transCode != sys::kIoOk) {
        code = transCode;
        failed = FileName;
      }
    }
  }
  if (code != sys::kIoOk) {
    // Set after the block above has ended, so that the restoring of the earlier outcome by
    // KeepIOResult cannot overwrite it.
    LastIOError = static_cast<int16_t>(code);
    ReportError(static_cast<uint8_t>(code & 0xFF), failed);
  }
  // No register of cards is left to act on.
  DisableCommands(CardRegisterCommands());
  EnableCommands({cmOpenCardTrans, cmNewCardTrans});
}

int32_t TCardTransView::TransCount() {
  return transOpened_ ? TransFile.Count() : 0;
}

int32_t TCardTransView::CardCount() {
  return cardOpened_ ? CardFile.Count() : 0;
}

std::string TCardTransView::FormatLine(const TCardTransRec& rec) {
  std::string line;
  line.reserve(90);
  const bool deleted = rec.CardNo == DeletedCard;
  bool haveCard = false;
  TCardRec card;
  if (deleted) {
    // Fills the same 14 columns as the other branch: a name of 10, a number of 3 and the bar.
    line += "DELETED      |";
  } else {
    // A card file emptied or made again behind the program's back leaves the name blank.
    haveCard = cardOpened_ && CardFile.Holds(rec.CardNo);
    if (haveCard) CardFile.Read(rec.CardNo, card);
    line += FitWidth(haveCard ? card.BankName.View() : std::string_view(), 10);
    line += IntStr(rec.CardNo, 3);
    line += '|';
  }
  line += CardTransTypeName(rec.TransType);
  AppendRegisterColumns(line, rec.Year, rec.Month, rec.Day, rec.Description.View(), rec.Amount,
                        rec.Running);
  // Without a credit limit the running value is what is owed; with one it is the credit left. A
  // row whose card was not found gets no label.
  if (haveCard) line += card.CreditLimit.IsZero() ? " Balance" : " Available";
  return line;
}

void TCardTransView::Draw() {
  // Reopened at every drawing, so records written through other file objects are seen.
  // A file that cannot be reopened shows as empty; whatever outcome was pending stays.
  {
    const sys::KeepIOResult keep;
    // The reset is tried only while the flag is set, so a file that fails here once is not tried
    // again by later drawings.
    if (transOpened_) transOpened_ = TransFile.Reset() == sys::kIoOk;
    if (cardOpened_) cardOpened_ = CardFile.Reset() == sys::kIoOk;
  }

  TRegisterView::Draw();
}

std::string TCardTransView::LineText(int32_t position) {
  TCardTransRec rec;
  TransFile.Read(position, rec);
  return FormatLine(rec);
}

void TCardTransView::HandleEvent(TEvent& event) {
  TRegisterView::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmCardListChanged) {
    // An inactive register leaves the commands alone, since they are shared with whichever view is
    // active.
    if (GetState(sfActive)) UpdateCommands();
    return;
  }
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAddCardTrans:
      AddTransaction();
      break;
    case cmEditCardTrans:
      EditTransaction();
      break;
    case cmDeleteCardTrans:
      DeleteTransaction();
      break;
    case cmPrintCardTrans:
      PrintTransactions();
      break;
    default:
      // Returns before ClearEvent, so a command not handled here stays available to other views.
      return;
  }
  ClearEvent(event);
}

void TCardTransView::WithdrawUnavailableCommands() {
  if (TransCount() == 0) DisableCommands(TransRecordCommands());
  // Nothing can be booked without a card; transactions on file (those of deleted cards
  // among them) can still be edited, deleted and printed.
  if (CardCount() == 0) DisableCommands({cmAddCardTrans});
}

void TCardTransView::UpdateCommands() {
  // Everything is enabled first and then cut back; in the other order the withdrawn commands would
  // come back on.
  EnableCommands(CardRegisterCommands());
  WithdrawUnavailableCommands();
}

void TCardTransView::DeleteTransaction() {
  DeleteFocusedRecord();
}

bool TCardTransView::RemovalFits(int32_t position) {
  return CardDeleteFits(TransFile, CardFile, position);
}

void TCardTransView::RemoveRecord(int32_t position) {
  TCardTransRec rec;
  // Read before the deletion, because the step label is built from the record's contents.
  TransFile.Read(position, rec);
  const store::StepLabel step(CardTransStepLabel("Delete", rec, ""));
  TransFile.Delete(position);
}

bool TCardTransView::SortRecordsByDate(std::vector<int32_t>& order) {
  const store::StepLabel step("Sort card transactions by date");
  const int code = TransFile.SortByDate(order);
  if (code == sys::kFloatOverflow) {
    // An overflow means that a running value left the range of the amounts, not that the file
    // failed, so LastIOError is left alone.
    ReportOutOfRange();
  } else if (code != sys::kIoOk) {
    LastIOError = static_cast<int16_t>(code);
    ReportError(static_cast<uint8_t>(code & 0xFF), CardFileName());
  }
  return code == sys::kIoOk;
}

std::vector<std::string> TCardTransView::RecordCategories(int32_t first, int32_t n) {
  return CardCategories(TransFile, FileName, first, n);
}

bool TCardTransView::SetRecordCategory(int32_t position) {
  return SetCardCategory(TransFile, FileName, position);
}
