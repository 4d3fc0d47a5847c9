// Add Check and Edit Check, with the card payment and the ATM fee that Add Check books.
#include <algorithm>
#include <memory>

#include "cards/card_dialog.h"
#include "checkbook/check_dialogs.h"
#include "checkbook/check_entry_rules.h"
#include "checkbook/check_register_view.h"
#include "common/convert.h"
#include "common/date.h"
#include "common/globals.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "store/shared_file.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/dialog_fields.h"
#include "ui/message_boxes.h"
#include "ui/step_labels.h"
#include "ui/transfer_text.h"

namespace {

// Runs `dialog` filled with `data` and returns the reply and the fields read back.
uint16_t RunDialog(TDialog& dialog, const TTransferRecord& data, TTransferRecord& out) {
  std::size_t pos = 0;
  dialog.SetData(data, pos);
  const uint16_t reply = TProgram::DeskTop->ExecView(&dialog);
  out.clear();
  dialog.GetData(out);
  return reply;
}

// Lets the user choose the card that `check` pays and opens the card files for booking the
// payment, renaming the check after the card; true when the payment is to be booked. A
// cancelled choice, a card file without cards or a file that cannot be opened leave the
// check as typed and book nothing.
bool ChooseCardToPay(TCheckRegisterView& view, TCheckRec& check) {
  {
    auto cards = std::make_unique<TCardDialog>();
    if (TProgram::DeskTop->ExecView(cards.get()) == cmCancel) return false;
  }
  view.CardFile.Init(CardFileName(), false);
  if (!IOResultOk(CardFileName())) return false;
  if (view.CardFile.Count() == 0) {
    view.CardFile.Done();
    return false;
  }
  view.CardTransFile.Init(CardTransFileName(), false);
  if (!IOResultOk(CardTransFileName())) {
    view.CardFile.Done();
    return false;
  }
  TCardRec card;
  view.CardFile.Read(Selected, card);
  check.Description = CardPaymentDescription(card);
  return true;
}

// Whether the chosen card's running values can take the payment of `check`.
bool CardPaymentFits(TCheckRegisterView& view, const TCheckRec& check) {
  TCardRec card;
  view.CardFile.Read(Selected, card);
  const TCardTransRec payment = BuildCardPayment(check, Selected, card);
  return CardInsertFits(view.CardTransFile, view.CardFile, payment.CardNo, payment.Amount);
}

void CloseCardFiles(TCheckRegisterView& view) {
  view.CardTransFile.Done();
  view.CardFile.Done();
}

// Asks for the ATM fee of the withdrawal `atm`; true with the fee record when it is not 0.
// A fee the balance cannot take is refused and asked again.
bool AskAtmFee(const TCheckRec& atm, TCheckRec& fee) {
  auto dialog = MakeAtmFeeDialog();
  TTransferRecord in{std::string()};
  TTransferRecord out;
  while (RunDialog(*dialog, in, out) != cmCancel) {
    in = out;
    Real48 amount;
    Real48 balance;
    if (const TFieldCheck refused = ReadAtmFee(TextAt(out, 0), amount)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    const Real48 charged = amount.IsNegative() ? -amount : amount;  // a fee is charged
    if (!TrySubtract(atm.Balance, charged, balance)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    fee = BuildAtmFee(atm, amount);
    return !fee.Amount.IsZero();
  }
  return false;
}

}  // namespace

void TCheckRegisterView::AddCheck() {
  const TDescriptionFill fill = DescriptionFill();
  auto dialog =
      MakeCheckDialog("Add Check", [&fill](std::string_view typed) { return fill.Offer(typed); });
  TTransferRecord in = NewCheckData(Today()).ToTransfer();
  TTransferRecord out;
  while (RunDialog(*dialog, in, out) != cmCancel) {
    in = out;  // a refused entry opens again as typed
    const TCheckDialogData data = TCheckDialogData::FromTransfer(out);
    TCheckEntry entry;
    if (const TFieldCheck refused = ReadCheckEntry(data, entry)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    entry.Amount = SignedAmount(data.Transaction, entry.Amount);
    if (!CheckAppendFits(CheckFile, entry.Amount)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    TCheckRec check =
        BuildNewCheck(entry, data.Transaction, data.Description, LastBalance(CheckFile));
    // Every question first; then the records go to the files as one operation: the check
    // with its card payment, or the withdrawal with its fee, or none of them.
    const unsigned long reloads = store::SharedFile::Reloads();
    const bool payCard = data.Transaction == ctCardPayment && ChooseCardToPay(*this, check);
    if (payCard && !CardPaymentFits(*this, check)) {
      CloseCardFiles(*this);
      ReportOutOfRange(*dialog);
      continue;
    }
    TCheckRec fee;
    bool withFee = false;
    if (data.Transaction == ctAtmWithdrawal) {
      dialog.reset();
      withFee = AskAtmFee(check, fee);
    }
    if (store::SharedFile::Reloads() != reloads) {
      // A file was read again meanwhile (its box said so): what was asked rests on what it
      // held before.
      if (payCard) CloseCardFiles(*this);
      RedrawAll();
      break;
    }
    const TCardPaymentFiles payment{CardFile, CardTransFile, Selected};
    const store::StepLabel step(CheckStepLabel("Add", check, "to", FileName));
    StoreNewCheck(CheckFile, check, withFee ? &fee : nullptr, payCard ? &payment : nullptr);
    if (payCard) CloseCardFiles(*this);
    RedrawAll();
    break;
  }
  if (CheckFile.Count() > 0) EnableCommands(CheckRecordCommands());
}

void TCheckRegisterView::EditCheck() {
  const int32_t n = CheckFile.Count();
  if (n == 0) return;  // nothing to edit; the command is disabled then anyway
  // Another window on the same register may have shortened it since this one was drawn.
  const int32_t at = std::clamp<int32_t>(Delta.y, 0, n - 1);
  TCheckRec rec;
  CheckFile.Read(at, rec);
  const TCheckDialogData filled = EditCheckData(rec);
  auto dialog = MakeCheckDialog("Edit Check");
  TTransferRecord in = filled.ToTransfer();
  TTransferRecord out;
  while (RunDialog(*dialog, in, out) != cmCancel) {
    in = out;  // a refused entry opens again as typed
    const TCheckDialogData returned = TCheckDialogData::FromTransfer(out);
    TCheckRec edited;
    if (const TFieldCheck refused = ApplyCheckEdit(rec, filled, returned, edited)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    if (!CheckEditFits(CheckFile, at, edited.Amount)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    const store::StepLabel step(CheckStepLabel("Edit", edited, "in", FileName));
    StoreEditedCheck(CheckFile, at, edited);
    RedrawAll();
    return;
  }
}
