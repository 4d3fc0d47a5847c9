/*
 * Sums the flows of the books by category and month and lays them out as table rows. BuildSpending
 * first has SumByCategory collect the sums by name, takes the uncategorized ones aside, then lets
 * TableMaker add the rows of each kind, parents above children, with their budgets and totals.
 * CellRecords goes the other way, from a row and month back to the records, and relies on InCell
 * matching names as the parent sums do.
 */
#include "data/spending.h"

#include <algorithm>
#include <map>
#include <set>

namespace data {

namespace {

// Numbers months without gaps across years: December 2026 is 24323 and January 2027 is 24324, so
// months can be subtracted and compared as plain integers.
int MonthIndex(uint16_t year, uint16_t month) {
  return year * 12 + (month - 1);
}

const std::string& NameOf(const TBooks& books, int category) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none(kUncategorized);
  return category < 0 ? none : books.Categories[static_cast<std::size_t>(category)];
}

bool Below(const std::string& name, const std::string& category, bool parent) {
  if (name == category) return true;
  // The colon must follow at once: "Food:Groceries" lies below "Food", but "Foodstuff" does not.
  return parent && name.size() > category.size() &&
         name.compare(0, category.size(), category) == 0 && name[category.size()] == ':';
}

}  // namespace

std::vector<TMonthKey> LatestMonths(const TBooks& books, int count, std::optional<TMonthKey> last) {
  int latest = -1;
  if (last) {
    latest = MonthIndex(last->Year, last->Month);
  } else {
    for (const TBookMonth& m : books.Months) latest = std::max(latest, MonthIndex(m.Year, m.Month));
  }
  std::vector<TMonthKey> months;
  // Without `last` and without any month in the books there is nothing to count back from, so the
  // list is empty.
  if (latest < 0) return months;
  // Oldest first, and a count below 1 gives one month. Three months up to February 2027 (24325)
  // run from 24323, which the division turns back into 2026 and 11 + 1 = December.
  for (int k = std::max(count, 1) - 1; k >= 0; --k) {
    const int m = latest - k;
    if (m < 0) continue;
    months.push_back({static_cast<uint16_t>(m / 12), static_cast<uint16_t>(m % 12 + 1)});
  }
  return months;
}

bool InCell(const TBooks& books, const TBookRecord& record, const TSpendingRow& row,
            const TMonthKey& month) {
  return record.Year == month.Year && record.Month == month.Month &&
         Below(NameOf(books, record.Category), row.Category, row.Parent);
}

std::vector<TBookRecord> CellRecords(const std::vector<TBookRegister>& registers,
                                     const TRuleEngine& engine, const TSpendingRow& row,
                                     const TMonthKey& month) {
  // Setting the low 16 bits makes the range cover every date that shares the bits above them;
  // InCell then checks year, month and category of each record.
  const uint64_t first = BookDate(month.Year, month.Month, 0);
  const TBooks books =
      ReadBooks(registers, engine, {.List = true, .First = first, .Last = first | 0xFFFF});
  std::vector<TBookRecord> out;
  for (const TBookRecord& r : books.Records) {
    if (InCell(books, r, row, month)) out.push_back(r);
  }
  return out;
}

// A budget of the month itself ends the search wherever it stands in the list. One with year 0 is
// only remembered, and of several such the last counts.
std::optional<double> BudgetFor(const TMoneyLists& lists, const std::string& category,
                                const TMonthKey& month) {
  std::optional<double> every;
  for (const TBudget& b : lists.Budgets) {
    if (b.Category != category) continue;
    if (b.Year == month.Year && b.Month == month.Month) return b.Amount;
    if (b.Year == 0) every = b.Amount;
  }
  return every;
}

