// Add, Edit and Delete Card: the dialogs and questions around the file changes.
#include "cards/card_maintenance.h"

#include <memory>
#include <string>

#include "cards/card_dialog.h"
#include "common/convert.h"
#include "common/entry_fields.h"
#include "common/globals.h"
#include "store/history.h"
#include "sys/io_result.h"
#include "tv/controls/controls.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/dialog_fields.h"
#include "ui/message_boxes.h"
#include "ui/step_labels.h"
#include "ui/transfer_text.h"

namespace {

// The fields of the Add/Edit Card dialog, in insertion order of its input lines.
struct TCardData {
  std::string DescText;   // 20 characters
  std::string LimitText;  // 10
  std::string BankText;   // 20
};

std::unique_ptr<TDialog> MakeCardDataDialog(std::string_view title) {
  auto dialog = std::make_unique<TDialog>(TRect(20, 5, 60, 15), title);
  dialog->Flags &= static_cast<uint8_t>(~wfClose);

  InsertField(*dialog, TRect(2, 5, 22, 6), 20, TRect(2, 4, 22, 5), "~D~escription");
  InsertField(*dialog, TRect(25, 2, 38, 3), 10, TRect(25, 1, 39, 2), "~C~redit Limit");
  dialog->Insert(new TStaticText(TRect(25, 3, 39, 6), "Leave Blank or Enter \"0\" for No Limit"));
  dialog->Insert(new TButton(TRect(28, 7, 38, 9), "Cancel", cmCancel, bfNormal));
  dialog->Insert(new TButton(TRect(2, 7, 12, 9), "~O~K", cmOK, bfDefault));
  // Inserted last, so the cursor starts in the top field.
  InsertField(*dialog, TRect(2, 2, 22, 3), 20, TRect(2, 1, 22, 2), "~B~ank/Store Name");
  return dialog;
}

void PutCardData(TDialog& dialog, const TCardData& data) {
  const TTransferRecord rec{data.DescText, data.LimitText, data.BankText};
  size_t pos = 0;
  dialog.SetData(rec, pos);
}

TCardData GetCardData(TDialog& dialog) {
  TTransferRecord rec;
  dialog.GetData(rec);
  TCardData data;
  data.DescText = TextAt(rec, 0);
  data.LimitText = TextAt(rec, 1);
  data.BankText = TextAt(rec, 2);
  return data;
}

// Runs the dialog modally; the data when it ends with OK.
bool RunCardDataDialog(TDialog& dialog, TCardData& data) {
  if (TProgram::DeskTop->ExecView(&dialog) != cmOK) return false;
  data = GetCardData(dialog);
  return true;
}

// A card change whose transaction file could not be opened: a missing file holds no
// transaction, so the card changed alone (`done`); any other failure changed nothing.
void ReportOutcome(int code, std::string_view done, std::string_view refused,
                   const std::string& file = CardTransFileName()) {
  if (code == 0) return;
  LastIOError = static_cast<int16_t>(code);
  ReportError(static_cast<uint8_t>(code & 0xFF), file, code == sys::kFileNotFound ? done : refused);
}

}  // namespace

void TCardDialog::AddCard() {
  auto dialog = MakeCardDataDialog("Add Card");
  TCardData data;
  // A limit the card could not hold is refused; the dialog opens again as typed.
  while (RunCardDataDialog(*dialog, data)) {
    TCardRec card;
    if (const TFieldCheck refused =
            ReadCardTexts(data.DescText, data.LimitText, data.BankText, card)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    const store::StepLabel step("Add card " + StepText(card.Description.View()));
    CardFile.Append(card);
    RedrawList();
    return;
  }
}

void TCardDialog::EditCard() {
  if (!cardOpen_ || CardFile.Count() == 0) return;  // no card to edit
  const int32_t s = Selected;
  auto dialog = MakeCardDataDialog("Edit Card");
  TCardRec old;
  CardFile.Read(s, old);
  // Nine columns as a rule; a wider limit takes the field's tenth and fewer decimals.
  std::string limitShown = AmountStr(old.CreditLimit, 9);
  if (limitShown.size() > 10) limitShown = FittedAmountText(old.CreditLimit, 10);
  PutCardData(*dialog, {old.Description.Str(), limitShown, old.BankName.Str()});

  TCardData data;
  // A limit the card or its transactions' running values could not hold is refused; the
  // dialog opens again as typed.
  while (RunCardDataDialog(*dialog, data)) {
    // The field shows a rounded limit: an untouched field keeps it exactly as stored.
    const bool retyped = data.LimitText != limitShown;
    TCardRec card;
    if (const TFieldCheck refused =
            ReadCardTexts(data.DescText, retyped ? data.LimitText : "", data.BankText, card)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    if (!retyped) card.CreditLimit = old.CreditLimit;
    if (!CardUpdateFits(TransFile, s, old, card)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    ReportOutcome(UpdateCard(CardFile, TransFile, s, card), "The card itself was saved.",
                  "The card was not changed.");
    RedrawList();
    return;
  }
}

void TCardDialog::DeleteCard() {
  if (!cardOpen_ || CardFile.Count() == 0) return;  // no card to delete
  const int32_t s = Selected;
  if (!ConfirmDeleteRecord(s)) return;
  std::string file = CardTransFileName();
  ReportOutcome(RemoveCard(CardFile, TransFile, s, &file), "The card itself was deleted.",
                "The card was not deleted.", file);
  RedrawList();
}
