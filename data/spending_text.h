#pragma once
// The spending table as lines of text: the category, a column of 10 per month ("Jan 2027"),
// the total. A category with a budget gets a "budget" and a "left" line below it; a month
// whose spending passed its budget shows its "left" followed by a "!" (marked[k] true for it).
#include <string>
#include <vector>

#include "data/spending.h"

constexpr int kSpendingLabelWidth = 24;
constexpr int kSpendingCellWidth = 10;
constexpr int kSpendingTotalWidth = 12;

struct TSpendingLine {
  std::string Text;          // CP437
  int Row = -1;              // the table row whose records its cells hold; -1: none
  std::vector<bool> Marked;  // by month: over budget
};

// How many months fit in `width` columns (at least 1).
int SpendingMonthsThatFit(int width);
std::string SpendingHeading(const data::TSpendingTable& table);
std::vector<TSpendingLine> SpendingLines(const data::TSpendingTable& table);
