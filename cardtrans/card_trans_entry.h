#pragma once
// The transaction dialog's data and what Add and Edit Transaction do with it.
#include <cstdint>
#include <optional>
#include <string>

#include "common/entry_fields.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "tv/core/view.h"

// The fields of the "Add Transaction" / "Edit Transaction" dialog, in control order.
struct TCardTransData {
  std::string AmountText;  // 9 characters
  std::string MonthText;   // 2
  std::string DayText;     // 2
  std::string YearText;    // 4
  std::string DescText;    // 20
  uint16_t TypeIndex = ttVoid;

  TTransferRecord ToRecord() const;
  static TCardTransData FromRecord(const TTransferRecord& rec);
};

// The dialog's texts as a transaction, or why they are refused (Field: the input line,
// amount 0, month 1, day 2, year 3): the amount money rounded to the cent (empty only for
// a Void, which stores 0, as does an amount out of range there), the date a day of the
// calendar from 1900 (two-digit years of the nearest century). The amount is as typed,
// CardNo 0 and Running the placeholder -1.
TFieldCheck ReadTransData(const TCardTransData& data, TCardTransRec& out);

// The stored amount of a transaction typed as `typed`: purchases and charges count against
// a limit, payments and credits for it, whatever sign was typed; without a limit the other
// way round; a void is 0.
Real48 SignedCardAmount(uint16_t type, Real48 typed, Real48 creditLimit);
// The stored amount of an edited transaction whose amount or type changed: the sign of
// its type as above, but a Void keeps its amount; for a card that is gone (no limit to
// go by) the amount as it stands.
Real48 EditedCardAmount(uint16_t type, Real48 amount, const std::optional<Real48>& creditLimit);

// Edit Transaction: `rec` with the fields typed over those `shown`, Running the placeholder,
// into `out`; or why they are refused. A field left as shown keeps the stored value and is
// not checked (an amount wider than its field, another program's odd dates). When the
// amount or the type changed, the amount gets the sign of the type (EditedCardAmount).
TFieldCheck ApplyTransEdit(const TCardTransRec& rec, const TCardTransData& shown,
                           const TCardTransData& typed, const std::optional<Real48>& creditLimit,
                           TCardTransRec& out);

// Books `rec` (amount as typed) on card `cardNo`: applies the card's sign rule, inserts the
// record after the card's other transactions and recomputes the card's running values.
void BookCardTransaction(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                         TCardTransRec rec);
// Whether that booking keeps every running value of the card storable.
bool CardBookingFits(TCardTransFile& trans, TCardFile& cards, int32_t cardNo,
                     const TCardTransRec& rec);

// Writes the edited transaction back at `at` and recomputes its card's running values, as
// one operation.
void StoreEditedTransaction(TCardTransFile& trans, int32_t at, const TCardTransRec& rec);
