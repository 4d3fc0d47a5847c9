/*
 * Finds the gap between a statement balance and the paid records, words the question about it, and
 * books it as one paid record, so that the paid amounts then add up to the statement.
 */
#include "checkbook/balancing_rules.h"

#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "store/transaction.h"

namespace {
constexpr char kCentre = 3;
constexpr char kNewLine = 13;
}  // namespace

std::optional<Real48> StatementDifference(Real48 statement, TCheckFile& file) {
  Real48 difference = statement;
  const int32_t n = file.Count();
  TCheckRec rec;
  for (int32_t i = 0; i < n; ++i) {
    file.Read(i, rec);
    // With a statement of 100 and paid amounts of 60 and 30, the difference is 10.
    if (rec.Paid != 0 && !TrySubtract(difference, rec.Amount, difference)) return std::nullopt;
  }
  return difference;
}

std::string BalanceOffQuestion(Real48 difference) {
  std::string q;
  q += kCentre;
  q += "Checkbook Balance is off by";
  q += kNewLine;
  q += kCentre;
  q += "$ ";
  q += AmountStr(difference, 9).substr(0, 10);
  q += kNewLine;
  q += kCentre;
  q += "Do you want to update the Checkbook?";
  return q;
}

TCheckRec BuildBalanceAdjustment(Real48 difference, TDate today) {
  TCheckRec r;
  r.Description = "CHECKBOOK ERROR";
  r.Year = today.Year;
  r.Month = today.Month;
  r.Day = today.Day;
  r.TransType = ctWithdrawal;
  r.CheckNum = 0;
  // Keeps the sign of the difference, although the type is a withdrawal either way.
  r.Amount = difference;
  r.Balance = Real48::FromDouble(-1.0);
  r.Paid = 1;
  return r;
}

void AppendAdjustment(TCheckFile& file, Real48 difference, TDate today) {
  store::Transaction op;
  file.Append(BuildBalanceAdjustment(difference, today));
  // Count() already includes the new record: with five records now, it is at 4 and the rebalance
  // starts at 3.
  file.Rebalance(file.Count() - 2);
}
