/*
 * Draws a TGraphData into a grid of character cells and prints such grids as report pages.
 * GraphPicture divides the height among legend, panels and month rows, picks the latest months
 * that fit and lets the drawing functions write to one TCanvas, whose rows it hands back. Each
 * panel is scaled to the months shown, not to the whole graph. Within a panel the bars come first
 * and the scale last, because the zero line fills only cells that are still blank.
 * WriteGraphReport takes the same picture at a fixed size as plain lines.
 */
#include "ui/graph_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/convert.h"

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr uint8_t kAxisChar = 0xB3;  // │
constexpr uint8_t kZeroChar = 0xC4;  // ─
constexpr int kBarWidth = 3;
constexpr int kLabelWidth = kGraphScaleWidth - 1;

constexpr std::string_view kTooSmall = "Too small for a graph";
constexpr std::string_view kEmptyRegister = "The register has no records to graph.";
constexpr std::string_view kNoCards = "There are no cards to graph.";
constexpr std::string_view kEmptyCard = "This card has no transactions to graph.";

class TCanvas {
 public:
  TCanvas(int width, int height)
      : width_(width),
        rows_(static_cast<std::size_t>(std::max(height, 0)),
              TGraphRow(static_cast<std::size_t>(std::max(width, 0)))) {}

  int Width() const { return width_; }
  int Height() const { return static_cast<int>(rows_.size()); }
  bool Blank(int x, int y) const { return Cell(x, y).Char == ' '; }
  // Cells outside the picture are dropped, so callers may draw past an edge. Blank has no such
  // test: its caller must stay inside.
  void Put(int x, int y, uint8_t c, uint8_t role) {
    if (x >= 0 && x < width_ && y >= 0 && y < Height()) Cell(x, y) = {c, role};
  }
  // Clipped to the picture; returns the column after it.
  int Text(int x, int y, std::string_view text, uint8_t role = grText) {
    for (const char c : text) Put(x++, y, static_cast<uint8_t>(c), role);
    return x;
  }
  // Moves the rows out, so this has to be the last use of the canvas.
  std::vector<TGraphRow> Take() { return std::move(rows_); }

