#pragma once
// The graph window's picture as rows of cells (CP437 characters with the part of the graph
// each belongs to), apart from any screen, and its printed form.
//
// Layout, for a picture of width x height cells:
//   row 0               the legend (for a card: its name first)
//   the level panel     the balance (checkbook) or the balance owed with the available credit
//                       stacked on it (card), one bar per month, with a zero line when a
//                       level is negative
//   the flow panel      a third of the rest, when that is at least 2 rows: money in as bars
//                       above its zero, money out below
//   last two rows       the months and, under each January and the first month, the year
// Columns 0..6 hold the scale labels, column 7 the axis; each month then takes 4 columns
// (a bar 3 wide and a gap). The picture shows the latest months that fit; a window too small
// for one month or two panel rows says so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/graph_rules.h"
#include "ui/report_page.h"

enum TGraphRole : uint8_t {
  grText = 0,  // legend, labels, messages, blanks
  grAxis,      // the scale's axis and the zero lines
  grLevel,     // balance or balance owed
  grSecond,    // available credit
  grIn,
  grOut,
};

struct TGraphCell {
  uint8_t Char = ' ';  // CP437
  uint8_t Role = grText;
  friend bool operator==(const TGraphCell&, const TGraphCell&) = default;
};
using TGraphRow = std::vector<TGraphCell>;

inline constexpr int kGraphScaleWidth = 8;  // labels and axis
inline constexpr int kGraphMonthWidth = 4;

// The glyphs of the bars (CP437): full block, medium shade, dark shade, light shade.
inline constexpr uint8_t kGlyphLevel = 0xDB;
inline constexpr uint8_t kGlyphSecond = 0xB1;
inline constexpr uint8_t kGlyphIn = 0xB2;
inline constexpr uint8_t kGlyphOut = 0xB0;
// The level of a month ahead, from the schedules: a small square.
inline constexpr uint8_t kGlyphAhead = 0xFE;

// `note` follows a card's name in the legend (which card of how many, the keys).
std::vector<TGraphRow> GraphPicture(const TGraphData& graph, int width, int height,
                                    std::string_view note = {});
// A row's characters (CP437).
std::string GraphRowText(const TGraphRow& row);
std::vector<std::string> GraphPictureLines(const TGraphData& graph, int width, int height,
                                           std::string_view note = {});

// At most 7 characters: whole units up to 99999, then K, M, G, T, P, E, then an exponent.
std::string ScaleLabel(double value);

// The printed picture: 80 columns, one page per graph (a card register prints every card;
// no graph at all prints the empty card list's page), under the reports' heading.
inline constexpr int kGraphPrintWidth = 80;
inline constexpr int kGraphPrintHeight = 50;
inline constexpr std::string_view kCheckbookGraphTitle =
    "                         Checkbook Balance Graph";
inline constexpr std::string_view kCardGraphTitle = "                         Credit Card Graph";
void WriteGraphReport(TLineSink& out, std::string_view title, const std::string& fileName,
                      const std::vector<TGraphData>& graphs);
