/*
 * Loads the category list, the rules and the budgets of a folder from their text files, and writes
 * each one back whole. On loading, ReadList yields a file's text, a parser turns it into entries,
 * and Tell words the lines the parser refused, so trouble in one file leaves the other two in use.
 * Saving formats a list to text and hands it to Save, which writes only once the file is open.
 */
#include "data/money_lists.h"

#include <algorithm>
#include <memory>

#include "data/side_files.h"
#include "store/shared_file.h"
#include "sys/io_result.h"

namespace data {

namespace {

// An empty folder gives the bare name, which is relative to the current folder; joining it with
// the slash would point at the root instead.
std::string PathIn(const std::string& dir, const char* name) {
  return dir.empty() ? std::string(name) : dir + "/" + name;
}

// The text of one list file; empty when it is missing or refused (a problem then). Read
// without its lock: only a change takes that.
std::string ReadList(const std::string& dir, const char* name, std::vector<std::string>& problems) {
  std::string text;
  std::string why;
  const int code = ReadSideFile(PathIn(dir, name), kMaxListFileBytes, text, why);
  // A missing file is the normal state of a new folder, so it tells no problem and parses as empty
  // text.
  if (code != 0 && code != sys::kFileNotFound)
    problems.push_back(
        std::string(name) + " is not used: " +
        (why.empty() ? "it cannot be read (code " + std::to_string(code) + ")" : why));
  return text;
}

void Tell(const char* name, const std::vector<ListProblem>& found,
          std::vector<std::string>& problems) {
  for (const ListProblem& p : found)
    problems.push_back(std::string(name) + " line " + std::to_string(p.Line) + ": " + p.Why);
}

// The file is created if it is not there. When it cannot be opened, the code and `why` come from
// OpenSideFile and nothing is written.
int Save(const std::string& dir, const char* name, const std::string& text, std::string& why) {
  int code = 0;
  const std::shared_ptr<store::SharedFile> file =
      OpenSideFile(PathIn(dir, name), true, kMaxListFileBytes, code, why);
  if (file == nullptr) return code;
  WriteWhole(*file, text);
  return sys::kIoOk;
}

std::string Lowered(std::string_view text) {
  std::string s(text);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which UTF-8
  // bytes from 0x80 up can be in a char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CategoryKind TMoneyLists::KindOf(const std::string& name) const {
  const auto find = [&](std::string_view n) {
    return std::find_if(Categories.begin(), Categories.end(),
                        [&](const TCategory& c) { return c.Name == n; });
  };
  // The entry's own kind wins over its parent's, so a listed "Income:Salary" may differ from a
  // listed "Income".
  auto it = find(name);
  if (it == Categories.end()) it = find(ParentOf(name));
  if (it != Categories.end()) return it->Kind;
  // Unlisted: a parent named after a kind ("Income:Salary") gives it.
  if (const std::optional<CategoryKind> kind = CategoryKindFrom(Lowered(ParentOf(name))))
    return *kind;
  // Reached only when neither the name nor its parent is listed, so a list entry can still give
  // the card payment category another kind.
  return name == kCardPaymentCategory ? CategoryKind::Transfer : CategoryKind::Expense;
}

bool TMoneyLists::Has(const std::string& name) const {
  return std::any_of(Categories.begin(), Categories.end(),
                     [&](const TCategory& c) { return c.Name == name; });
}

TMoneyLists LoadMoneyLists(const std::string& dir) {
  TMoneyLists lists;
  std::vector<ListProblem> found;
  lists.Categories = ParseCategories(ReadList(dir, kCategoriesName, lists.Problems), found);
  Tell(kCategoriesName, found, lists.Problems);
  // One vector serves all three lists; emptying it keeps the problems of one file from being told
  // under the name of the next.
  found.clear();
  lists.Rules = ParseRules(ReadList(dir, kRulesName, lists.Problems), found);
  Tell(kRulesName, found, lists.Problems);
  found.clear();
  lists.Budgets = ParseBudgets(ReadList(dir, kBudgetsName, lists.Problems), found);
  Tell(kBudgetsName, found, lists.Problems);
  return lists;
}

int SaveCategories(const std::string& dir, const std::vector<TCategory>& list, std::string& why) {
  return Save(dir, kCategoriesName, FormatCategories(list), why);
}

int SaveRules(const std::string& dir, const std::vector<TCategoryRule>& rules, std::string& why) {
  return Save(dir, kRulesName, FormatRules(rules), why);
}

int SaveBudgets(const std::string& dir, const std::vector<TBudget>& budgets, std::string& why) {
  return Save(dir, kBudgetsName, FormatBudgets(budgets), why);
}

}  // namespace data
