/*
 * Turns what the transaction dialog returns into a stored card transaction. The transfer record
 * becomes text fields, TransFromData parses them, and booking signs the amount by the card's
 * credit limit before inserting and rebalancing. CardBookingFits computes the same signed amount,
 * so a caller asks it first; BookCardTransaction makes no range check of its own.
 */
#include "cardtrans/card_trans_entry.h"
#include "common/entry_fields.h"
#include "data/sum_checks.h"
#include "sys/transaction.h"
#include "ui/transfer_text.h"

TTransferRecord TCardTransData::ToRecord() const {
  return {AmountText, MonthText, DayText, YearText, DescText, TypeIndex};
}

TCardTransData TCardTransData::FromRecord(const TTransferRecord& rec) {
  TCardTransData d;
  d.AmountText = TextAt(rec, 0);
  d.MonthText = TextAt(rec, 1);
  d.DayText = TextAt(rec, 2);
  d.YearText = TextAt(rec, 3);
  d.DescText = TextAt(rec, 4);
  // A record with no sixth entry, or with one of another kind, keeps the default type ttVoid.
  if (rec.size() > 5) {
    if (const auto* v = std::get_if<uint16_t>(&rec[5])) d.TypeIndex = *v;
  }
  return d;
}

TCardTransRec TransFromData(const TCardTransData& data) {
  TCardTransRec rec;
  rec.Description = data.DescText;
  rec.Year = YearField(data.YearText);
  rec.Month = WordField(data.MonthText, 1);
  rec.Day = WordField(data.DayText, 1);
  rec.TransType = data.TypeIndex;
  rec.Amount = AmountField(data.AmountText);
  rec.Running = Real48::FromDouble(-1.0);
  return rec;
}

Real48 SignedCardAmount(uint16_t type, Real48 typed, Real48 creditLimit) {
  // A zero limit flips the sign first: a purchase typed as 25 is stored as -25 on a card with a
  // limit and as 25 on one without.
  Real48 a = creditLimit.IsZero() ? -typed : typed;
  switch (type) {
    case ttVoid:
      return Real48();
    case ttPurchase:
    case ttFinanceCharge:
    case ttServiceCharge:
      return -a;
    default:
      return a;
  }
}

void StoreEditedTransaction(TCardTransFile& trans, int32_t at, const TCardTransRec& rec) {
  sys::Transaction op;
  trans.Write(at, rec);
  trans.Rebalance(rec.CardNo);
}

void BookCardTransaction(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                         TCardTransRec rec) {
  TCardRec card;
  cards.Read(cardNo, card);
  // The amount must arrive as typed; one already signed would be signed a second time.
  rec.Amount = SignedCardAmount(rec.TransType, rec.Amount, card.CreditLimit);
  rec.CardNo = static_cast<int16_t>(cardNo);
  rec.Running = Real48::FromDouble(-1.0);
  sys::Transaction op;
  trans.Insert(rec);
  trans.Rebalance(rec.CardNo);
}

bool CardBookingFits(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                     const TCardTransRec& rec) {
  TCardRec card;
  cards.Read(cardNo, card);
  const Real48 amount = SignedCardAmount(rec.TransType, rec.Amount, card.CreditLimit);
  return CardInsertFits(trans, cards, static_cast<int16_t>(cardNo), amount);
}
