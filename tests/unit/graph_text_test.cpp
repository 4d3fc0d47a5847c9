// The graph window's arithmetic and picture: months from one pass over the records, drawn
// cell by cell, at any size, and printed.
#include "ui/graph_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_records.h"
#include "sys/cp437.h"

namespace {

using report_test::Card;
using report_test::Check;
using report_test::Trans;

// Jan 380, Feb none (carried), Mar 280, Apr -120. The March refund is entered before the
// January rent: the months come from the dates, not from the order of the file.
std::vector<TCheckRec> SmallRegister() {
  return {
      Check(1, 5, 1992, 0, 6, "Salary", 500, 500, false),
      Check(3, 15, 1992, 0, 6, "Refund", 100, 600, false),
      Check(1, 20, 1992, 101, 1, "Rent", -120, 480, false),
      Check(3, 2, 1992, 102, 1, "Car", -200, 280, false),
      Check(4, 1, 1992, 0, 1, "Tax", -400, -120, false),
  };
}

TGraphData Graph(const std::vector<TCheckRec>& recs) {
  return CheckbookGraph(static_cast<int32_t>(recs.size()), EncodedRecords(recs));
}

std::vector<std::string> Utf8Lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(sys::Cp437ToUtf8(l));
  return out;
}

std::vector<std::string> Picture(const TGraphData& graph, int width, int height,
                                 std::string_view note = {}) {
  return Utf8Lines(GraphPictureLines(graph, width, height, note));
}

// Each cell's role as a letter: blank/text ' ', axis '|', level 'L', second 'S', in 'I',
// out 'O'.
std::vector<std::string> Roles(const std::vector<TGraphRow>& rows) {
  std::vector<std::string> out;
  for (const TGraphRow& row : rows) {
    std::string s;
    for (const TGraphCell& c : row) s += " |LSIO"[c.Role];
    out.push_back(s);
  }
  return out;
}

TEST(GraphMonths, CheckbookBalanceInAndOutByMonth) {
  const TGraphData g = Graph(SmallRegister());
  EXPECT_FALSE(g.IsCard);
  EXPECT_FALSE(g.HasSecond);
  struct Want {
    uint16_t month;
    double level, in, out;
  };
  const Want want[] = {{1, 380, 500, 120}, {2, 380, 0, 0}, {3, 280, 100, 200}, {4, -120, 0, 400}};
  ASSERT_EQ(g.Months.size(), std::size(want));
  for (std::size_t i = 0; i < g.Months.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KeyYear(g.Months[i].Key), 1992);
    EXPECT_EQ(KeyMonth(g.Months[i].Key), want[i].month);
    EXPECT_DOUBLE_EQ(g.Months[i].Level, want[i].level);
    EXPECT_DOUBLE_EQ(g.Months[i].In, want[i].in);
    EXPECT_DOUBLE_EQ(g.Months[i].Out, want[i].out);
  }
}

TEST(GraphMonths, MonthsOutOfRangeCountAsTheNearestAndFarHistoryIsSummed) {
  // Month 0 counts as January, 13 as December; a record of the year 5 lies beyond the months
  // kept, so only its amount reaches the first kept month.
  const TGraphData g = Graph({
      Check(13, 1, 1991, 0, 6, "", 10, 0, false),
      Check(0, 1, 1992, 0, 6, "", 20, 0, false),
      Check(6, 1, 5, 0, 6, "", 1000, 0, false),
  });
  ASSERT_EQ(g.Months.size(), static_cast<std::size_t>(kGraphMonthsKept));
  EXPECT_EQ(g.Months.back().Key, MonthKey(1992, 1));
  EXPECT_EQ(g.Months[g.Months.size() - 2].Key, MonthKey(1991, 12));
  EXPECT_DOUBLE_EQ(g.Months.front().Level, 1000);
  EXPECT_DOUBLE_EQ(g.Months[g.Months.size() - 2].Level, 1010);
  EXPECT_DOUBLE_EQ(g.Months.back().Level, 1030);
}

