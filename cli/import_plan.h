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
  std::vector<TCheckRec> Appends;             // in the order they are appended
  std::vector<std::string> AppendCategories;  // each one's category from the statement, or empty
  std::vector<int32_t> MarkPaid;              // positions of existing records, ascending
  std::vector<StatementLine> MatchedBy;       // the line each of MarkPaid matched, in its order
  int AlreadyThere = 0;                       // lines whose record is there and paid
  int NumbersInDescription = 0;  // check numbers too large for a record, kept as "#50001"
  bool Ok = true;
  StatementError Error;  // when not Ok: the line and the problem
};

// Matches each statement line against the register (`existing`, in file order): a line with
// a check number matches a record with that number and amount; any other line one with the
// same date, amount and description. Then each line still without a record matches an unpaid
// record of the same amount and a compatible type dated within kMatchDays of it, the nearest
// date first: banks post later, under their own payee text (a paid record of another text
// too, so that a second import finds what the first marked paid). Each record answers for one line
// at most, so two equal lines on a statement are two transactions. Unmatched lines become
// records (paid, unless the statement says otherwise) appended in date order (statement
// order within a day). Refused, with the line, when a date cannot be shown or exported (years
// 1900 to 9999), an amount does not store to the cent or a running balance would leave the
// Real48 range; and whole when the register would pass kMaxRecords.
inline constexpr int kMatchDays = 7;
inline constexpr int32_t kMaxRecords = 32767;
ImportPlan PlanImport(const std::vector<TCheckRec>& existing,
                      const std::vector<StatementLine>& lines);

// Writes the plan: the paid marks, then the appends. The one place an import changes a file.
// With `categories`, the appended records get the statement's categories as their own.
void ApplyImport(TCheckFile& file, const ImportPlan& plan, bool categories = false);

}  // namespace cli
