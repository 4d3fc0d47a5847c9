#pragma once
// Where the money goes: the category list, the ordered rules that give a record its
// category, and the budgets, each a readable text file of the data folder (UTF-8, one entry
// a line, fields split by tabs, "#" starts a comment line). The files are input: sizes are
// bounded before anything is read, and every bad line is reported by number and skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"

namespace data {

// The file names in the data folder; the file dialog lists none of them.
constexpr char kCategoriesName[] = "CATEGORY.LST";
constexpr char kRulesName[] = "CATRULES.LST";
constexpr char kBudgetsName[] = "BUDGET.LST";

// Bounds of the files: what a hand-kept list can hold, far from what memory can.
constexpr std::size_t kMaxListFileBytes = 1 << 20;
constexpr std::size_t kMaxListLineBytes = 512;
constexpr std::size_t kMaxCategories = 2000;
constexpr std::size_t kMaxRules = 2000;
constexpr std::size_t kMaxBudgets = 20000;
constexpr std::size_t kMaxNameBytes = 40;  // a category name, "Food:Groceries"
constexpr std::size_t kMaxPatternBytes = 40;

enum class CategoryKind : uint8_t { Income, Expense, Transfer };
std::string_view CategoryKindName(CategoryKind kind);  // "income", "expense", "transfer"
std::optional<CategoryKind> CategoryKindFrom(std::string_view word);

struct TCategory {
  std::string Name;  // UTF-8; a ":" splits parent and child
  CategoryKind Kind = CategoryKind::Expense;
  friend bool operator==(const TCategory&, const TCategory&) = default;
};

// Which register a record lies in.
enum class RegisterKind : uint8_t { Checkbook, Card };

struct TCategoryRule {
  std::string Category;  // the name it gives
  std::string Pattern;   // a part of the description, or a "*" pattern of it whole; any case
  std::string Register;  // empty: any; else the register's file name ("HOME.CKB", "CARDTRAN.CRD")
  // A transaction type of one kind of register (check types 0..6, card types 0..5); none: any.
  std::optional<RegisterKind> TypeKind;
  uint16_t Type = 0;
  std::optional<int16_t> Card;  // only this card's transactions
  friend bool operator==(const TCategoryRule&, const TCategoryRule&) = default;
};

struct TBudget {
  std::string Category;
  uint16_t Year = 0;  // 0: every month
  uint16_t Month = 0;
  double Amount = 0;  // what may go in that month, positive
  friend bool operator==(const TBudget&, const TBudget&) = default;
};

// A line of a file that was not taken, and why.
struct ListProblem {
  std::size_t Line = 0;
  std::string Why;
};

// The category given where a check pays a card or a card is paid: paying a card is not
// spending.
constexpr char kCardPaymentCategory[] = "Card Payment";

// Checks of a name or a pattern as the files and the dialogs take them: not empty, no
// control character or tab, at most the bytes above, and every character one the screen
// shows (CP437). Empty when fine, else why not.
std::string NameProblem(std::string_view name);
std::string PatternProblem(std::string_view pattern);

// The texts of the three files, and reading them back. Parsing keeps every good line and
// reports each bad one; a second entry of a category or a budget is a bad line.
std::string FormatCategories(const std::vector<TCategory>& list);
std::vector<TCategory> ParseCategories(std::string_view text, std::vector<ListProblem>& problems);
std::string FormatRule(const TCategoryRule& rule);  // one line, without its end
std::string FormatRules(const std::vector<TCategoryRule>& rules);
std::vector<TCategoryRule> ParseRules(std::string_view text, std::vector<ListProblem>& problems);
// One rule line; empty `why` when it is good.
TCategoryRule ParseRule(std::string_view line, std::string& why);
std::string FormatBudgets(const std::vector<TBudget>& budgets);
std::vector<TBudget> ParseBudgets(std::string_view text, std::vector<ListProblem>& problems);

// The parent of "Food:Groceries" is "Food"; a name without ":" is its own.
std::string_view ParentOf(std::string_view name);

}  // namespace data
