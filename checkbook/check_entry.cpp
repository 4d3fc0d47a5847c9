// Add Check and Edit Check, with the card payment and the ATM fee that Add Check books.
#include <algorithm>
#include <memory>

#include "app/message_boxes.h"
#include "cards/card_dialog.h"
#include "checkbook/check_dialogs.h"
#include "checkbook/check_entry_rules.h"
#include "checkbook/check_register_view.h"
#include "common/date.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/desktop.h"
#include "tv/program.h"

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

// The open outcome fetched into LastIOError and reported when it is not 0.
bool OpenedOk() {
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  if (LastIOError == 0) return true;
  ReportError(static_cast<uint8_t>(LastIOError & 0xFF));
  return false;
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
  if (!OpenedOk()) return false;
  if (view.CardFile.Count() == 0) {
    view.CardFile.Done();
    return false;
  }
  view.CardTransFile.Init(CardTransFileName(), false);
  if (!OpenedOk()) {
    view.CardFile.Done();
    return false;
  }
  TCardRec card;
  view.CardFile.Read(Selected, card);
  check.Description = CardPaymentDescription(card);
  return true;
}

// Asks for the ATM fee of the withdrawal `atm`; true with the fee record when it is not 0.
bool AskAtmFee(const TCheckRec& atm, TCheckRec& fee) {
  auto dialog = MakeAtmFeeDialog();
  TTransferRecord out;
  if (RunDialog(*dialog, {std::string()}, out) == cmCancel) return false;
  const auto* text = out.empty() ? nullptr : std::get_if<std::string>(&out[0]);
  fee = BuildAtmFee(atm, ConvertAtmFee(text ? *text : std::string()));
  return !fee.Amount.IsZero();
}

}  // namespace

void TCheckRegisterView::AddCheck() {
  auto dialog = MakeCheckDialog("Add Check");
  TTransferRecord out;
  if (RunDialog(*dialog, NewCheckData(Today()).ToTransfer(), out) != cmCancel) {
    const TCheckDialogData data = TCheckDialogData::FromTransfer(out);
    TCheckEntry entry = ConvertCheckEntry(data);
    entry.Amount = SignedAmount(data.Transaction, entry.Amount);
    TCheckRec check =
        BuildNewCheck(entry, data.Transaction, data.Description, LastBalance(CheckFile));
    // Every question first; then the records go to the files as one operation: the check
    // with its card payment, or the withdrawal with its fee, or none of them.
    const bool payCard = data.Transaction == ctCardPayment && ChooseCardToPay(*this, check);
    TCheckRec fee;
    bool withFee = false;
    if (data.Transaction == ctAtmWithdrawal) {
      dialog.reset();
      withFee = AskAtmFee(check, fee);
    }
    const TCardPaymentFiles payment{CardFile, CardTransFile, Selected};
    StoreNewCheck(CheckFile, check, withFee ? &fee : nullptr, payCard ? &payment : nullptr);
    if (payCard) {
      CardTransFile.Done();
      CardFile.Done();
    }
    RedrawAll();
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
  TTransferRecord out;
  if (RunDialog(*dialog, filled.ToTransfer(), out) == cmCancel) return;
  StoreEditedCheck(CheckFile, at, ApplyCheckEdit(rec, filled, TCheckDialogData::FromTransfer(out)));
  RedrawAll();
}
