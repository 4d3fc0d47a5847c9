/*
 * Turns the check dialog's texts into register records and back, then writes them. A new check
 * goes from NewCheckData through ReadCheckEntry, SignedAmount and BuildNewCheck to StoreNewCheck,
 * with BuildAtmFee adding a second record for a fee. An edit goes from EditCheckData through
 * ApplyCheckEdit to StoreEditedCheck, and the texts that filled the dialog must be kept until
 * then, because they tell which fields changed. The functions that read texts return nothing on
 * success and the refusal otherwise.
 */
#include "checkbook/check_entry_rules.h"

#include <utility>
#include <variant>

#include "common/convert.h"
#include "common/entry_fields.h"
#include "store/transaction.h"
#include "ui/transfer_text.h"

namespace {

// The capacity must not be negative: the cast would make it a huge size and nothing would be cut.
std::string Cut(std::string s, int capacity) {
  if (s.size() > static_cast<std::size_t>(capacity)) s.resize(static_cast<std::size_t>(capacity));
  return s;
}

void PutDate(TCheckDialogData& d, uint16_t year, uint16_t month, uint16_t day) {
  TDateTexts date = DateFieldTexts(year, month, day);
  d.Month = std::move(date.Month);
  d.Day = std::move(date.Day);
  d.Year = std::move(date.Year);
}

}  // namespace

TTransferRecord TCheckDialogData::ToTransfer() const {
  return {Number, Amount, Month, Day, Year, Description, Transaction};
}

TCheckDialogData TCheckDialogData::FromTransfer(const TTransferRecord& rec) {
  TCheckDialogData d;
  d.Number = TextAt(rec, 0);
  d.Amount = TextAt(rec, 1);
  d.Month = TextAt(rec, 2);
  d.Day = TextAt(rec, 3);
  d.Year = TextAt(rec, 4);
  d.Description = TextAt(rec, 5);
  if (rec.size() > 6) {
    // get_if gives null for another kind of value, and the default ctVoid then stays.
    if (const auto* t = std::get_if<uint16_t>(&rec[6])) d.Transaction = *t;
  }
  return d;
}

TCheckDialogData NewCheckData(TDate today) {
  TCheckDialogData d;
  PutDate(d, today.Year, today.Month, today.Day);
  d.Transaction = ctVoid;
  return d;
}

std::string AmountFieldText(Real48 amount) {
  return FittedAmountText(amount, kAmountLen);
}

TCheckDialogData EditCheckData(const TCheckRec& rec) {
  TCheckDialogData d;
  // A number too long for the field loses its tail here, but ApplyCheckEdit compares with this
  // same cut text, so an untouched field keeps the record's full number.
  d.Number = Cut(IntStr(rec.CheckNum, kNumberLen), kNumberLen);
  d.Amount = AmountFieldText(rec.Amount);
  PutDate(d, rec.Year, rec.Month, rec.Day);
  d.Description = rec.Description.Str();
  d.Transaction = rec.TransType;
  return d;
}

TFieldCheck ReadCheckEntry(const TCheckDialogData& data, TCheckEntry& out) {
  // Filled on the side, so that a refusal leaves `out` as it was.
  TCheckEntry e;
  if (TFieldCheck r = ReadCheckNumber(data.Number, kNumberField, e.CheckNum)) return r;
  const bool isVoid = data.Transaction == ctVoid;
  if (TFieldCheck r = ReadAmountField("Amount", data.Amount, kAmountField, isVoid, e.Amount)) {
    // Only the range error is forgiven for a Void; a text refused for another reason still stops
    // the entry.
    if (!isVoid || !r->OutOfRange) return r;
    e.Amount = Real48();
  }
  if (TFieldCheck r = ReadDateInto(data.Month, data.Day, data.Year, kMonthField, e)) return r;
  out = e;
  return std::nullopt;
}

namespace {

Real48 Size(Real48 v) {
  return v.IsNegative() ? -v : v;
}

}  // namespace

Real48 SignedAmount(uint16_t transType, Real48 typed) {
  switch (transType) {
    case ctVoid:
      return Real48();
    case ctWriteCheck:
    case ctCardPayment:
    case ctAtmWithdrawal:
    case ctServiceCharge:
    case ctWithdrawal:
      return -Size(typed);
    default:  // a Deposit, or a type of another program's records
      return typed;
  }
}

Real48 EditedAmount(uint16_t transType, Real48 amount) {
  return transType == ctVoid ? amount : SignedAmount(transType, amount);
}