 private:
  TGraphCell& Cell(int x, int y) {
    return rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
  const TGraphCell& Cell(int x, int y) const {
    return rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }

  int width_;
  std::vector<TGraphRow> rows_;
};

// Rows [Top, Top + Rows) of the picture, the value Hi at their top edge and Lo at their
// bottom edge. A cell belongs to a bar when the value at its middle lies on the bar.
struct TPanel {
  int Top;
  int Rows;
  double Hi;
  double Lo;
  double Step() const { return (Hi - Lo) / Rows; }
  // With Hi 100, Lo 0 and 10 rows a step is 10 and the middles are 95, 85 down to 5. A bar from 0
  // to 42 fills the four rows with middles 35, 25, 15 and 5; one from 0 to 4 fills none.
  double Middle(int r) const { return Hi - (r + 0.5) * Step(); }
};

// Ends of the scale: zero always in it, never an empty range.
TPanel MakePanel(int top, int rows, double hi, double lo) {
  hi = std::max(hi, 0.0);
  lo = std::min(lo, 0.0);
  // Reached when both ends are 0. The range 0 to 1 keeps Step above zero, which DrawScale may
  // divide by.
  if (!(hi > lo)) hi = lo + 1;
  return {top, rows, hi, lo};
}

void FillBar(TCanvas& canvas, const TPanel& panel, int x, double from, double to, uint8_t glyph,
             uint8_t role) {
  // A bar without height must not draw: with Hi 10, Lo -10 and 5 rows the third middle is exactly
  // 0, and a bar from 0 to 0 would fill that row.
  if (from == to) return;
  const double low = std::min(from, to);
  const double high = std::max(from, to);
  for (int r = 0; r < panel.Rows; ++r) {
    const double middle = panel.Middle(r);
    if (middle < low || middle > high) continue;
    for (int dx = 0; dx < kBarWidth; ++dx) canvas.Put(x + dx, panel.Top + r, glyph, role);
  }
}

void PutLabel(TCanvas& canvas, int y, double value) {
  const std::string label = ScaleLabel(value);
  // Right-aligned against the axis in column 7; a label of 7 characters starts in column 0.
  canvas.Text(kLabelWidth - static_cast<int>(label.size()), y, label);
}

// The axis, the labels of both ends, and across the panel's blank cells the zero line when
// the panel reaches below zero. Drawn after the bars.
void DrawScale(TCanvas& canvas, const TPanel& panel, double topLabel, double bottomLabel) {
  for (int r = 0; r < panel.Rows; ++r) canvas.Put(kLabelWidth, panel.Top + r, kAxisChar, grAxis);
  PutLabel(canvas, panel.Top, topLabel);
  PutLabel(canvas, panel.Top + panel.Rows - 1, bottomLabel);
  if (!(panel.Lo < 0 && panel.Hi > 0)) return;
  // With Hi 100, Lo -50 and 15 rows a step is 10, so zero falls in row 100 / 10 = 10, the first
  // one below it. When Lo is only just below zero the quotient can round to Rows, hence the clamp.
  const int zero = std::clamp(static_cast<int>(panel.Hi / panel.Step()), 0, panel.Rows - 1);
  const int y = panel.Top + zero;
  for (int x = kGraphScaleWidth; x < canvas.Width(); ++x) {
    if (canvas.Blank(x, y)) canvas.Put(x, y, kZeroChar, grAxis);
  }
  // In the first or last row the 0 would overwrite the label of that end.
  if (zero != 0 && zero != panel.Rows - 1) PutLabel(canvas, y, 0);
}

void PutLegend(TCanvas& canvas, const TGraphData& graph, std::string_view note, bool flows) {
  int x = 0;
  if (graph.IsCard) {
    x = canvas.Text(x, 0, graph.Name);
    if (!note.empty()) x = canvas.Text(x + 1, 0, note);
    x += 2;
  }
  // An empty graph gets no key to the glyphs, only the card's name and the note written above.
  if (graph.Months.empty()) return;
  auto item = [&](uint8_t glyph, uint8_t role, std::string_view name) {
    canvas.Put(x, 0, glyph, role);
    x = canvas.Text(x + 2, 0, name) + 2;
  };
  item(kGlyphLevel, grLevel, graph.IsCard ? "Owed" : "Balance");
  if (graph.HasSecond) item(kGlyphSecond, grSecond, "Available");
  // The last month alone decides: months ahead are expected at the end of the run.
  if (!graph.Months.empty() && graph.Months.back().Ahead) item(kGlyphAhead, grLevel, "Ahead");
  if (flows) {
    item(kGlyphIn, grIn, "In");
    item(kGlyphOut, grOut, "Out");
  }
}

void CentreText(TCanvas& canvas, int y, std::string_view text) {
  const int x = std::max((canvas.Width() - static_cast<int>(text.size())) / 2, 0);
  canvas.Text(x, y, text);
}

// The stacked top of a card's bar: the owed part, then the available credit.
double StackTop(const TGraphMonth& m) {
  // Owed 300 with 700 available stacks to 1000. Over the limit, 1200 owed and -200 available, it
  // is 1200, so the available part has no height. With -50 owed the available credit starts at
  // zero and the level's bar hangs below it.
  return std::max(m.Level, 0.0) + std::max(m.Second, 0.0);
}

void DrawLevels(TCanvas& canvas, const TGraphData& graph, std::size_t first, int top, int rows) {
  double hi = 0;
  double lo = 0;
  for (std::size_t i = first; i < graph.Months.size(); ++i) {
    const TGraphMonth& m = graph.Months[i];
    hi = std::max({hi, m.Level, graph.HasSecond ? StackTop(m) : 0.0});
    lo = std::min(lo, m.Level);
  }
  const TPanel panel = MakePanel(top, rows, hi, lo);
  int x = kGraphScaleWidth;
  for (std::size_t i = first; i < graph.Months.size(); ++i, x += kGraphMonthWidth) {
    const TGraphMonth& m = graph.Months[i];
    if (graph.HasSecond) {
      FillBar(canvas, panel, x, std::max(m.Level, 0.0), StackTop(m), kGlyphSecond, grSecond);
    }
    // Drawn after the available credit: a row whose middle lies exactly where the two meet belongs
    // to both bars and ends up showing the level.
    FillBar(canvas, panel, x, 0, m.Level, m.Ahead ? kGlyphAhead : kGlyphLevel, grLevel);
  }
  DrawScale(canvas, panel, panel.Hi, panel.Lo);
}

void DrawFlows(TCanvas& canvas, const TGraphData& graph, std::size_t first, int top, int rows) {
  double in = 0;
  double out = 0;
  for (std::size_t i = first; i < graph.Months.size(); ++i) {
    in = std::max(in, graph.Months[i].In);
    out = std::max(out, graph.Months[i].Out);
  }
  const TPanel panel = MakePanel(top, rows, in, -out);
  int x = kGraphScaleWidth;
  for (std::size_t i = first; i < graph.Months.size(); ++i, x += kGraphMonthWidth) {
    FillBar(canvas, panel, x, 0, graph.Months[i].In, kGlyphIn, grIn);
    FillBar(canvas, panel, x, 0, -graph.Months[i].Out, kGlyphOut, grOut);
  }
  // The labels are the true extremes, not the panel's ends: without any flow MakePanel stretches
  // the range to 0 to 1, but the scale should read 0 at both ends.
  DrawScale(canvas, panel, in, -out);
}

// Month names under the bars; the year under each January and the first month, where it
// does not run into the next one.
void DrawMonths(TCanvas& canvas, const TGraphData& graph, std::size_t first) {
  const int monthRow = canvas.Height() - 2;
  const int yearRow = canvas.Height() - 1;
  int yearEnd = 0;  // the column after the last year written
  int x = kGraphScaleWidth;
  for (std::size_t i = first; i < graph.Months.size(); ++i, x += kGraphMonthWidth) {
    const int32_t key = graph.Months[i].Key;
    canvas.Text(x, monthRow, kMonthNames[static_cast<std::size_t>(KeyMonth(key) - 1)]);
    const bool january = KeyMonth(key) == 1;
    if (!january && i != first) continue;
    // The first month's year gives way to a January right after it.
    if (!january && i + 1 < graph.Months.size() && KeyMonth(graph.Months[i + 1].Key) == 1) {
      continue;
    }
    const std::string year = std::to_string(KeyYear(key));
    if (x < yearEnd + 1 && yearEnd != 0) continue;
    // Text would cut the year off at the right edge; a year that does not fit whole is left out.
    if (x + static_cast<int>(year.size()) > canvas.Width()) continue;
    yearEnd = canvas.Text(x, yearRow, year);
  }
}

}  // namespace

