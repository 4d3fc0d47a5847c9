// Add and Edit Transaction: the transaction dialog, the card choice, the booking.
#include "cardtrans/card_trans_entry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cards/card_dialog.h"
#include "cardtrans/card_trans_view.h"
#include "common/convert.h"
#include "common/date.h"
#include "common/entry_fields.h"
#include "common/globals.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "tv/controls/controls.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"
#include "ui/dialog_fields.h"
#include "ui/message_boxes.h"
#include "ui/step_labels.h"

namespace {

// `fillDescription`, when given, completes what is typed in the description (QuickFill).
std::unique_ptr<TDialog> MakeTransDialog(
    std::string_view title, std::function<std::string(std::string_view)> fillDescription = {}) {
  auto dialog = std::make_unique<TDialog>(TRect(15, 2, 65, 17), title);
  InsertField(*dialog, TRect(28, 3, 47, 4), 9, TRect(28, 2, 47, 3), "Amo~u~nt");
  InsertField(*dialog, TRect(28, 6, 32, 7), kMonthFieldLen, TRect(27, 5, 33, 6), "~M~onth");
  InsertField(*dialog, TRect(35, 6, 39, 7), kDayFieldLen, TRect(34, 5, 39, 6), "~D~ay");
  InsertField(*dialog, TRect(41, 6, 47, 7), kYearFieldLen, TRect(40, 5, 47, 6), "~Y~ear");
  InsertField(*dialog, TRect(28, 9, 47, 10), 20, TRect(27, 8, 47, 9), "Desc~r~iption")->Completion =
      std::move(fillDescription);
  dialog->Insert(new TButton(TRect(35, 12, 45, 14), "Cancel", cmCancel, bfNormal));
  dialog->Insert(new TButton(TRect(20, 12, 30, 14), "~O~K", cmOK, bfDefault));
  // Inserted last, so the dialog opens on the type.
  auto* type = new TRadioButtons(
      TRect(2, 3, 26, 9),
      {"~V~oid", "~P~urchase", "P~a~yment", "~F~inance Charge", "~S~ervice Charge", "~C~redit"});
  dialog->Insert(type);
  dialog->Insert(new TLabel(TRect(2, 2, 26, 3), "~T~ransaction", type));
  return dialog;
}

void PutTransData(TDialog& dialog, const TCardTransData& data) {
  size_t pos = 0;
  dialog.SetData(data.ToRecord(), pos);
}

TCardTransData GetTransData(TDialog& dialog) {
  TTransferRecord rec;
  dialog.GetData(rec);
  return TCardTransData::FromRecord(rec);
}

void PutDate(TCardTransData& data, uint16_t year, uint16_t month, uint16_t day) {
  TDateTexts date = DateFieldTexts(year, month, day);
  data.MonthText = std::move(date.Month);
  data.DayText = std::move(date.Day);
  data.YearText = std::move(date.Year);
}

// The limit of the transaction's card, which decides the sign of its amounts; nothing for
// a card that is gone.
std::optional<Real48> CardLimitOf(TCardTransView& view, const TCardTransRec& rec) {
  if (rec.CardNo < 0 || rec.CardNo >= view.CardCount()) return std::nullopt;
  TCardRec card;
  view.CardFile.Read(rec.CardNo, card);
  return card.CreditLimit;
}

}  // namespace

void TCardTransView::AddTransaction() {
  const TDescriptionFill fill = DescriptionFill();
  auto dialog = MakeTransDialog("Add Transaction",
                                [&fill](std::string_view typed) { return fill.Offer(typed); });
  TCardTransData data;
  const TDate today = Today();
  PutDate(data, today.Year, today.Month, today.Day);
  PutTransData(*dialog, data);

  // A refused entry opens the dialog again as typed (its controls keep the text).
  while (TProgram::DeskTop->ExecView(dialog.get()) != cmCancel) {
    const TCardTransData typed = GetTransData(*dialog);
    TCardTransRec rec;
    if (const TFieldCheck refused = ReadTransData(typed, rec)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    auto cards = std::make_unique<TCardDialog>();
    if (TProgram::DeskTop->ExecView(cards.get()) == cmCancel || CardCount() == 0) break;
    if (!CardBookingFits(TransFile, CardFile, Selected, rec)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    const store::StepLabel step(CardTransStepLabel("Add", rec, ""));
    BookCardTransaction(TransFile, CardFile, Selected, rec);
    RedrawAll();
    break;
  }
  // Cards may have been added or deleted on the way, transactions added.
  if (GetState(sfActive)) UpdateCommands();
}

void TCardTransView::EditTransaction() {
  if (TransCount() == 0) return;
  const int32_t at = Delta.y;
  TCardTransRec rec;
  TransFile.Read(at, rec);

  auto dialog = MakeTransDialog("Edit Transaction");
  TCardTransData data;
  // A wider amount shows with fewer decimals; left as shown, the stored amount is kept.
  data.AmountText = FittedAmountText(rec.Amount, 9);
  PutDate(data, rec.Year, rec.Month, rec.Day);
  data.DescText = rec.Description.Str();
  data.TypeIndex = rec.TransType;
  PutTransData(*dialog, data);
  TCardTransRec edited;
  for (;;) {
    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel) return;
    const TCardTransData typed = GetTransData(*dialog);
    if (const TFieldCheck refused =
            ApplyTransEdit(rec, data, typed, CardLimitOf(*this, rec), edited)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    if (CardEditFits(TransFile, CardFile, at, edited.Amount)) break;
    ReportOutOfRange(*dialog);
  }
  const store::StepLabel step(CardTransStepLabel("Edit", edited, ""));
  StoreEditedTransaction(TransFile, at, edited);
  RedrawAll();
}
