// Add and Edit Transaction: the transaction dialog, the card choice, the booking.
#include "cardtrans/card_trans_entry.h"

#include <memory>

#include "app/commands.h"
#include "cards/card_dialog.h"
#include "cardtrans/card_trans_view.h"
#include "common/convert.h"
#include "common/date.h"
#include "common/globals.h"
#include "tv/controls.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"

namespace {

std::unique_ptr<TDialog> MakeTransDialog(std::string_view title) {
  auto dialog = std::make_unique<TDialog>(TRect(15, 2, 65, 17), title);
  auto* amount = new TInputLine(TRect(28, 3, 47, 4), 9);
  dialog->Insert(amount);
  dialog->Insert(new TLabel(TRect(28, 2, 47, 3), "Amo~u~nt", amount));
  auto* month = new TInputLine(TRect(28, 6, 32, 7), 2);
  dialog->Insert(month);
  dialog->Insert(new TLabel(TRect(27, 5, 33, 6), "~M~onth", month));
  auto* day = new TInputLine(TRect(35, 6, 39, 7), 2);
  dialog->Insert(day);
  dialog->Insert(new TLabel(TRect(34, 5, 39, 6), "~D~ay", day));
  auto* year = new TInputLine(TRect(41, 6, 47, 7), 4);
  dialog->Insert(year);
  dialog->Insert(new TLabel(TRect(40, 5, 47, 6), "~Y~ear", year));
  auto* desc = new TInputLine(TRect(28, 9, 47, 10), 20);
  dialog->Insert(desc);
  dialog->Insert(new TLabel(TRect(27, 8, 47, 9), "Desc~r~iption", desc));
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
  data.MonthText = IntStr(month, 2).substr(0, 2);
  data.DayText = IntStr(day, 2).substr(0, 2);
  data.YearText = IntStr(year, 4).substr(0, 4);
}

}  // namespace

void TCardTransView::AddTransaction() {
  auto dialog = MakeTransDialog("Add Transaction");
  TCardTransData data;
  const TDate today = Today();
  PutDate(data, today.Year, today.Month, today.Day);
  PutTransData(*dialog, data);

  if (TProgram::DeskTop->ExecView(dialog.get()) != cmCancel) {
    const TCardTransRec rec = TransFromData(GetTransData(*dialog));
    auto cards = std::make_unique<TCardDialog>();
    if (TProgram::DeskTop->ExecView(cards.get()) != cmCancel && CardCount() > 0) {
      BookCardTransaction(TransFile, CardFile, Selected, rec);
      RedrawAll();
    }
  }
  // Cards may have been added or deleted on the way, transactions added.
  if (GetState(sfActive)) {
    UpdateCommands();
  } else if (TransCount() > 0) {
    EnableCommands({cmEditCardTrans, cmDeleteCardTrans, cmPrintCardTrans});
  }
}

void TCardTransView::EditTransaction() {
  if (TransCount() == 0) return;
  const int32_t at = Delta.y;
  TCardTransRec rec;
  TransFile.Read(at, rec);

  auto dialog = MakeTransDialog("Edit Transaction");
  TCardTransData data;
  // A wider amount is cut to the field; left as shown, the stored amount is kept.
  data.AmountText = AmountStr(rec.Amount, 9).substr(0, 9);
  PutDate(data, rec.Year, rec.Month, rec.Day);
  data.DescText = rec.Description.Str();
  data.TypeIndex = rec.TransType;
  PutTransData(*dialog, data);
  if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel) return;

  const TCardTransData typed = GetTransData(*dialog);
  const TCardTransRec changed = TransFromData(typed);
  // Fields left as shown keep their stored values, even where the text could not hold
  // them exactly (an amount wider than its field, a month above 99).
  if (typed.YearText != data.YearText) rec.Year = changed.Year;
  if (typed.MonthText != data.MonthText) rec.Month = changed.Month;
  if (typed.DayText != data.DayText) rec.Day = changed.Day;
  // No sign rule: the amount is stored as the dialog showed it.
  if (typed.AmountText != data.AmountText) rec.Amount = changed.Amount;
  rec.Running = changed.Running;
  rec.TransType = changed.TransType;
  rec.Description = changed.Description;
  TransFile.Write(at, rec);
  TransFile.Rebalance(rec.CardNo);
  RedrawAll();
}
