#pragma once
// A CSV row's amount and which way its money went: a signed amount column, an unsigned one
// signed by debit/credit marks or a type column, or a pair of debit and credit columns.
#include "cli/csv_rows.h"
#include "cli/statement.h"

namespace cli::csv {

// Which way the money of a row went, by what the row says besides its amount: -1 out, 1 in,
// 0 when nothing says.
int RowDirection(const Row& row, const Columns& col);

// The amount from one column, or from a pair of debit and credit columns. `sign` is set to
// whether the amount carries its own sign. False, with the problem in `st`, when it does not
// read.
bool ReadRowAmount(const Row& row, const Columns& col, double& amount, bool& sign, Statement& st);

}  // namespace cli::csv
