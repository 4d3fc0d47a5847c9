/*
 * Builds the check dialog and the ATM fee dialog, leaving it to the caller to fill and run them.
 * Data moves in and out of the input controls in the order they were inserted, so moving an
 * insertion changes which value lands in which field.
 */
#include "checkbook/check_dialogs.h"

#include <string>
#include <utility>
#include <vector>

#include "checkbook/check_entry_rules.h"
#include "tv/controls/controls.h"
#include "ui/dialog_fields.h"

std::unique_ptr<TDialog> MakeCheckDialog(
    std::string_view title, std::function<std::string(std::string_view)> fillDescription) {
  auto d = std::make_unique<TDialog>(TRect(15, 2, 65, 17), title);
  InsertField(*d, TRect(28, 3, 34, 4), kNumberLen, TRect(27, 2, 34, 3), "~N~umber");
  InsertField(*d, TRect(36, 3, 47, 4), kAmountLen, TRect(35, 2, 47, 3), "Amo~u~nt");
  InsertField(*d, TRect(28, 6, 32, 7), kMonthLen, TRect(27, 5, 33, 6), "~M~onth");
  InsertField(*d, TRect(35, 6, 39, 7), kDayLen, TRect(34, 5, 39, 6), "~D~ay");
  InsertField(*d, TRect(41, 6, 47, 7), kYearLen, TRect(40, 5, 47, 6), "~Y~ear");
  // The dialog keeps this function, so anything it captured by reference must outlive the dialog.
  InsertField(*d, TRect(28, 9, 47, 10), kDescriptionLen, TRect(27, 8, 47, 9), "Desc~r~iption")
      ->Completion = std::move(fillDescription);
  d->Insert(new TButton(TRect(35, 12, 45, 14), "Cancel", cmCancel, bfNormal));
  d->Insert(new TButton(TRect(20, 12, 30, 14), "~O~K", cmOK, bfDefault));
  // The buttons transfer the index of the chosen one, from 0 for Void to 6 for Deposit, so
  // reordering the texts changes the type the caller reads.
  auto* types =
      new TRadioButtons(TRect(2, 3, 26, 10),
                        std::vector<std::string>{"~V~oid", "~W~rite Check", "~C~redit Card Payment",
                                                 "~A~TM Withdrawal", "~S~ervice Charge",
                                                 "W~i~thdrawal", "D~e~posit"});
  d->Insert(types);
  d->Insert(new TLabel(TRect(2, 2, 26, 3), "~T~ransaction", types));
  return d;
}

std::unique_ptr<TDialog> MakeAtmFeeDialog() {
  auto d = std::make_unique<TDialog>(TRect(25, 5, 55, 13), "ATM Service Charge");
  d->Insert(new TButton(TRect(10, 5, 20, 7), "~O~K", cmOK, bfDefault));
  // The only input, so the fee's text is entry 0 of the transferred data.
  InsertField(*d, TRect(10, 3, 20, 4), kAtmFeeLen, TRect(10, 2, 20, 3), "Charge");
  return d;
}
