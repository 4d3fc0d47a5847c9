#pragma once
// What every statement reader promises, whatever it was given: a refusal names a problem;
// read lines hold real dates, finite amounts, short CP437 descriptions and categories as
// UTF-8 names (blanks trimmed), and planning their import into an empty register never fails
// hard.
#include <cmath>
#include <cstdlib>

#include "cli/import_plan.h"
#include "cli/statement.h"
#include "cli/statement_accounts.h"
#include "cli/statement_fields.h"
#include "sys/utf8.h"

namespace fuzz_check {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

inline void Statement(const cli::Statement& st) {
  if (!st.Ok) {
    Require(!st.Error.Problem.empty() && st.Error.Line >= 0);
    return;
  }
  Require(st.RowsSkipped >= 0);
  for (const cli::StatementLine& line : st.Lines) {
    Require(std::isfinite(line.Amount));
    Require(line.Description.size() <= 20);
    Require(line.Date.Month >= 1 && line.Date.Month <= 12 && line.Date.Day >= 1 &&
            line.Date.Day <= 31);
    Require(line.CheckNum >= 0);
    Require(cli::CheckTypeFor(line) <= 6);
    Require(line.Category.empty() ||
            (sys::IsUtf8(line.Category) && cli::Trim(line.Category) == line.Category));
    Require(line.Category.empty() || st.CategoriesGiven);
  }
  const cli::ImportPlan plan = cli::PlanImport({}, st.Lines);
  if (plan.Ok) Require(plan.Appends.size() == st.Lines.size());
}

// The accounts a statement names account for its lines, and picking each one keeps its lines
// only (or refuses with a reason).
inline void Accounts(const cli::Statement& st) {
  if (!st.Ok) return;
  std::vector<int> perAccount(st.Accounts.size(), 0);
  for (const cli::StatementLine& line : st.Lines) {
    Require(line.Account >= 0 && static_cast<std::size_t>(line.Account) < st.Accounts.size());
    ++perAccount[static_cast<std::size_t>(line.Account)];
  }
  for (std::size_t i = 0; i < st.Accounts.size(); ++i) {
    Require(perAccount[i] == st.Accounts[i].Transactions);
    if (st.Accounts[i].Id.empty()) continue;
    cli::Statement copy = st;
    const cli::AccountChoice choice = cli::PickAccount(copy, st.Accounts[i].Id);
    Require(choice.Code != 0 ? !choice.Problem.empty() : copy.Lines.size() <= st.Lines.size());
  }
}

}  // namespace fuzz_check
