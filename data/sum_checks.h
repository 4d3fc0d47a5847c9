#pragma once
// Whether an operation would keep every sum it stores within the Real48 range. Each check
// makes, on the records as they are in the file, the very sums the operation will make (same
// records, same order, same rounding) and writes nothing: the caller runs it first and
// refuses the operation when it says no, so no record is ever half changed by an overflow.
// Values already out of reach in a file made elsewhere are read as they are; only sums
// count.
#include <cstdint>

#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

// --- Check register: balances run from the stored balance of the record before ----------
// Appending a record of `amount` whose balance is the last stored balance plus `amount`
// (Add Check, the ATM fee).
bool CheckAppendFits(TCheckFile& file, Real48 amount);
// Appending a record of `amount`, then rebalancing from the record before it (the
// balancing adjustment).
bool CheckAdjustmentFits(TCheckFile& file, Real48 amount);
// Giving record `at` the amount `amount`, then rebalancing from it (Edit Check).
bool CheckEditFits(TCheckFile& file, int32_t at, Real48 amount);
// Deleting record `at` and rebalancing from where it stood.
bool CheckDeleteFits(TCheckFile& file, int32_t at);

// --- Card transactions: a card's running values run from its limit -----------------------
// The limit a rebalance of card `cardNo` starts from: the card file's clamped read, 0
// while the card file holds no card.
Real48 RebalanceLimit(TCardFile& cards, int16_t cardNo);
// Inserting a transaction of `amount` for card `cardNo`, then rebalancing that card.
bool CardInsertFits(TCardTransFile& trans, TCardFile& cards, int16_t cardNo, Real48 amount);
// Giving transaction `at` the amount `amount`, then rebalancing its card.
bool CardEditFits(TCardTransFile& trans, TCardFile& cards, int32_t at, Real48 amount);
// Deleting transaction `at`, then rebalancing its card.
bool CardDeleteFits(TCardTransFile& trans, TCardFile& cards, int32_t at);
// Rebalancing card `cardNo` from the limit `limit`, each of its amounts negated first when
// `negate` (a card changed between having a limit and having none).
bool CardRelimitFits(TCardTransFile& trans, int16_t cardNo, Real48 limit, bool negate);
