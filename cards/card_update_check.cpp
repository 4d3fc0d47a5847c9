// The range check of Edit Card, apart from its dialog.
#include "cards/card_maintenance.h"
#include "data/sum_checks.h"
#include "sys/io_result.h"

bool CardUpdateFits(TCardTransFile& trans, int32_t s, const TCardRec& oldCard,
                    const TCardRec& newCard) {
  const sys::KeepIOResult keep;
  bool fits = true;
  if (trans.Init(CardTransFileName(), false) == 0) {
    // Same test as `switched` in UpdateCard, and the two must agree: a limit going from 500 to 0
    // negates the amounts, one going from 500 to 800 does not.
    const bool negate = oldCard.CreditLimit.IsZero() != newCard.CreditLimit.IsZero();
    fits = CardRelimitFits(trans, static_cast<int16_t>(s), newCard.CreditLimit, negate);
    trans.Done();
  }
  return fits;
}
