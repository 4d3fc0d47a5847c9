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

TSpendingTable BuildSpending(const TBooks& books, const TMoneyLists& lists,
                             const std::vector<TMonthKey>& months,
                             std::optional<uint16_t> onlyRegister) {
  TSpendingTable table;
  table.Months = months;
  std::map<int, std::size_t> column;
  for (std::size_t k = 0; k < months.size(); ++k)
    column[MonthIndex(months[k].Year, months[k].Month)] = k;
  // The sums of each category name, by column.
  std::map<std::string, std::vector<double>> sums;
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
  const std::vector<double> uncategorized =
      sums.count(kUncategorized) != 0 ? sums[kUncategorized] : std::vector<double>();
  sums.erase(kUncategorized);

  const auto add = [&](TSpendingRow row) {
    row.Cells.resize(months.size(), 0.0);
    row.Budgets.resize(months.size());
    for (std::size_t k = 0; k < months.size(); ++k) {
      if (!row.Heading) row.Budgets[k] = BudgetFor(lists, row.Category, months[k]);
      row.Total += row.Cells[k];
    }
    table.Rows.push_back(std::move(row));
  };
  for (const CategoryKind kind :
       {CategoryKind::Income, CategoryKind::Expense, CategoryKind::Transfer}) {
    std::map<std::string, std::vector<std::string>> parents;  // parent -> its children
    for (const auto& [name, cells] : sums) {
      if (lists.KindOf(name) != kind) continue;
      const std::string parent(ParentOf(name));
      auto& children = parents[parent];
      if (name != parent) children.push_back(name);
    }
    if (parents.empty()) continue;
    TSpendingRow heading;
    heading.Heading = true;
    heading.Label = kind == CategoryKind::Income    ? "Income"
                    : kind == CategoryKind::Expense ? "Expense"
                                                    : "Transfer";
    add(heading);
    for (const auto& [parent, children] : parents) {
      TSpendingRow p;
      p.Label = "  " + parent;
      p.Category = parent;
      p.Parent = !children.empty();
      p.Cells.assign(months.size(), 0.0);
      for (const auto& [name, cells] : sums) {
        if (!Below(name, parent, true)) continue;
        for (std::size_t k = 0; k < cells.size(); ++k) p.Cells[k] += cells[k];
      }
      add(p);
      for (const std::string& child : children) {
        TSpendingRow c;
        c.Label = "    " + child.substr(parent.size() + 1);
        c.Category = child;
        c.Cells = sums[child];
        add(c);
      }
    }
  }
  TSpendingRow none;
  none.Label = kUncategorized;
  none.Category = kUncategorized;
  none.Cells = uncategorized;
  add(none);
  return table;
}

}  // namespace data
