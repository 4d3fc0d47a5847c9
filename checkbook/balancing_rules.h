#pragma once
// Reconciling a register with a bank statement, apart from any screen.
#include <optional>
#include <string>

#include "common/date.h"
#include "common/real48.h"
#include "data/check_file.h"

inline constexpr int kStatementLen = 10;

// The statement balance less the amount of every paid record, in file order, each step
// held to the precision of the amounts (never rounded to cents); nothing when a step
// leaves the range of the amounts.
std::optional<Real48> StatementDifference(Real48 statement, TCheckFile& file);
// The question shown when the difference is not 0.
std::string BalanceOffQuestion(Real48 difference);
// The paid "CHECKBOOK ERROR" record that adjusts the register by `difference`; its
// Balance is a placeholder that the caller's rebalance replaces.
TCheckRec BuildBalanceAdjustment(Real48 difference, TDate today);
// Appends that record and rebalances from the record before it.
void AppendAdjustment(TCheckFile& file, Real48 difference, TDate today);