namespace {

using Sums = std::map<std::string, std::vector<double>>;

// Where each record's month lies among the columns, by month index from the first shown.
class Columns {
 public:
  explicit Columns(const std::vector<TMonthKey>& months) {
    if (months.empty()) return;
    const auto index = [](const TMonthKey& m) { return MonthIndex(m.Year, m.Month); };
    first_ = index(*std::min_element(months.begin(), months.end(),
                                     [&](auto& a, auto& b) { return index(a) < index(b); }));
    int last = first_;
    for (const TMonthKey& m : months) last = std::max(last, index(m));
    // Covers every month from first to last, with -1 in the gaps: January and March 2027 give {0,
    // -1, 1}. With no months it stays empty and Of answers -1 for everything.
    column_.assign(static_cast<std::size_t>(last - first_) + 1, -1);
    // A month listed twice sums into its last column, as a lookup by month would.
    for (std::size_t k = 0; k < months.size(); ++k)
      column_[static_cast<std::size_t>(index(months[k]) - first_)] = static_cast<int32_t>(k);
  }
  // The column of a record's month, -1 for none.
  int32_t Of(uint16_t year, uint16_t month) const {
    // Month 13 of 2026 would otherwise get the index of January 2027 and be summed there.
    if (month < 1 || month > 12) return -1;
    const auto at = static_cast<std::size_t>(MonthIndex(year, month) - first_);
    return at < column_.size() ? column_[at] : -1;  // below the first wraps past the end
  }

 private:
  int first_ = 0;
  std::vector<int32_t> column_;
};

// The sums of each category name, by column of `months`: first by category index from the
// registers' months, then by name.
Sums SumByCategory(const TBooks& books, const TMoneyLists& lists,
                   const std::vector<TMonthKey>& months, std::optional<uint16_t> onlyRegister) {
  const Columns columns(months);
  const std::size_t width = months.size();
  // Row 0 is the uncategorized records, row c + 1 category c.
  std::vector<double> cells((books.Categories.size() + 1) * width, 0.0);
  // Notes which rows had a flow, so a category whose flows cancel out to zero still appears.
  std::vector<uint8_t> met(books.Categories.size() + 1, 0);
  const auto columnOf = [&](const TBookMonth& m) {
    return onlyRegister && m.Register != *onlyRegister ? -1 : columns.Of(m.Year, m.Month);
  };
  for (const TBookMonth& m : books.Months) {
    const int32_t column = columnOf(m);
    if (column < 0) continue;
    for (std::size_t row = 0; row < m.Flows.size(); ++row) {
      met[row] |= static_cast<uint8_t>(HasFlow(m.Flows[row]));
      // The cells lie row after row: with three months, row 2 and column 1 is cell 2 * 3 + 1 = 7.
      // Flows must follow the same row order, with the uncategorized ones at 0.
      cells[row * width + static_cast<std::size_t>(column)] += m.Flows[row];
    }
  }
  // These flows carry no date of their own; f.Month points to the entry of books.Months that gives
  // year, month and register.
  for (const TBookFlow& f : books.Extra) {
    const int32_t column = columnOf(books.Months[f.Month]);
    if (column < 0) continue;
    const std::size_t row = static_cast<std::size_t>(f.Category) + 1;  // -1 wraps to 0
    met[row] = 1;
    cells[row * width + static_cast<std::size_t>(column)] += f.Flow;
  }
  Sums sums;
  for (std::size_t row = 0; row < met.size(); ++row) {
    if (met[row] == 0) continue;
    // Added rather than assigned, so categories that share a name end up in one sum. Row 0 becomes
    // index -1, which NameOf calls uncategorized.
    std::vector<double>& sum = sums[NameOf(books, static_cast<int>(row) - 1)];
    sum.resize(width, 0.0);
    for (std::size_t k = 0; k < width; ++k) sum[k] += cells[row * width + k];
  }
  // Every category listed shows, with or without records in the months shown.
  for (const TCategory& c : lists.Categories) sums[c.Name].resize(width, 0.0);
  return sums;
}

class TableMaker {
 public:
  TableMaker(const TMoneyLists& lists, const std::vector<TMonthKey>& months, TSpendingTable& table)
      : lists_(lists), months_(months), table_(table) {}