TCheckRec BuildNewCheck(const TCheckEntry& entry, uint16_t transType, std::string_view description,
                        Real48 previousBalance) {
  TCheckRec r;
  r.Description = description;
  r.Year = entry.Year;
  r.Month = entry.Month;
  r.Day = entry.Day;
  r.TransType = transType;
  r.CheckNum = entry.CheckNum;
  r.Amount = entry.Amount;
  // Provisional: BuildAtmFee can go on from this balance, but StoreNewCheck adds again from the
  // register's last one.
  r.Balance = previousBalance + entry.Amount;
  r.Paid = transType == ctVoid ? 1 : 0;
  return r;
}

Real48 LastBalance(TCheckFile& file) {
  const int32_t n = file.Count();
  if (n == 0) return Real48();
  TCheckRec last;
  file.Read(n - 1, last);
  return last.Balance;
}

void StoreEditedCheck(TCheckFile& file, int32_t at, const TCheckRec& rec) {
  // Joins the write and the rebalance, so that the new amount is not stored without the balances
  // that follow from it.
  store::Transaction op;
  file.Write(at, rec);
  file.Rebalance(at);
}

TFieldCheck ApplyCheckEdit(const TCheckRec& rec, const TCheckDialogData& filled,
                           const TCheckDialogData& returned, TCheckRec& out) {
  TCheckRec r = rec;
  if (returned.Number != filled.Number) {
    if (TFieldCheck e = ReadCheckNumber(returned.Number, kNumberField, r.CheckNum)) return e;
  }
  const bool amountRetyped = returned.Amount != filled.Amount;
  if (amountRetyped) {
    const bool isVoid = returned.Transaction == ctVoid;
    // Unlike in ReadCheckEntry, an out-of-range amount is refused even for a Void, since an edit
    // keeps a Void's amount.
    if (TFieldCheck e = ReadAmountField("Amount", returned.Amount, kAmountField, isVoid, r.Amount))
      return e;
  }
  if (returned.Month != filled.Month || returned.Day != filled.Day ||
      returned.Year != filled.Year) {
    if (TFieldCheck e = ReadDateInto(returned.Month, returned.Day, returned.Year, kMonthField, r))
      return e;
  }
  if (returned.Description != filled.Description) r.Description = returned.Description;
  r.TransType = returned.Transaction;
  // A change of type alone also sets the sign: a Deposit of 25.00 turned into ctWriteCheck becomes
  // -25.00.
  if (amountRetyped || returned.Transaction != filled.Transaction)
    r.Amount = EditedAmount(r.TransType, r.Amount);
  out = r;
  return std::nullopt;
}

std::string CardPaymentDescription(const TCardRec& card) {
  return std::string(card.BankName.View().substr(0, 10)) +
         std::string(card.Description.View().substr(0, 10));
}

TCardTransRec BuildCardPayment(const TCheckRec& check, int32_t cardNo, const TCardRec& card) {
  TCardTransRec t;
  t.Description = "PAYMENT";
  t.TransType = ttPayment;
  t.Year = check.Year;
  t.Month = check.Month;
  t.Day = check.Day;
  t.CardNo = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(cardNo)));
  // A check of -50.00 is booked as 50.00 on a card with a limit and as -50.00 on one without.
  t.Amount = card.CreditLimit.IsZero() ? check.Amount : -check.Amount;
  t.Running = Real48::FromDouble(-1.0);
  return t;
}

TFieldCheck ReadAtmFee(std::string_view text, Real48& fee) {
  return ReadAmountField("Charge", text, 0, true, fee);
}

void StoreNewCheck(TCheckFile& file, const TCheckRec& check, const TCheckRec* fee,
                   const TCardPaymentFiles* payment) {
  store::Transaction op;
  // The balances follow the register as it is now, inside the operation, whatever it held
  // when the questions were asked.
  TCheckRec stored = check;
  TCheckRec storedFee = fee != nullptr ? *fee : TCheckRec();
  // Both sums are tried before the first write. The fee goes on from the check's new balance:
  // 100.00 with a check of -40.00 and a fee of -1.50 gives 60.00, then 58.50.
  if (!TryAdd(LastBalance(file), check.Amount, stored.Balance) ||
      (fee != nullptr && !TryAdd(stored.Balance, fee->Amount, storedFee.Balance))) {
    store::Transaction::Refuse();
    return;
  }
  if (payment != nullptr) {
    TCardRec card;
    payment->Cards.Read(payment->CardNo, card);
    const TCardTransRec rec = BuildCardPayment(check, payment->CardNo, card);
    payment->Trans.Insert(rec);
    payment->Trans.Rebalance(rec.CardNo);
  }
  file.Append(stored);
  if (fee != nullptr) file.Append(storedFee);
}

TCheckRec BuildAtmFee(const TCheckRec& atm, Real48 typedFee) {
  // The copy gives the fee the withdrawal's date, type, check number and paid mark.
  TCheckRec r = atm;
  r.Amount = -Size(typedFee);
  r.Balance = atm.Balance + r.Amount;
  r.Description = "ATM SERVICE CHARGE";
  return r;
}
