#pragma once
// The transaction dialog's data and what Add and Edit Transaction do with it.
#include <cstdint>
#include <string>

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

// The dialog's texts as a transaction: bad or empty fields take their defaults (amount 0,
// month 1, day 1, year 1990; a year below 100 gets 1900 added). The amount is as typed,
// CardNo 0 and Running the placeholder -1.
TCardTransRec TransFromData(const TCardTransData& data);

// The stored amount of a transaction typed as `typed`: purchases and charges count against
// a limit, payments and credits for it; without a limit the other way round; a void is 0.
Real48 SignedCardAmount(uint16_t type, Real48 typed, Real48 creditLimit);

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
