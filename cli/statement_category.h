#pragma once
// The categories a statement gives its lines (a QIF "L" line, a CSV category column) as the
// names a record's own category takes: what `import --categories` gives the records.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/statement.h"

namespace cli {

// The category column of a CSV header, or none: "Category Group/Category" (a parent and a
// child, as budgeting programs export them) before "Category", "Spending Category" and
// "Transaction Category" (bank exports), then the other languages' words ("Categories",
// "Kategorie", "Categorie", "Catégorie", "Categoría").
std::optional<std::size_t> CategoryColumn(const std::vector<std::string>& header);

// A statement's category text as a name: UTF-8 (Latin-1 where it is not UTF-8), blanks
// around it and around each ":" taken off ("Bills : Rent" is "Bills:Rent"). Empty for none,
// and for the words programs write where a line has none ("Uncategorized").
std::string StatementCategory(std::string_view raw);

// The first line whose category no record can take as its own, with why; Ok when every
// one can. Said before anything is written: a category is never dropped in silence.
StatementError CategoryProblem(const Statement& st);

}  // namespace cli
