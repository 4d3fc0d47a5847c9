#pragma once
// One account at a time: a statement that holds several is imported one account by one, the
// account named by --account; investment accounts are never read into a checkbook.
#include <string>

#include "cli/statement.h"

namespace cli {

struct AccountChoice {
  int Code = 0;         // an exit status: kExitOk, kExitFailure or kExitUsage
  std::string Problem;  // when Code is not kExitOk: one line, then the accounts (when listed)
};

// Keeps the lines of the account `wanted` names (empty: the statement's only account) and
// counts the investment lines left out. `wanted` is an account's number (or its last
// digits) or its name.
AccountChoice PickAccount(Statement& st, const std::string& wanted);

}  // namespace cli
