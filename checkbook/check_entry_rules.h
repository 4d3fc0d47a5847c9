#pragma once
// What Add Check and Edit Check do with the texts of the check dialog, apart from any
// screen: filling the fields, converting them back, the sign of each transaction type and
// the records built for card payments and ATM fees.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/date.h"
#include "common/entry_fields.h"
#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "tv/core/view.h"

// Transaction types of the check dialog (the radio button index, stored as TransType).
enum : uint16_t {
  ctVoid = 0,
  ctWriteCheck = 1,
  ctCardPayment = 2,
  ctAtmWithdrawal = 3,
  ctServiceCharge = 4,
  ctWithdrawal = 5,
  ctDeposit = 6,
};

// Capacities of the check dialog's input lines.
inline constexpr int kNumberLen = 4;
inline constexpr int kAmountLen = 9;
inline constexpr int kMonthLen = kMonthFieldLen;
inline constexpr int kDayLen = kDayFieldLen;
inline constexpr int kYearLen = kYearFieldLen;
inline constexpr int kDescriptionLen = 20;
inline constexpr int kAtmFeeLen = 6;

// The check dialog's transfer record, in the order of its input controls.
struct TCheckDialogData {
  std::string Number;
  std::string Amount;
  std::string Month;
  std::string Day;
  std::string Year;
  std::string Description;
  uint16_t Transaction = ctVoid;

  TTransferRecord ToTransfer() const;
  // Fields missing or of the wrong kind read as empty (or Void).
  static TCheckDialogData FromTransfer(const TTransferRecord& rec);
  friend bool operator==(const TCheckDialogData&, const TCheckDialogData&) = default;
};

// The numbers of a check as converted from the dialog, before any sign rule.
struct TCheckEntry {
  int16_t CheckNum = 0;
  Real48 Amount;
  uint16_t Year = 1990;
  uint16_t Month = 1;
  uint16_t Day = 1;
};

// Add Check's starting fields: today's date, everything else empty, Void.
TCheckDialogData NewCheckData(TDate today);
// Edit Check's starting fields, each cut to its field's capacity.
TCheckDialogData EditCheckData(const TCheckRec& rec);
// The amount as the 9-character field shows it: 2 decimals when they fit, otherwise
// fewer decimals or an exponent, so that the field never shows a cut number.
std::string AmountFieldText(Real48 amount);

// Places of the check dialog's input lines, in the order of its data.
enum : std::size_t {
  kNumberField = 0,
  kAmountField = 1,
  kMonthField = 2,
  kDayField = 3,
  kYearField = 4,
};

// Add Check's texts read, or why they are refused (the cursor goes back to that field):
// the number a whole number 0..32767 (empty: 0), the amount money rounded to the cent, the
// date a day of the calendar from 1900 (two-digit years of the nearest century). An empty
// amount is 0 only for a Void, whose amount is never used (an out-of-range one neither).
TFieldCheck ReadCheckEntry(const TCheckDialogData& data, TCheckEntry& out);

// Add Check's amount with the sign of the transaction type: Void 0, Deposit as typed, the
// others (money out) minus its size whatever sign was typed.
Real48 SignedAmount(uint16_t transType, Real48 typed);
// Edit Check's amount when the amount or the type was changed: money out minus its size;
// a Deposit and a Void as they stand (a Void is never zeroed by an edit).
Real48 EditedAmount(uint16_t transType, Real48 amount);

// The record Add Check appends; `entry.Amount` already carries its sign.
TCheckRec BuildNewCheck(const TCheckEntry& entry, uint16_t transType, std::string_view description,
                        Real48 previousBalance);

// The stored balance of the last record, 0 for an empty register.
Real48 LastBalance(TCheckFile& file);
// Writes the edited record back at `at` and recomputes the balances from it on.
void StoreEditedCheck(TCheckFile& file, int32_t at, const TCheckRec& rec);

// Edit Check: `rec` with the dialog's fields, Paid and Balance kept, into `out`; or why
// they are refused. A field the user left as it was filled in keeps the record's own value
// and is not checked, so accepting an unchanged dialog never alters a record (amounts too
// wide for their field, years below 100, odd dates of another program's records included).
// When the amount or the type changed, the amount gets the sign of the type (EditedAmount).
TFieldCheck ApplyCheckEdit(const TCheckRec& rec, const TCheckDialogData& filled,
                           const TCheckDialogData& returned, TCheckRec& out);

// The check's description after paying `card`: the first 10 characters of the bank name
// followed by the first 10 of the card's description.
std::string CardPaymentDescription(const TCardRec& card);
// The "PAYMENT" transaction booked on card `cardNo` for `check` (already signed): the
// amount is reversed for a card with a limit.
TCardTransRec BuildCardPayment(const TCheckRec& check, int32_t cardNo, const TCardRec& card);

// The "ATM SERVICE CHARGE" record that follows the ATM withdrawal `atm`: the fee is
// charged whatever sign it was typed with.
TCheckRec BuildAtmFee(const TCheckRec& atm, Real48 typedFee);

// The open card files a card payment by check is booked in, and the card it pays.
struct TCardPaymentFiles {
  TCardFile& Cards;
  TCardTransFile& Trans;
  int32_t CardNo;
};
// Add Check's records as one operation: the payment on the card when `payment` is given
// (inserted and its card rebalanced), the check, then the ATM fee when `fee` is given. Their
// balances are taken from the register as it is when they are written (the ones given are
// not used); a register whose balance could not take them refuses the operation.
void StoreNewCheck(TCheckFile& file, const TCheckRec& check, const TCheckRec* fee,
                   const TCardPaymentFiles* payment);
// The typed fee read as money ("Charge: ... is not an amount" otherwise); empty is no fee.
TFieldCheck ReadAtmFee(std::string_view text, Real48& fee);
