/*
 * Finds the category column of a CSV header, turns a category cell into a name, and checks the
 * names of a whole statement. CategoryProblem works on the lines already read and stops at the
 * first name that data::NameProblem objects to.
 */
#include "cli/statement_category.h"

#include "cli/statement_fields.h"
#include "data/categories.h"

namespace cli {

std::optional<std::size_t> CategoryColumn(const std::vector<std::string>& header) {
  // Folded: letters and digits only, so "Catégorie" is "catgorie".
  static constexpr std::string_view kNames[] = {"categorygroupcategory",
                                                "category",
                                                "spendingcategory",
                                                "transactioncategory",
                                                "categories",
                                                "kategorie",
                                                "categorie",
                                                "catgorie",
                                                "categoria",
                                                "categora"};
  // The names are the outer loop, so their order decides, not the column order: in "Category,
  // Category Group/Category" the second column is returned.
  for (const std::string_view name : kNames)
    for (std::size_t i = 0; i < header.size(); ++i)
      if (Folded(header[i]) == name) return i;
  return std::nullopt;
}

std::string StatementCategory(std::string_view raw) {
  const std::string text = StatementUtf8(raw);
  const std::string folded = Folded(text);
  if (folded == "uncategorized" || folded == "uncategorised") return {};
  std::string name;
  std::string_view rest = text;
  for (;;) {
    const std::size_t colon = rest.find(':');
    // At the last part colon is npos, so substr takes all that is left: "Bills : Rent" adds
    // "Bills", then ":", then "Rent".
    name += Trim(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    name += ':';
    rest.remove_prefix(colon + 1);
  }
  return Trim(name).empty() ? std::string() : name;
}

StatementError CategoryProblem(const Statement& st) {
  for (const StatementLine& line : st.Lines) {
    if (line.Category.empty()) continue;
    if (const std::string why = data::NameProblem(line.Category); !why.empty())
      return {line.Line, "category \"" + line.Category + "\" cannot be kept: " + why};
  }
  return {};
}

}  // namespace cli
