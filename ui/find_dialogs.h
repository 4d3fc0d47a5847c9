#pragma once
// The dialogs of Find and Go to Date, built but not run; both open on their first field.
#include <memory>

#include "tv/windows/dialog.h"

// "Find": description, amount, then the check number (checkbook) or, after the dates, the
// card (card register); from and to dates. Its data is TFindTexts::ToTransfer.
std::unique_ptr<TDialog> MakeFindDialog(bool cardRegister);
// "Go to Date": one date, M/D/YYYY.
std::unique_ptr<TDialog> MakeGoToDateDialog();
