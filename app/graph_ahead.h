#pragma once
// The months ahead of a register's graph, from the schedules: the projection's entries
// (app/upcoming_rules.h) summed by month after the graph's last one, levels carried, each
// month marked Ahead so the picture draws it with a glyph of its own.
#include <string>
#include <vector>

#include "app/upcoming_rules.h"
#include "ui/graph_rules.h"

// Months ahead a graph shows at most.
inline constexpr int kGraphMonthsAhead = 6;

// Appends to `graph` the months ahead of projected register `reg` of `p` (a card's: its
// level the balance owed, and with `limit` the credit left as its second level).
void AddMonthsAhead(TGraphData& graph, const TProjection& p, std::size_t reg, double limit);

// The graphs of a register with their months ahead from the schedules of the data folder:
// the checkbook `checkbook` (a bare name), or every card of `graphs` (card N the Nth).
void AddScheduledMonths(std::vector<TGraphData>& graphs, bool cardRegister,
                        const std::string& checkbook);
