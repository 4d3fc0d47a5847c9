#pragma once
// Money > Categories... (the rules, first match first, with how many records each takes,
// and the kind of each category) and Money > Budget... (an amount per category and month,
// or every month). Every change is written at once as one undo step.
#include <string>

void RunCategoriesDialog(const std::string& dir);
void RunBudgetDialog(const std::string& dir);
