#pragma once
// The spending table: a row per category, grouped by kind (Income, Expense, Transfer, then
// "Uncategorized"), each parent ("Food") with the sum of its own records and its children's
// ("Food:Groceries") above them, a column per month and a total of the months shown. Cells
// hold the flow of money (in positive, out negative) and, where a budget is set, the budget.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/money_books.h"

namespace data {

struct TMonthKey {
  uint16_t Year = 0;
  uint16_t Month = 0;
  friend bool operator==(const TMonthKey&, const TMonthKey&) = default;
};

struct TSpendingRow {
  std::string Label;     // "Income", "  Food", "    Groceries", "Uncategorized" (UTF-8)
  bool Heading = false;  // a kind's heading: no cells
  std::string Category;  // the category whose records it sums (a parent: its children too)
  bool Parent = false;   // sums the categories below it
  std::vector<double> Cells;
  std::vector<std::optional<double>> Budgets;  // what may go out that month
  double Total = 0;
};

struct TSpendingTable {
  std::vector<TMonthKey> Months;
  std::vector<TSpendingRow> Rows;
};

constexpr char kUncategorized[] = "Uncategorized";

// The `count` months up to the latest month of a record (or `last`, when given).
std::vector<TMonthKey> LatestMonths(const TBooks& books, int count,
                                    std::optional<TMonthKey> last = std::nullopt);

// `onlyRegister`: the index of the one register to sum, or every register.
TSpendingTable BuildSpending(const TBooks& books, const TMoneyLists& lists,
                             const std::vector<TMonthKey>& months,
                             std::optional<uint16_t> onlyRegister = std::nullopt);

// Whether a record belongs to row `row` (its category, or one below it) in month `month`.
bool InCell(const TBooks& books, const TBookRecord& record, const TSpendingRow& row,
            const TMonthKey& month);

// The records of the cell of row `row` in month `month`, the books read again with their
// listing: the records the cell sums, as `registers` hold them now.
std::vector<TBookRecord> CellRecords(const std::vector<TBookRegister>& registers,
                                     const TRuleEngine& engine, const TSpendingRow& row,
                                     const TMonthKey& month);

// The budget of a category for a month: its own month's, else its every-month one.
std::optional<double> BudgetFor(const TMoneyLists& lists, const std::string& category,
                                const TMonthKey& month);

}  // namespace data
