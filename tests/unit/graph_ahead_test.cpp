// The months ahead of a graph come from the schedules: summed by month after the graph's
// last one, levels carried, and drawn with a glyph of their own.
#include "app/graph_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "checkbook/check_entry_rules.h"
#include "sys/clock.h"
#include "tests/support/schedule_fixtures.h"
#include "ui/graph_text.h"

namespace {

// A check of 300 due monthly from 1 July 1992, the first month after the fixed date, so June
// itself gets no rent.
TScheduleRec Rent() {
  return tw_test::MonthlySchedule(skCheckbook, ctWriteCheck, "RENT", 300, {1992, 7, 1});
}

// Pins the clock to 15 June 1992 so that nothing reading it depends on the day of the run, and
// releases it after each test.
class GraphAhead : public ::testing::Test {
 protected:
  void SetUp() override { sys::SetFixedDate({1992, 6, 15}); }
  void TearDown() override { sys::ClearFixedDate(); }
};

TEST_F(GraphAhead, MonthsAfterTheLastOneComeFromTheSchedules) {
  TRegisterBalances now;
  now.Checkbooks = {{"HOME.CKB", 1000}};
  // The deposit starts as a copy of the rent, so its day of the month has to change along with its
  // first date.
  TScheduleRec pay = Rent();
  pay.TransType = ctDeposit;
  pay.Description = "PAY";
  pay.Amount = Real48::FromDouble(100);
  pay.MonthDay = 15;
  pay.First = {1992, 8, 15};
  // 120 days from 15 June end on 13 October: the rent of 1 October falls inside, the pay of the
  // 15th does not.
  const TProjection p = Project({Rent(), pay}, now, {1992, 6, 15}, 120);
  TGraphData graph;
  graph.Months = {{MonthKey(1992, 6), 1000, 0, 1000, 0}};
  AddMonthsAhead(graph, p, 0, 0);
  ASSERT_EQ(graph.Months.size(), 5u);
  // July is 1000 - 300 = 700, August 700 - 300 + 100 = 500, and October's rent takes the last 300.
  const std::vector<double> levels = {1000, 700, 500, 300, 0};  // to 10/13: no October pay
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_DOUBLE_EQ(graph.Months[i].Level, levels[i]) << i;
    EXPECT_EQ(graph.Months[i].Ahead, i > 0) << i;
  }
  EXPECT_DOUBLE_EQ(graph.Months[2].In, 100);
  EXPECT_DOUBLE_EQ(graph.Months[2].Out, 300);
  EXPECT_EQ(graph.Months[1].Key, MonthKey(1992, 7));
}

TEST_F(GraphAhead, AheadMonthsAreDrawnWithTheirOwnGlyph) {
  TGraphData graph;
  graph.Months = {{MonthKey(1992, 6), 1000, 0, 0, 0}, {MonthKey(1992, 7), 700, 0, 0, 0, true}};
  const std::vector<std::string> lines = GraphPictureLines(graph, 40, 16);
  std::size_t ahead = 0;
  std::size_t level = 0;
  for (const std::string& line : lines) {
    // The lines are in code page 437, one byte a cell, so counting bytes counts cells.
    ahead += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\xFE'));
    level += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\xDB'));
  }
  EXPECT_GT(ahead, 3u) << "the bar of July and its legend";
  // Passes on equal counts too; with no cells ahead the unsigned subtraction wraps and the check
  // fails.
  EXPECT_GT(level, ahead - 1) << "June's bar, the higher, keeps the full block";
  EXPECT_NE(lines[0].find("Ahead"), std::string::npos) << lines[0];
}

}  // namespace