  void Add(TSpendingRow row) {
    row.Cells.resize(months_.size(), 0.0);
    row.Budgets.resize(months_.size());
    for (std::size_t k = 0; k < months_.size(); ++k) {
      // A heading keeps its budgets empty, which SpendingLines never looks at.
      if (!row.Heading) row.Budgets[k] = BudgetFor(lists_, row.Category, months_[k]);
      row.Total += row.Cells[k];
    }
    table_.Rows.push_back(std::move(row));
  }

  // The heading of `kind`, then each parent with the sum of its own and its children's
  // records, and the children below it.
  void AddKind(CategoryKind kind, const Sums& sums) {
    // The map sorts the parents by name. A child alone is enough to create its parent's entry,
    // even when the parent has no sum itself.
    std::map<std::string, std::vector<std::string>> parents;
    for (const auto& entry : sums) {
      const std::string& name = entry.first;
      if (lists_.KindOf(name) != kind) continue;
      const std::string parent(ParentOf(name));
      auto& children = parents[parent];
      if (name != parent) children.push_back(name);
    }
    if (parents.empty()) return;
    TSpendingRow heading;
    heading.Heading = true;
    heading.Label = kind == CategoryKind::Income    ? "Income"
                    : kind == CategoryKind::Expense ? "Expense"
                                                    : "Transfer";
    Add(heading);
    for (const auto& [parent, children] : parents) AddParent(parent, children, sums);
  }

 private:
  void AddParent(const std::string& parent, const std::vector<std::string>& children,
                 const Sums& sums) {
    TSpendingRow p;
    p.Label = "  " + parent;
    p.Category = parent;
    // Without children the row matches its exact name only, in InCell too.
    p.Parent = !children.empty();
    p.Cells.assign(months_.size(), 0.0);
    // The parent itself, then its children: the names that begin with it and a colon,
    // which sort together.
    const auto add = [&](const std::vector<double>& cells) {
      for (std::size_t k = 0; k < cells.size(); ++k) p.Cells[k] += cells[k];
    };
    if (const auto own = sums.find(parent); own != sums.end()) add(own->second);
    const std::string below = parent + ':';
    // Starts at the first name not before "Food:" and stops at the first without that beginning,
    // so only the children are visited.
    for (auto it = sums.lower_bound(below);
         it != sums.end() && it->first.compare(0, below.size(), below) == 0; ++it)
      add(it->second);
    Add(p);
    for (const std::string& child : children) {
      TSpendingRow c;
      c.Label = "    " + child.substr(parent.size() + 1);
      c.Category = child;
      // Cannot fail, since AddKind took the child names from these same sums.
      c.Cells = sums.at(child);
      Add(c);
    }
  }

  const TMoneyLists& lists_;
  const std::vector<TMonthKey>& months_;
  TSpendingTable& table_;
};

}  // namespace

TSpendingTable BuildSpending(const TBooks& books, const TMoneyLists& lists,
                             const std::vector<TMonthKey>& months,
                             std::optional<uint16_t> onlyRegister) {
  TSpendingTable table;
  table.Months = months;
  Sums sums = SumByCategory(books, lists, months, onlyRegister);
  std::vector<double> uncategorized;
  // Taken out before the kinds are laid out, or it would also be listed under one of them. Its row
  // is added last in any case, filled with zeros by Add when there were no such records.
  if (const auto it = sums.find(kUncategorized); it != sums.end()) {
    uncategorized = it->second;
    sums.erase(it);
  }
  TableMaker maker(lists, months, table);
  for (const CategoryKind kind :
       {CategoryKind::Income, CategoryKind::Expense, CategoryKind::Transfer})
    maker.AddKind(kind, sums);
  TSpendingRow none;
  none.Label = kUncategorized;
  none.Category = kUncategorized;
  none.Cells = uncategorized;
  maker.Add(none);
  return table;
}

}  // namespace data
