#pragma once
// The dialogs of check entry, built but not run.
#include <memory>
#include <string_view>

#include "tv/windows/dialog.h"

// "Add Check" or "Edit Check": number, amount, date, description and transaction type.
std::unique_ptr<TDialog> MakeCheckDialog(std::string_view title);
// "ATM Service Charge": one fee input and OK.
std::unique_ptr<TDialog> MakeAtmFeeDialog();