std::string ScaleLabel(double value) {
  // The limit lies half a unit below 100000, so that rounding cannot give a sixth digit: 99999.4
  // becomes "99999", 99999.5 goes on to "100K".
  if (std::fabs(value) < 99999.5) return std::to_string(std::llround(value));
  static constexpr std::string_view kSuffixes = "KMGTPE";
  double scaled = value;
  for (const char suffix : kSuffixes) {
    scaled /= 1000;
    char text[16];
    // 1234567 is 1234.567 in K, too large for either form, then 1.234567 in M: "1.2M". The bounds
    // sit where rounding would add a digit: 9960000 prints as "10M" rather than "10.0M", and
    // 999500 as "1.0M" rather than "1000K".
    if (std::fabs(scaled) < 9.95) {
      std::snprintf(text, sizeof text, "%.1f%c", scaled, suffix);
      return text;
    }
    if (std::fabs(scaled) < 999.5) {
      std::snprintf(text, sizeof text, "%.0f%c", scaled, suffix);
      return text;
    }
  }
  // From 999.5E on, and for values that are not numbers, since those fail every comparison above.
  // The longest result, such as "-2e+308", still has 7 characters.
  char text[16];
  std::snprintf(text, sizeof text, "%.0e", value);
  return text;
}

std::vector<TGraphRow> GraphPicture(const TGraphData& graph, int width, int height,
                                    std::string_view note) {
  TCanvas canvas(width, height);
  const int months = (width - kGraphScaleWidth) / kGraphMonthWidth;
  const int panelRows = height - 3;  // legend, month and year rows
  if (months < 1 || panelRows < 2) {
    canvas.Text(0, 0, kTooSmall);
    return canvas.Take();
  }
  // At the printed height of 50 there are 47 panel rows, 15 for the flows and 32 for the levels.
  // Below 6 panel rows the levels take them all.
  const int flowRows = panelRows / 3 >= 2 ? panelRows / 3 : 0;
  PutLegend(canvas, graph, note, flowRows > 0);
  if (graph.Months.empty()) {
    const std::string_view message =
        !graph.IsCard ? kEmptyRegister : (graph.Name.empty() ? kNoCards : kEmptyCard);
    CentreText(canvas, std::max(height / 2, 1), message);
    return canvas.Take();
  }
  const std::size_t count = graph.Months.size();
  // Of 30 months in a picture 80 wide, (80 - 8) / 4 = 18 fit, so drawing starts at index 12. With
  // fewer months than fit it starts at 0.
  const std::size_t first = count - std::min(count, static_cast<std::size_t>(months));
  DrawLevels(canvas, graph, first, 1, panelRows - flowRows);
  if (flowRows > 0) DrawFlows(canvas, graph, first, 1 + panelRows - flowRows, flowRows);
  DrawMonths(canvas, graph, first);
  return canvas.Take();
}

std::string GraphRowText(const TGraphRow& row) {
  std::string text;
  text.reserve(row.size());
  for (const TGraphCell& cell : row) text += static_cast<char>(cell.Char);
  return text;
}

std::vector<std::string> GraphPictureLines(const TGraphData& graph, int width, int height,
                                           std::string_view note) {
  std::vector<std::string> lines;
  for (const TGraphRow& row : GraphPicture(graph, width, height, note)) {
    lines.push_back(GraphRowText(row));
  }
  return lines;
}

void WriteGraphReport(TLineSink& out, std::string_view title, const std::string& fileName,
                      const std::vector<TGraphData>& graphs) {
  auto page = [&](const TGraphData& graph) {
    std::vector<std::string> lines = GraphPictureLines(graph, kGraphPrintWidth, kGraphPrintHeight);
    // In a line of blanks nothing is found, npos + 1 wraps to 0 and the whole line is erased.
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    TReportPage report(out, std::string(title), fileName);
    report.PrintHeading(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
      out.Line(lines[i]);
      report.CountLine(lines.front());
    }
    report.FinishReport();
  };
  if (graphs.empty()) {
    TGraphData none;
    none.IsCard = true;
    page(none);
    return;
  }
  for (const TGraphData& graph : graphs) page(graph);
}