TEST(GraphMonths, CardsOwedAvailableAndFlowsWhateverTheSignOfTheirAmounts) {
  const std::vector<TCardRec> cards = {Card("Gold", "Visa", 1000), Card("Store", "", 0)};
  const std::vector<TCardTransRec> trans = {
      Trans(1, 3, 1992, 0, 1, "TV", -200, 800),    // purchase on a card with a limit
      Trans(2, 3, 1992, 0, 2, "Pay", 50, 850),     // payment
      Trans(1, 9, 1992, 1, 1, "Shoes", 200, 200),  // purchase on a card without one
      Trans(3, 1, 1992, 1, 2, "Pay", -50, 150),
      Trans(5, 1, 1992, 7, 1, "No such card", -1, 0),
      Trans(5, 1, 1992, DeletedCard, 1, "Deleted", -5, 0),
  };
  const std::vector<TGraphData> g =
      CardGraphs(static_cast<int32_t>(trans.size()), EncodedRecords(trans),
                 static_cast<int32_t>(cards.size()), EncodedRecords(cards));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].Name, "Card 0: Gold, Visa");
  EXPECT_EQ(g[1].Name, "Card 1: Store");
  EXPECT_TRUE(g[0].IsCard && g[0].HasSecond);
  EXPECT_FALSE(g[1].HasSecond);
  ASSERT_EQ(g[0].Months.size(), 2u);  // the other cards' months do not count
  EXPECT_DOUBLE_EQ(g[0].Months[0].Level, 200);
  EXPECT_DOUBLE_EQ(g[0].Months[0].Second, 800);
  EXPECT_DOUBLE_EQ(g[0].Months[0].Out, 200);
  EXPECT_DOUBLE_EQ(g[0].Months[1].Level, 150);
  EXPECT_DOUBLE_EQ(g[0].Months[1].Second, 850);
  EXPECT_DOUBLE_EQ(g[0].Months[1].In, 50);
  ASSERT_EQ(g[1].Months.size(), 3u);  // January to March, February carried
  EXPECT_DOUBLE_EQ(g[1].Months[0].Level, 200);
  EXPECT_DOUBLE_EQ(g[1].Months[1].Level, 200);
  EXPECT_DOUBLE_EQ(g[1].Months[2].Level, 150);
  EXPECT_DOUBLE_EQ(g[1].Months[2].In, 50);
  EXPECT_DOUBLE_EQ(g[1].Months[2].Second, 0);
}

TEST(GraphPicture, SmallRegisterCellByCell) {
  const TGraphData g = Graph(SmallRegister());
  // Levels: 6 rows of 83.33 from 380 down to -120, each cell filled when the value at its
  // middle lies on the bar; flows: 3 rows of 300 from 500 down to -400.
  const std::vector<std::string> want = {
      "█ Balance  ▓ In  ░ Out      ", "    380│███ ███             ",
      "       │███ ███ ███         ", "       │███ ███ ███         ",
      "       │███ ███ ███         ", "      0│███─███─███─────────",
      "   -120│            ███     ", "    500│▓▓▓                 ",
      "      0│▓▓▓─────▓▓▓─────────", "   -400│            ░░░     ",
      "        Jan Feb Mar Apr     ", "        1992                ",
  };
  EXPECT_EQ(Picture(g, 28, 12), want);
  const std::vector<std::string> roles = {
      "L          I     O          ", "       |LLL LLL             ",
      "       |LLL LLL LLL         ", "       |LLL LLL LLL         ",
      "       |LLL LLL LLL         ", "       |LLL|LLL|LLL|||||||||",
      "       |            LLL     ", "       |III                 ",
      "       |III|||||III|||||||||", "       |            OOO     ",
      "                            ", "                            ",
  };
  EXPECT_EQ(Roles(GraphPicture(g, 28, 12)), roles);
}

TEST(GraphPicture, CardStacksAvailableCreditOnTheBalanceOwed) {
  TGraphData g;
  g.IsCard = true;
  g.HasSecond = true;
  g.Name = "Card 0: Gold";
  g.Months = {{MonthKey(1992, 11), 250, 750, 0, 250},
              {MonthKey(1992, 12), 750, 250, 0, 500},
              {MonthKey(1993, 1), -250, 1250, 1000, 0}};
  // Levels: 4 rows of 375 from 1250 down to -250, the zero line in the last; flows: 2 rows
  // of 750 from 1000 down to -500. November owes less than half a row.
  const std::vector<std::string> want = {
      "Card 0: Gold (1 of 2)  █ Owed  ▒ Available ", "   1250│        ▒▒▒                        ",
      "       │▒▒▒ ███ ▒▒▒                        ", "       │▒▒▒ ███ ▒▒▒                        ",
      "   -250│────────███────────────────────────", "   1000│        ▓▓▓                        ",
      "   -500│░░░─░░░────────────────────────────", "        Nov Dec Jan                        ",
      "        1992    1993                       ",
  };
  EXPECT_EQ(Picture(g, 43, 9, "(1 of 2)"), want);
}

TEST(GraphPicture, ManyMonthsShowTheLatestThatFit) {
  std::vector<TCheckRec> recs;
  for (uint16_t m = 0; m < 30; ++m) {
    recs.push_back(Check(static_cast<uint16_t>(m % 12 + 1), 1, static_cast<uint16_t>(1990 + m / 12),
                         0, 6, "", 10, 0, false));
  }
  // 30 months from January 1990; 28 columns show the last 5, June 1992 the last.
  const std::vector<std::string> lines = Picture(Graph(recs), 28, 12);
  EXPECT_EQ(lines[10], "        Feb Mar Apr May Jun ");
  EXPECT_EQ(lines[11], "        1992                ");
  EXPECT_EQ(lines[1].substr(0, 10), "    300│");  // the earlier months carried into the scale
  // A December first gives its year to the January after it.
  const std::vector<std::string> turn =
      Picture(Graph(std::vector<TCheckRec>(recs.begin(), recs.begin() + 15)), 28, 12);
  EXPECT_EQ(turn[10], "        Nov Dec Jan Feb Mar ");
  EXPECT_EQ(turn[11], "        1990    1991        ");
}

