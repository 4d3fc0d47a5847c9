/*
 * Carries a card transaction between the entry dialog's texts and the files. A new entry or an
 * edit is read into a record field by field, and the caller's record is set only once every field
 * has passed. The amount then takes its sign from the type and the card's credit limit, and the
 * store functions write the record and rebalance its card. Running holds -1 until that rebalance.
 */
#include "cardtrans/card_trans_entry.h"
#include "common/entry_fields.h"
#include "data/sum_checks.h"
#include "store/transaction.h"
#include "ui/transfer_text.h"

TTransferRecord TCardTransData::ToRecord() const {
  return {AmountText, MonthText, DayText, YearText, DescText, TypeIndex};
}

// Fields are taken by position, so the order must stay that of ToRecord. The type is set only when
// a sixth field exists and holds a uint16_t; otherwise TypeIndex keeps its default.
TCardTransData TCardTransData::FromRecord(const TTransferRecord& rec) {
  TCardTransData d;
  d.AmountText = TextAt(rec, 0);
  d.MonthText = TextAt(rec, 1);
  d.DayText = TextAt(rec, 2);
  d.YearText = TextAt(rec, 3);
  d.DescText = TextAt(rec, 4);
  if (rec.size() > 5) {
    if (const auto* v = std::get_if<uint16_t>(&rec[5])) d.TypeIndex = *v;
  }
  return d;
}

TFieldCheck ReadTransData(const TCardTransData& data, TCardTransRec& out) {
  TCardTransRec rec;
  const bool isVoid = data.TypeIndex == ttVoid;
  if (TFieldCheck r = ReadAmountField("Amount", data.AmountText, 0, isVoid, rec.Amount)) {
    // A void entry books as zero whatever was typed, so an amount out of range is forgiven for it;
    // any other refusal still stands.
    if (!isVoid || !r->OutOfRange) return r;
    rec.Amount = Real48();
  }
  if (TFieldCheck r = ReadDateInto(data.MonthText, data.DayText, data.YearText, 1, rec)) return r;
  rec.Description = data.DescText;
  rec.TransType = data.TypeIndex;
  rec.Running = Real48::FromDouble(-1.0);
  out = rec;
  return std::nullopt;
}

Real48 SignedCardAmount(uint16_t type, Real48 typed, Real48 creditLimit) {
  // The typed sign is dropped, so a purchase typed as 25 or -25 books alike: 25 on a card without
  // a limit, -25 on one with a limit. A payment gives the opposite sign in each case.
  const Real48 size = typed.IsNegative() ? -typed : typed;
  // With a limit the running value is the credit left, which a charge lowers.
  const Real48 charge = creditLimit.IsZero() ? size : -size;
  switch (type) {
    case ttVoid:
      return Real48();
    case ttPurchase:
    case ttFinanceCharge:
    case ttServiceCharge:
      return charge;
    case ttPayment:
    case ttCredit:
      return -charge;
    default:  // a type of another program's records: no rule to go by
      return typed;
  }
}

Real48 EditedCardAmount(uint16_t type, Real48 amount, const std::optional<Real48>& creditLimit) {
  if (type == ttVoid || !creditLimit) return amount;
  return SignedCardAmount(type, amount, *creditLimit);
}

TFieldCheck ApplyTransEdit(const TCardTransRec& rec, const TCardTransData& shown,
                           const TCardTransData& typed, const std::optional<Real48>& creditLimit,
                           TCardTransRec& out) {
  TCardTransRec r = rec;
  // Texts are compared rather than read again, so an untouched amount keeps its stored value
  // exactly.
  const bool amountRetyped = typed.AmountText != shown.AmountText;
  if (amountRetyped) {
    const bool isVoid = typed.TypeIndex == ttVoid;
    if (TFieldCheck e = ReadAmountField("Amount", typed.AmountText, 0, isVoid, r.Amount)) return e;
  }
  if (typed.MonthText != shown.MonthText || typed.DayText != shown.DayText ||
      typed.YearText != shown.YearText) {
    if (TFieldCheck e = ReadDateInto(typed.MonthText, typed.DayText, typed.YearText, 1, r))
      return e;
  }
  r.Description = typed.DescText;
  r.TransType = typed.TypeIndex;
  // A new type can turn the sign even when the amount was left alone: without a limit, a purchase
  // of 25 changed to a payment becomes -25.
  if (amountRetyped || typed.TypeIndex != shown.TypeIndex)
    r.Amount = EditedCardAmount(r.TransType, r.Amount, creditLimit);
  r.Running = Real48::FromDouble(-1.0);
  out = r;
  return std::nullopt;
}

void StoreEditedTransaction(TCardTransFile& trans, int32_t at, const TCardTransRec& rec) {
  // Lives to the end of the function, so the write and the rebalance belong to one transaction.
  store::Transaction op;
  trans.Write(at, rec);
  trans.Rebalance(rec.CardNo);
}

void BookCardTransaction(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                         TCardTransRec rec) {
  TCardRec card;
  cards.Read(cardNo, card);
  rec.Amount = SignedCardAmount(rec.TransType, rec.Amount, card.CreditLimit);
  rec.CardNo = static_cast<int16_t>(cardNo);
  rec.Running = Real48::FromDouble(-1.0);
  store::Transaction op;
  trans.Insert(rec);
  trans.Rebalance(rec.CardNo);
}

bool CardBookingFits(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                     const TCardTransRec& rec) {
  TCardRec card;
  cards.Read(cardNo, card);
  // The same signed amount that BookCardTransaction would insert, so the check and the booking
  // agree.
  const Real48 amount = SignedCardAmount(rec.TransType, rec.Amount, card.CreditLimit);
  return CardInsertFits(trans, cards, static_cast<int16_t>(cardNo), amount);
}
