#include "cardtrans/card_trans_entry.h"
#include "common/convert.h"

TTransferRecord TCardTransData::ToRecord() const {
  return {AmountText, MonthText, DayText, YearText, DescText, TypeIndex};
}

TCardTransData TCardTransData::FromRecord(const TTransferRecord& rec) {
  TCardTransData d;
  auto text = [&rec](std::size_t i) -> std::string {
    if (i < rec.size()) {
      if (const auto* s = std::get_if<std::string>(&rec[i])) return *s;
    }
    return {};
  };
  d.AmountText = text(0);
  d.MonthText = text(1);
  d.DayText = text(2);
  d.YearText = text(3);
  d.DescText = text(4);
  if (rec.size() > 5) {
    if (const auto* v = std::get_if<uint16_t>(&rec[5])) d.TypeIndex = *v;
  }
  return d;
}

TCardTransRec TransFromData(const TCardTransData& data) {
  Real48 amount;
  if (!ValReal(data.AmountText, amount)) amount = Real48();
  int32_t month = 1;
  if (!ValInt(data.MonthText, month)) month = 1;
  int32_t day = 1;
  if (!ValInt(data.DayText, day)) day = 1;
  int32_t year = 1990;
  if (!ValInt(data.YearText, year)) year = 1990;
  // Compared as a 16-bit unsigned number, so a negative entry is not raised.
  auto year16 = static_cast<uint16_t>(year);
  if (year16 < 100) year16 = static_cast<uint16_t>(year16 + 1900);

  TCardTransRec rec;
  rec.Description = data.DescText;
  rec.Year = year16;
  rec.Month = static_cast<uint16_t>(month);
  rec.Day = static_cast<uint16_t>(day);
  rec.TransType = data.TypeIndex;
  rec.Amount = amount;
  rec.Running = Real48::FromDouble(-1.0);
  return rec;
}

Real48 SignedCardAmount(uint16_t type, Real48 typed, Real48 creditLimit) {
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

void BookCardTransaction(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                         TCardTransRec rec) {
  TCardRec card;
  cards.Read(cardNo, card);
  rec.Amount = SignedCardAmount(rec.TransType, rec.Amount, card.CreditLimit);
  rec.CardNo = static_cast<int16_t>(cardNo);
  rec.Running = Real48::FromDouble(-1.0);
  trans.Insert(rec);
  trans.Rebalance(rec.CardNo);
}
