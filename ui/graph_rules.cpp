/*
 * Turns the records of a checkbook or of the cards into runs of consecutive months. CheckbookGraph
 * and CardGraphs decode date and amount from a record's bytes and pass the change to a
 * TMonthlyMoney, which sums by month in an ordered map; Finish then walks that map once, fills the
 * gaps and carries the level. Add may be called in any date order, but Finish has to come after
 * the last Add. For cards the card file is read first, since its limits decide the sign of the
 * transactions.
 */
#include "ui/graph_rules.h"

#include <algorithm>
#include <string_view>

#include "common/convert.h"
#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/record_layout.h"
#include "sys/little_endian.h"

namespace {

// The text of a short string of capacity 20 at `p`; a length byte above it reads as 20.
std::string_view Text20(const uint8_t* p) {
  return {reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], 20)};
}

std::string CardName(int32_t cardNo, const uint8_t* card) {
  std::string name = "Card " + std::to_string(cardNo);
  const std::string_view description = Text20(card);
  const std::string_view bank = Text20(card + data::card_layout::kBankName);
  if (!description.empty()) name += ": " + std::string(description);
  // The separator depends on what stands before it: "Card 2: Travel, First Bank" with both texts,
  // "Card 2: First Bank" without a description.
  if (!bank.empty()) name += (description.empty() ? ": " : ", ") + std::string(bank);
  return name;
}

}  // namespace

// March 2024 gives 2024 * 12 + 2 = 24290; 24290 / 12 is 2024 again and 24290 % 12 + 1 is 3.
int32_t MonthKey(uint16_t year, uint16_t month) {
  const int m = std::clamp<int>(month, 1, 12);
  return int32_t{year} * 12 + m - 1;
}

uint16_t KeyYear(int32_t key) {
  return static_cast<uint16_t>(key / 12);
}

uint16_t KeyMonth(int32_t key) {
  return static_cast<uint16_t>(key % 12 + 1);
}

void TMonthlyMoney::Add(uint16_t year, uint16_t month, double delta, bool riseIsIn) {
  // Registers are mostly in date order: the month of the record before is the usual one.
  const int32_t key = MonthKey(year, month);
  if (last_ == nullptr || key != lastKey_) {
    last_ = &months_[key];
    lastKey_ = key;
  }
  TSums& sums = *last_;
  sums.Net += delta;
  // Both sums grow by the size of the change: a delta of -50 adds 50 to Out for a checkbook and to
  // In for a card. A zero delta changes no sum, yet its month is in the map and so counts for the
  // range of the graph.
  if (delta > 0) {
    (riseIsIn ? sums.In : sums.Out) += delta;
  } else if (delta < 0) {
    (riseIsIn ? sums.Out : sums.In) -= delta;
  }
}

std::vector<TGraphMonth> TMonthlyMoney::Finish(double limit) const {
  std::vector<TGraphMonth> result;
  if (months_.empty()) return result;
  const int32_t last = months_.rbegin()->first;
  // With last = 24290 the earliest month kept is 24290 - 1200 + 1 = 23091: 1200 months, both ends
  // included.
  const int32_t first = std::max(months_.begin()->first, last - kGraphMonthsKept + 1);
  double level = 0;
  auto it = months_.begin();
  // Months before the first one kept still make its opening level.
  for (; it != months_.end() && it->first < first; ++it) level += it->second.Net;
  result.reserve(static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1);
  for (int32_t key = first; key <= last; ++key) {
    TGraphMonth month;
    month.Key = key;
    if (it != months_.end() && it->first == key) {
      level += it->second.Net;
      month.In = it->second.In;
      month.Out = it->second.Out;
      ++it;
    }
    month.Level = level;
    if (limit != 0) month.Second = limit - level;
    result.push_back(month);
  }
  return result;
}

TGraphData CheckbookGraph(int32_t count, const TRecordBytesRead& read) {
  TMonthlyMoney money;
  ForEachRecordBytes(count, TCheckRec::kSize, read, [&](const uint8_t* rec) {
    namespace L = data::check_layout;
    const double amount = Real48::Decode(rec + L::kAmount).ToDouble();
    money.Add(sys::Get<uint16_t>(rec + L::kYear), sys::Get<uint16_t>(rec + L::kMonth), amount,
              true);
  });
  TGraphData graph;
  graph.Months = money.Finish(0);
  return graph;
}

std::vector<TGraphData> CardGraphs(int32_t count, const TRecordBytesRead& read, int32_t cardCount,
                                   const TRecordBytesRead& readCards) {
  std::vector<TGraphData> graphs;
  std::vector<double> limits;
  ForEachRecordBytes(cardCount, TCardRec::kSize, readCards, [&](const uint8_t* card) {
    TGraphData graph;
    graph.IsCard = true;
    graph.Name = CardName(static_cast<int32_t>(graphs.size()), card);
    const double limit = Real48::Decode(card + data::card_layout::kLimit).ToDouble();
    graph.HasSecond = limit != 0;
    graphs.push_back(std::move(graph));
    limits.push_back(limit);
  });
  // Built at its final size, because the elements can be neither copied nor moved.
  std::vector<TMonthlyMoney> money(graphs.size());
  ForEachRecordBytes(count, TCardTransRec::kSize, read, [&](const uint8_t* rec) {
    namespace L = data::card_trans_layout;
    const int16_t cardNo = sys::Get<int16_t>(rec + L::kCardNo);
    // The card number is the card's position in the card file and indexes both money and limits,
    // so it is tested before either is used.
    if (cardNo == DeletedCard || cardNo < 0 || static_cast<std::size_t>(cardNo) >= money.size())
      return;
    const double amount = Real48::Decode(rec + L::kAmount).ToDouble();
    // With a limit a purchase is stored negative (less credit available), without one
    // positive (more owed).
    const auto card = static_cast<std::size_t>(cardNo);
    // With a limit of 1000 a purchase stored as -50 becomes 50 owed and counts in Out; Finish then
    // gives 1000 - 50 = 950 available.
    const double owed = limits[card] != 0 ? -amount : amount;
    money[card].Add(sys::Get<uint16_t>(rec + L::kYear), sys::Get<uint16_t>(rec + L::kMonth), owed,
                    false);
  });
  for (std::size_t i = 0; i < graphs.size(); ++i) graphs[i].Months = money[i].Finish(limits[i]);
  return graphs;
}
