#pragma once
// The money of a register month by month, for the graph window: what the register holds at
// the end of each month and what came in and went out during it. Built in one pass over the
// records' bytes, apart from any screen.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/report_page.h"

// A month as one number: year * 12 + month - 1. A month outside 1..12, which the records
// never test, counts as the nearest of them.
int32_t MonthKey(uint16_t year, uint16_t month);
uint16_t KeyYear(int32_t key);
uint16_t KeyMonth(int32_t key);  // 1..12

// One month of a register.
struct TGraphMonth {
  int32_t Key = 0;
  double Level = 0;    // the balance (checkbook) or the balance owed (card) at the month's end
  double Second = 0;   // the available credit at the month's end (card with a limit)
  double In = 0;       // deposits (checkbook), payments and credits (card)
  double Out = 0;      // checks and withdrawals (checkbook), purchases and charges (card)
  bool Ahead = false;  // a month to come, from the schedules
};

// What the graph shows of one register or card: consecutive months, the last at the latest
// dated record, each carrying the level of the month before when it has no records.
struct TGraphData {
  std::string Name;        // the card's name; empty for a checkbook
  bool HasSecond = false;  // a card with a credit limit: the available credit is drawn too
  bool IsCard = false;
  std::vector<TGraphMonth> Months;  // empty: nothing to graph
};

// Months a graph keeps at most (the latest ones): more than any screen shows.
inline constexpr int32_t kGraphMonthsKept = 1200;

// Sums the changes of one register by month; the months between come from Finish.
class TMonthlyMoney {
 public:
  TMonthlyMoney() = default;
  // Neither copied nor moved: last_ points into its own map.
  TMonthlyMoney(const TMonthlyMoney&) = delete;
  TMonthlyMoney& operator=(const TMonthlyMoney&) = delete;

  // A change `delta` of the level in that month; a rise counts as in when `riseIsIn`.
  void Add(uint16_t year, uint16_t month, double delta, bool riseIsIn);
  // The consecutive months from the first to the last dated change (at most the last
  // kGraphMonthsKept, the earlier ones summed into the first level), levels carried.
  // `limit` is the credit limit of a card (0: none, no second level).
  std::vector<TGraphMonth> Finish(double limit) const;

 private:
  struct TSums {
    double Net = 0;
    double In = 0;
    double Out = 0;
  };
  std::map<int32_t, TSums> months_;
  TSums* last_ = nullptr;  // the sums of lastKey_ (map entries stay where they are)
  int32_t lastKey_ = 0;
};

// The checkbook's graph from its `count` 44-byte records as `read` gives them.
TGraphData CheckbookGraph(int32_t count, const TRecordBytesRead& read);

// The graphs of every card of the card file (its `cardCount` 48-byte records), from the
// `count` 43-byte transactions. Transactions of deleted cards, and of card numbers the card
// file does not hold, are left out. The owed balance rises with a purchase, whatever sign the
// card's limit gives its amounts.
std::vector<TGraphData> CardGraphs(int32_t count, const TRecordBytesRead& read, int32_t cardCount,
                                   const TRecordBytesRead& readCards);
