#include "cards/card_maintenance.h"
#include "common/entry_fields.h"

TCardRec CardFromTexts(std::string_view descText, std::string_view limitText,
                       std::string_view bankText) {
  TCardRec card;
  card.Description = descText;
  card.BankName = bankText;
  card.CreditLimit = AmountField(limitText);
  return card;
}

int UpdateCard(TCardFile& cards, TCardTransFile& trans, int32_t s, const TCardRec& newCard) {
  TCardRec oldCard;
  cards.Read(s, oldCard);
  cards.Write(s, newCard);

  const int code = trans.Init(CardTransFileName(), false);
  if (code != 0) return code;

  // Amounts carry the sign convention of the card's kind: available credit counts down from
  // a limit, a balance without one counts up.
  if (oldCard.CreditLimit.IsZero() != newCard.CreditLimit.IsZero()) {
    const int32_t n = trans.Count();
    for (int32_t i = 0; i < n; ++i) {
      TCardTransRec rec;
      trans.Read(i, rec);
      if (rec.CardNo != s) continue;
      rec.Amount = -rec.Amount;
      trans.Write(i, rec);
    }
  }
  trans.Rebalance(static_cast<int16_t>(s));
  trans.Done();
  return 0;
}

int RemoveCard(TCardFile& cards, TCardTransFile& trans, int32_t s) {
  cards.Delete(s);

  const int code = trans.Init(CardTransFileName(), false);
  if (code != 0) return code;

  // Copies of the card's transactions go to the end, marked deleted; later cards move down
  // one number. Then everything behind the card's block slides over it.
  const int32_t n = trans.Count();
  int32_t blockStart = -1;
  int32_t blockEnd = -1;
  for (int32_t i = 0; i < n; ++i) {
    TCardTransRec rec;
    trans.Read(i, rec);
    if (rec.CardNo == s) {
      if (blockStart < 0) blockStart = i;
      TCardTransRec copy = rec;
      copy.CardNo = DeletedCard;
      trans.Write(trans.Count(), copy);
    }
    if (rec.CardNo > s) {
      if (blockEnd < 0) blockEnd = i;
      if (rec.CardNo != DeletedCard) {
        --rec.CardNo;
        trans.Write(i, rec);
      }
    }
  }
  if (blockStart >= 0) {
    if (blockEnd < 0) blockEnd = n;
    const int32_t total = trans.Count();
    for (int32_t j = blockEnd; j < total; ++j) {
      TCardTransRec rec;
      trans.Read(j, rec);
      trans.Write(blockStart + (j - blockEnd), rec);
    }
    trans.Truncate(blockStart + (total - blockEnd));
  }
  trans.Done();
  return 0;
}