TEST(GraphPicture, EveryCellInsideAtAnySizeWithLabelsThatFit) {
  const TGraphData g = Graph(SmallRegister());
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{20, 6}, Size{200, 60}, Size{12, 5}, Size{11, 40}, Size{80, 4},
                       Size{1, 1}, Size{0, 0}, Size{18, 2}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const std::vector<TGraphRow> rows = GraphPicture(g, s.w, s.h);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(s.h));
    for (const TGraphRow& row : rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(s.w));
  }
  // The smallest screen: three months, no room for the flows.
  EXPECT_EQ(Picture(g, 20, 6), (std::vector<std::string>{
                                   "█ Balance           ",
                                   "    380│███         ",
                                   "       │███ ███     ",
                                   "   -120│────────███─",
                                   "        Feb Mar Apr ",
                                   "        1992        ",
                               }));
  // Too small for a month or two rows of bars: a note, cut to the width.
  EXPECT_EQ(Picture(g, 11, 40)[0], "Too small f");
  EXPECT_EQ(Picture(g, 80, 4)[0].substr(0, 21), "Too small for a graph");
  // The largest: every month, the flows a third of the panels, the labels in their rows.
  const std::vector<std::string> big = Picture(g, 200, 60);
  EXPECT_EQ(big[0].substr(0, 30), "█ Balance  ▓ In  ░ Out  ");
  EXPECT_EQ(big[1].substr(0, 10), "    380│");
  EXPECT_EQ(big[58], "        Jan Feb Mar Apr" + std::string(177, ' '));
  EXPECT_EQ(big[59], "        1992" + std::string(188, ' '));
  const std::vector<std::string> roles = Roles(GraphPicture(g, 200, 60));
  int flowRows = 0;
  for (const std::string& r : roles) flowRows += r.find_first_of("IO") != std::string::npos;
  EXPECT_GT(flowRows, 10);
}

TEST(GraphPicture, EmptyRegistersSayWhy) {
  struct Case {
    TGraphData graph;
    std::string message;
  };
  TGraphData card;
  card.IsCard = true;
  card.Name = "Card 3: Gold";
  TGraphData noCards;
  noCards.IsCard = true;
  const Case cases[] = {{Graph({}), "The register has no records to graph."},
                        {card, "This card has no transactions to graph."},
                        {noCards, "There are no cards to graph."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::vector<std::string> lines = Picture(c.graph, 60, 10);
    EXPECT_NE(lines[5].find(c.message), std::string::npos) << lines[5];
    EXPECT_EQ(lines[0].rfind(c.graph.Name, 0), 0u);
  }
}

TEST(GraphPicture, DamagedRecordsDrawInsideThePicture) {
  const std::vector<uint8_t> bytes = report_test::ScrambledRecords<TCheckRec>(300, 7);
  TRecordBytesRead read = [&bytes](int32_t first, int32_t n) {
    const auto at = bytes.begin() + first * static_cast<std::ptrdiff_t>(TCheckRec::kSize);
    return std::vector<uint8_t>(at, at + n * static_cast<std::ptrdiff_t>(TCheckRec::kSize));
  };
  const TGraphData g = CheckbookGraph(300, read);
  for (const std::string& line : GraphPictureLines(g, 80, 23)) {
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.find('\0'), std::string::npos);
  }
}

TEST(ScaleLabel, AtMostSevenCharacters) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},         {-0.4, "0"},        {380, "380"},      {-120.5, "-121"},
      {99999, "99999"}, {-99999, "-99999"}, {100000, "100K"},  {1234567, "1.2M"},
      {-5e12, "-5.0T"}, {999400, "999K"},   {1.7e38, "2e+38"}, {-1.7e38, "-2e+38"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ScaleLabel(value), text);
    EXPECT_LE(ScaleLabel(value).size(), 7u);
  }
}

TEST(GraphReport, OnePagePerGraphUnderTheReportHeading) {
  TLineList out;
  const std::vector<TCardRec> cards = {Card("Gold", "Visa", 1000), Card("Store", "", 0)};
  const std::vector<TCardTransRec> trans = {Trans(1, 3, 1992, 0, 1, "TV", -200, 800)};
  WriteGraphReport(out, kCardGraphTitle, "/data/CARDTRAN.CRD",
                   CardGraphs(1, EncodedRecords(trans), 2, EncodedRecords(cards)));
  ASSERT_EQ(out.Lines.size(), 2u * 65);  // a blank line and 64 more: the page
  for (std::size_t page = 0; page < 2; ++page) {
    const std::size_t at = page * 65;
    EXPECT_EQ(out.Lines[at + 1], BannerLine());
    EXPECT_EQ(out.Lines[at + 2], kCardGraphTitle);
    EXPECT_EQ(out.Lines[at + 4], std::string(80, '='));
    EXPECT_EQ(out.Lines[at + 6], std::string(80, '-'));
  }
  EXPECT_EQ(out.Lines[5].rfind("Card 0: Gold, Visa", 0), 0u);
  EXPECT_EQ(out.Lines[65 + 5], "Card 1: Store");
  for (const std::string& line : out.Lines) {
    EXPECT_LE(line.size(), 80u);
    EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  }
}

}  // namespace
