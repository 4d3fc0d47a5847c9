#include "cards/card_maintenance.h"
#include "common/entry_fields.h"
#include "common/globals.h"
#include "data/card_keyed.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "ui/step_labels.h"

TFieldCheck ReadCardTexts(std::string_view descText, std::string_view limitText,
                          std::string_view bankText, TCardRec& out) {
  TCardRec card;
  card.Description = descText;
  card.BankName = bankText;
  if (TFieldCheck r = ReadAmountField("Credit Limit", limitText, 1, true, card.CreditLimit))
    return r;
  out = card;
  return std::nullopt;
}

TCardRec CardFromTexts(std::string_view descText, std::string_view limitText,
                       std::string_view bankText) {
  TCardRec card;
  if (ReadCardTexts(descText, limitText, bankText, card)) {
    card.Description = descText;
    card.BankName = bankText;
  }
  return card;
}

namespace {

// The transaction file for a change of card `s`. A missing file holds no transaction to
// follow the card, so the card changes alone, as always; any other failure (a copy of the
// program that has the file open, no access) refuses the change, so a card and its
// transactions never part.
int OpenTransactionsFor(TCardTransFile& trans, bool& opened) {
  const int code = trans.Init(CardTransFileName(), false);
  opened = code == 0;
  if (code != 0 && code != sys::kFileNotFound) store::Transaction::Refuse();
  return code;
}

}  // namespace

int UpdateCard(TCardFile& cards, TCardTransFile& trans, int32_t s, const TCardRec& newCard) {
  TCardRec oldCard;
  cards.Read(s, oldCard);
  const std::string name = StepText(oldCard.Description.View());
  const bool switched = oldCard.CreditLimit.IsZero() != newCard.CreditLimit.IsZero();
  const store::StepLabel step(!switched ? "Edit card " + name
                              : newCard.CreditLimit.IsZero()
                                  ? "Switch card " + name + " to no limit"
                                  : "Switch card " + name + " to a limit of " +
                                        StepAmount(newCard.CreditLimit));
  store::Transaction op;
  bool opened = false;
  const int code = OpenTransactionsFor(trans, opened);
  if (store::Transaction::Refused()) return code;
  cards.Write(s, newCard);
  if (!opened) return code;
  // Amounts carry the sign convention of the card's kind: available credit counts down from
  // a limit, a balance without one counts up.
  if (switched) {
    trans.NegateAmounts(static_cast<int16_t>(s));
  }
  trans.Rebalance(static_cast<int16_t>(s));
  trans.Done();
  return 0;
}

int RemoveCard(TCardFile& cards, TCardTransFile& trans, int32_t s, std::string* refusedFile) {
  TCardRec card;
  cards.Read(s, card);
  const store::StepLabel step("Delete card " + StepText(card.Description.View()));
  store::Transaction op;
  bool opened = false;
  const int code = OpenTransactionsFor(trans, opened);
  if (store::Transaction::Refused()) return code;
  std::string refused;
  if (const int keyed = RemoveCardFromSideFiles(DataDir, s, refused); keyed != 0) {
    if (opened) trans.Done();
    if (refusedFile != nullptr) *refusedFile = refused;
    return keyed;
  }
  cards.Delete(s);
  if (!opened) return code;
  trans.RemoveCard(static_cast<int16_t>(s));
  trans.Done();
  return 0;
}
