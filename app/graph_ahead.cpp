/*
 * Extends a register's graphs with months projected from the scheduled transactions.
 * AddScheduledMonths reads the schedules once, projects the registers from their balances and
 * pairs each projected register with its graph. AddMonthsAhead then sums that register's entries
 * by month, with CarryTo opening the months they fall in. Graphs are changed in place, and one
 * with no matching register stays as it was.
 */
#include "app/graph_ahead.h"

#include <algorithm>

#include "common/date.h"
#include "common/globals.h"
#include "data/recurrence.h"
#include "data/schedule_file.h"
#include "sys/folder_file.h"
#include "sys/path_names.h"

namespace {

// The months up to `key`, each carrying the level it starts with.
void CarryTo(std::vector<TGraphMonth>& ahead, int32_t first, int32_t key, double level,
             double second) {
  // Months without entries are added too: with first 101 and an entry in 103, months 101 to 103
  // all start at the level before that entry.
  while (ahead.empty() || ahead.back().Key < key) {
    TGraphMonth m;
    m.Key = ahead.empty() ? first : ahead.back().Key + 1;
    m.Ahead = true;
    m.Level = level;
    m.Second = second;
    ahead.push_back(m);
  }
}

}  // namespace

void AddMonthsAhead(TGraphData& graph, const TProjection& p, std::size_t reg, double limit) {
  if (reg >= p.Registers.size()) return;
  const TProjectedRegister& r = p.Registers[reg];
  const TDate today = Today();
  const int32_t now = MonthKey(today.Year, today.Month);
  const int32_t last = graph.Months.empty() ? now - 1 : std::max(graph.Months.back().Key, now - 1);
  // A limited card's projected value is its credit left: limit 1000 with 700 left gives 300 owed.
  const auto owed = [&](double value) { return r.IsCard && r.HasLimit ? limit - value : value; };
  double value = r.Start;
  std::vector<TGraphMonth> ahead;
  for (const TProjectedEntry& e : p.Entries) {
    if (e.Register != reg) continue;
    // An entry in a month the graph already holds counts in the first month ahead.
    const int32_t key = std::max(MonthKey(e.Date.Year, e.Date.Month), last + 1);
    // Stopping here, and taking back() as the entry's month, both need p.Entries in date order.
    if (key > last + kGraphMonthsAhead) break;
    CarryTo(ahead, last + 1, key, owed(value), r.IsCard && r.HasLimit ? value : 0);
    value = e.Balance;
    TGraphMonth& m = ahead.back();
    // A rise of the level is money in for a checkbook, money out (owed more) for a card.
    const double rise = owed(e.Balance) - m.Level;
    const bool in = r.IsCard ? rise < 0 : rise > 0;
    (in ? m.In : m.Out) += std::abs(e.Amount);
    m.Level = owed(value);
    if (r.IsCard && r.HasLimit) m.Second = value;
  }
  graph.Months.insert(graph.Months.end(), ahead.begin(), ahead.end());
}

void AddScheduledMonths(std::vector<TGraphData>& graphs, bool cardRegister,
                        const std::string& checkbook) {
  TScheduleFile file;
  const TScheduleList list = file.Open(DataDir, false);
  file.Close();
  if (list.Recs.empty() || graphs.empty()) return;
  // Schedules name the checkbooks of the data folder: a register opened from another
  // folder has none.
  const bool inDataFolder =
      checkbook.find('/') == std::string::npos || sys::DirName(checkbook) == DataDir;
  if (!cardRegister && !inDataFolder) return;
  const TRegisterBalances now = ReadBalances(list.Recs);
  // 31 * 7 = 217 days, enough to reach the end of the sixth month after the current one.
  const TProjection p = Project(list.Recs, now, Today(), 31 * (kGraphMonthsAhead + 1));
  for (std::size_t reg = 0; reg < p.Registers.size(); ++reg) {
    const TProjectedRegister& r = p.Registers[reg];
    if (!cardRegister && !r.IsCard && r.Label == sys::BaseName(checkbook)) {
      AddMonthsAhead(graphs[0], p, reg, 0);
    } else if (cardRegister && r.IsCard && static_cast<std::size_t>(r.CardNo) < graphs.size() &&
               graphs.size() == now.Cards.size()) {
      const double limit = now.Cards[static_cast<std::size_t>(r.CardNo)].CreditLimit.ToDouble();
      AddMonthsAhead(graphs[static_cast<std::size_t>(r.CardNo)], p, reg, limit);
    }
  }
}
