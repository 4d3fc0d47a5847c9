#pragma once
// The category list, the rules and the budgets of a data folder, read and written whole.
// A file that is missing is an empty list; one that is refused (see side_files.h) or holds
// bad lines is used as far as it is good, and each problem is told by file and line.
#include <string>
#include <vector>

#include "data/categories.h"

namespace data {

struct TMoneyLists {
  std::vector<TCategory> Categories;
  std::vector<TCategoryRule> Rules;
  std::vector<TBudget> Budgets;
  std::vector<std::string> Problems;  // "CATRULES.LST line 3: no such option"

  // The kind of a category: its own entry's, else its parent's; unlisted, the kind its
  // parent is named after ("Income:Salary"), else Expense.
  CategoryKind KindOf(const std::string& name) const;
  bool Has(const std::string& name) const;
};

TMoneyLists LoadMoneyLists(const std::string& dir);

// Each writes its file whole, inside the running operation (or as one of its own): 0, or
// the outcome of opening it with `why` for a refused file (nothing is written then).
int SaveCategories(const std::string& dir, const std::vector<TCategory>& list, std::string& why);
int SaveRules(const std::string& dir, const std::vector<TCategoryRule>& rules, std::string& why);
int SaveBudgets(const std::string& dir, const std::vector<TBudget>& budgets, std::string& why);

}  // namespace data
