#include "data/spending.h"

#include <algorithm>
#include <map>
#include <set>

namespace data {

namespace {

int MonthIndex(uint16_t year, uint16_t month) {
  return year * 12 + (month - 1);
}

std::string NameOf(const TBooks& books, const TBookRecord& r) {
  return r.Category < 0 ? std::string(kUncategorized)
                        : books.Categories[static_cast<std::size_t>(r.Category)];
}

bool Below(const std::string& name, const std::string& category, bool parent) {
  if (name == category) return true;
  return parent && name.size() > category.size() &&
         name.compare(0, category.size(), category) == 0 && name[category.size()] == ':';
}

}  // namespace

std::vector<TMonthKey> LatestMonths(const TBooks& books, int count, std::optional<TMonthKey> last) {
  int latest = -1;
  if (last) {
    latest = MonthIndex(last->Year, last->Month);
  } else {
    for (const TBookRecord& r : books.Records) {
      if (r.Month >= 1 && r.Month <= 12) latest = std::max(latest, MonthIndex(r.Year, r.Month));
    }
  }
  std::vector<TMonthKey> months;
  if (latest < 0) return months;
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
         Below(NameOf(books, record), row.Category, row.Parent);
}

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

// The sums of each category name, by column of `months`.
Sums SumByCategory(const TBooks& books, const TMoneyLists& lists,
                   const std::vector<TMonthKey>& months, std::optional<uint16_t> onlyRegister) {
  std::map<int, std::size_t> column;
  for (std::size_t k = 0; k < months.size(); ++k)
    column[MonthIndex(months[k].Year, months[k].Month)] = k;
  Sums sums;
  for (const TBookRecord& r : books.Records) {
    if (onlyRegister && r.Register != *onlyRegister) continue;
    const auto at = column.find(MonthIndex(r.Year, r.Month));
    if (r.Month < 1 || r.Month > 12 || at == column.end()) continue;
    auto& cells = sums[NameOf(books, r)];
    cells.resize(months.size(), 0.0);
    cells[at->second] += r.Flow;
  }
  // Every category listed shows, with or without records in the months shown.
  for (const TCategory& c : lists.Categories) sums[c.Name].resize(months.size(), 0.0);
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
      if (!row.Heading) row.Budgets[k] = BudgetFor(lists_, row.Category, months_[k]);
      row.Total += row.Cells[k];
    }
    table_.Rows.push_back(std::move(row));
  }

  // The heading of `kind`, then each parent with the sum of its own and its children's
  // records, and the children below it.
  void AddKind(CategoryKind kind, const Sums& sums) {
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
    p.Parent = !children.empty();
    p.Cells.assign(months_.size(), 0.0);
    for (const auto& [name, cells] : sums) {
      if (!Below(name, parent, true)) continue;
      for (std::size_t k = 0; k < cells.size(); ++k) p.Cells[k] += cells[k];
    }
    Add(p);
    for (const std::string& child : children) {
      TSpendingRow c;
      c.Label = "    " + child.substr(parent.size() + 1);
      c.Category = child;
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
