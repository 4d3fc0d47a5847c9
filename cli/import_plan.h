#pragma once
// What an import will do to a register, worked out before anything is written: the records
// to append (with their running balances) and the records to mark paid.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/statement.h"
#include "data/check_file.h"

namespace cli {

struct ImportPlan {
  std::vector<TCheckRec> Appends;  // in the order they are appended
  std::vector<int32_t> MarkPaid;   // positions of existing records, ascending
  int AlreadyThere = 0;            // lines whose record is there and paid
  bool Ok = true;
  StatementError Error;  // when not Ok: the line and the problem
};

// Matches each statement line against the register (`existing`, in file order): a line with
// a check number matches a record with that number and amount; any other line one with the
// same date, amount and description. Each record answers for one line at most, so two equal
// lines on a statement are two transactions. Unmatched lines become paid records appended in
// date order (statement order within a day). Refused when an amount or a running balance
// would leave the Real48 range.
ImportPlan PlanImport(const std::vector<TCheckRec>& existing,
                      const std::vector<StatementLine>& lines);

// Writes the plan: the paid marks, then the appends. The one place an import changes a file.
void ApplyImport(TCheckFile& file, const ImportPlan& plan);

}  // namespace cli
