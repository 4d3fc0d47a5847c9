#pragma once
// The dialogs of check entry, built but not run.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tv/windows/dialog.h"

// "Add Check" or "Edit Check": number, amount, date, description and transaction type.
// `fillDescription`, when given, completes what is typed in the description (QuickFill).
std::unique_ptr<TDialog> MakeCheckDialog(
    std::string_view title, std::function<std::string(std::string_view)> fillDescription = {});
// "ATM Service Charge": one fee input and OK.
std::unique_ptr<TDialog> MakeAtmFeeDialog();
