/*
 * Turns the spending table into fixed-width text, with the columns set by the widths in the
 * header. SpendingLines writes one line per row and, where any month has a budget, a budget and a
 * left line below it. Line builds all of these except headings, and MarkOverBudget then alters the
 * finished text in place, so it depends on the same column positions.
 */
#include "data/spending_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/convert.h"
#include "sys/cp437.h"

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Money(double v, int width) {
  return AmountStr(v, width);
}

// Converted before fitting, so that the width is counted in CP437 bytes, one to a column.
std::string Label(const std::string& utf8) {
  return FitWidth(sys::Utf8ToCp437(utf8), kSpendingLabelWidth);
}

TSpendingLine Line(const std::string& label, const std::vector<double>& cells, double total,
                   int row) {
  TSpendingLine line;
  line.Text = Label(label);
  for (const double c : cells) line.Text += Money(c, kSpendingCellWidth);
  line.Text += Money(total, kSpendingTotalWidth);
  line.Row = row;
  line.Marked.assign(cells.size(), false);
  return line;
}

// The glyph reads without colour: "!" right after the amount it marks ("-20.00!"), so it
// cannot be read as part of the month on its left. An amount as wide as the cell keeps the
// cell's first column for it.
void MarkOverBudget(std::string& text, std::size_t month, double left) {
  // Month 2 starts at 24 + 2 * 10 = 44.
  const std::size_t at = static_cast<std::size_t>(kSpendingLabelWidth) + month * kSpendingCellWidth;
  const std::string shifted = Money(left, kSpendingCellWidth - 1) + "!";
  // The shifted amount is used only if a blank still parts it from the month on its left.
  if (shifted.size() == static_cast<std::size_t>(kSpendingCellWidth) && shifted[0] == ' ')
    text.replace(at, shifted.size(), shifted);
  else
    text[at] = '!';
}

}  // namespace

int SpendingMonthsThatFit(int width) {
  // A width of 80 leaves 44 columns after label and total, so 4 months.
  return std::max(1, (width - kSpendingLabelWidth - kSpendingTotalWidth) / kSpendingCellWidth);
}

std::string SpendingHeading(const data::TSpendingTable& table) {
  std::string text = FitWidth("Category", kSpendingLabelWidth);
  for (const data::TMonthKey& m : table.Months) {
    // January gives 12 % 12 = 0 and December 23 % 12 = 11; the remainder keeps the index inside
    // the table.
    std::string cell = std::string(kMonths[static_cast<std::size_t>((m.Month + 11) % 12)]) + " " +
                       IntStr(m.Year, 4);
    text += std::string(static_cast<std::size_t>(kSpendingCellWidth) - cell.size(), ' ') + cell;
  }
  return text + std::string(kSpendingTotalWidth - 5, ' ') + "Total";
}

std::vector<TSpendingLine> SpendingLines(const data::TSpendingTable& table) {
  std::vector<TSpendingLine> lines;
  for (std::size_t r = 0; r < table.Rows.size(); ++r) {
    const data::TSpendingRow& row = table.Rows[r];
    if (row.Heading) {
      // A heading keeps Row at -1 and Marked empty, so Marked must not be indexed by month without
      // checking its size.
      TSpendingLine h;
      h.Text = Label(row.Label);
      lines.push_back(h);
      continue;
    }
    lines.push_back(Line(row.Label, row.Cells, row.Total, static_cast<int>(r)));
    if (std::none_of(row.Budgets.begin(), row.Budgets.end(),
                     [](const auto& b) { return b.has_value(); }))
      continue;
    // Spent is money out: the budget is what may go out.
    std::vector<double> budget(row.Cells.size(), 0.0);
    std::vector<double> left(row.Cells.size(), 0.0);
    for (std::size_t k = 0; k < row.Cells.size(); ++k) {
      budget[k] = row.Budgets[k].value_or(0.0);
      // Spending is negative: a budget of 100 with a flow of -120 leaves -20.
      left[k] = budget[k] + row.Cells[k];
    }
    double budgetTotal = 0;
    for (const double b : budget) budgetTotal += b;
    lines.push_back(Line("      budget", budget, budgetTotal, -1));
    TSpendingLine l = Line("      left", left, budgetTotal + row.Total, -1);
    for (std::size_t k = 0; k < left.size(); ++k) {
      // Half a cent of tolerance keeps rounding in the sums from marking a month that was spent
      // exactly to its budget; months without a budget are never marked.
      if (!row.Budgets[k] || left[k] >= -0.005) continue;
      l.Marked[k] = true;
      MarkOverBudget(l.Text, k, left[k]);
    }
    lines.push_back(l);
  }
  return lines;
}
