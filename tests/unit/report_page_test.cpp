// The shared report services that need no screen: the date range from the dialog's texts,
// the date test, the notice text and the page layout of the date-range reports.
#include "ui/report_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_records.h"
#include "sys/clock.h"

namespace {

// Runs tables of inputs through the date, notice and page functions and compares the results with
// values written out by hand. Six texts become a TDateRange, which InDateRange, TDateWindow and
// the notice text then take. The page tests print through TReportPage into a TLineList and compare
// its lines with pages put together from Heading, Rows, Empty and Concat; one test prints to a
// bound printer file instead. Two tests fix today's date first and clear it at the end, since the
// fixed date is shared state that would carry over into later tests.
struct RangeCase {
  const char* name;
  std::vector<std::string> texts;  // start month, day, year, end month, day, year
  std::vector<uint16_t> numbers;
  std::vector<std::string> shown;  // the texts the notice shows
};

// Needs six texts, in the order start month, day, year, end month, day, year; the indexes are not
// checked.
TDateRange FromTexts(const std::vector<std::string>& t) {
  return DateRangeFromTexts(t[0], t[1], t[2], t[3], t[4], t[5]);
}

TEST(DateRangeFromTexts, DefaultsAndYearRule) {
  const RangeCase cases[] = {
      {"empty",
       {"", "", "", "", "", ""},
       {0, 0, 1900, 13, 32, 9999},
       {"0", "0", "1900", "13", "32", "9999"}},
      {"typed",
       {"3", "15", "1992", "3", "15", "1992"},
       {3, 15, 1992, 3, 15, 1992},
       {"3", "15", "1992", "3", "15", "1992"}},
      {"two-digit years of the nearest century",
       {"1", "1", "92", "12", "31", "5"},
       {1, 1, 1992, 12, 31, 2005},
       {"1", "1", "1992", "12", "31", "2005"}},
      {"year 100 stays",
       {"1", "1", "100", "1", "1", "0"},
       {1, 1, 100, 1, 1, 2000},
       {"1", "1", "100", "1", "1", "2000"}},
      {"bad texts fall back",
       {"x", "1 ", "9a", "-", "?", "."},
       {0, 0, 1900, 13, 32, 9999},
       {"0", "0", "1900", "13", "32", "9999"}},
      {"leading blank and hex kept",
       {" 2", "$A", "1992", "2", "31", "1992"},
       {2, 10, 1992, 2, 31, 1992},
       {" 2", "$A", "1992", "2", "31", "1992"}},
      // A negative year is a large unsigned number, not one below 100.
      {"negative year",
       {"1", "1", "-1", "1", "1", "-5"},
       {1, 1, 65535, 1, 1, 65531},
       {"1", "1", "-1", "1", "1", "-5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDateRange r = FromTexts(c.texts);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<uint16_t>{r.StartMonth, r.StartDay, r.StartYear, r.EndMonth, r.EndDay,
                                     r.EndYear}),
              c.numbers);
    // Texts are compared apart from numbers because the two can differ: "$A" counts as 10 and "-1"
    // as 65535, yet both are shown as typed. A default or a completed year replaces the text, so
    // "92" is shown as "1992".
    EXPECT_EQ((std::vector<std::string>{r.StartMonthText, r.StartDayText, r.StartYearText,
                                        r.EndMonthText, r.EndDayText, r.EndYearText}),
              c.shown);
  }
}

// The dialog's texts as the user types them: empty fields are the beginning and the end,
// numbers are read with blanks around them, and a date the calendar lacks is refused with
// the field the cursor goes back to (its place among the six texts).
TEST(ReadDateRange, TakesEmptyFieldsAsTheEndsAndRefusesWhatIsNoDate) {
  // Pins the century of two-digit years: seen from 2026, "92" is 1992 (34 years back) rather than
  // 2092 (66 years ahead), and "26" is 2026.
  sys::SetFixedDate({2026, 6, 15});
  struct Case {
    std::vector<std::string> texts;
    std::vector<uint16_t> numbers;  // when accepted
    const char* refusal;            // nullptr: accepted
    // Index of the offending text, 0 to 2 for the start and 3 to 5 for the end. In 2/32/2026 the
    // day is at fault, so it is 1.
    std::size_t field;
  } cases[] = {
      {{"", "", "", "", "", ""}, {0, 0, 1900, 13, 32, 9999}, nullptr, 0},
      {{" 3", "15 ", "26", "12", "", ""}, {3, 15, 2026, 12, 32, 9999}, nullptr, 0},
      {{"", "", "1992", "", "", "92"}, {0, 0, 1992, 13, 32, 1992}, nullptr, 0},
      // February's end as a number: it takes in a record of 2/30 an old file may hold.
      {{"2", "1", "1992", "2", "31", "1992"}, {2, 1, 1992, 2, 31, 1992}, nullptr, 0},
      {{"2", "32", "2026", "", "", ""}, {}, "Start: 2/32/2026 is not a date", 1},
      {{"2", "0", "2026", "", "", ""}, {}, "Start: 2/0/2026 is not a date", 1},
      {{"13", "", "", "", "", ""}, {}, "Start: 13// is not a date", 0},
      {{"", "", "x", "", "", ""}, {}, "Start: //x is not a date", 2},
      {{"", "", "", "0", "", ""}, {}, "End: 0// is not a date", 3},
      {{"", "", "", "", "45", ""}, {}, "End: /45/ is not a date", 4},
      {{"", "", "", "", "", "100"}, {}, "End: //100 is not a date", 5},
      {{"", "", "", "1", "", "10000"}, {}, "End: 1//10000 is not a date", 5},
  };
  for (const auto& c : cases) {
    const auto& t = c.texts;
    TDateRange r;
    const TFieldCheck refused = ReadDateRange(t[0], t[1], t[2], t[3], t[4], t[5], r);
    if (c.refusal == nullptr) {
      // ASSERT rather than EXPECT in both branches: here a refusal makes the range meaningless,
      // and below refused-> may be followed only when there is a refusal.
      ASSERT_FALSE(refused) << refused->Text;
      EXPECT_EQ((std::vector<uint16_t>{r.StartMonth, r.StartDay, r.StartYear, r.EndMonth, r.EndDay,
                                       r.EndYear}),
                c.numbers);
    } else {
      ASSERT_TRUE(refused) << c.refusal;
      EXPECT_EQ(refused->Text, c.refusal);
      EXPECT_EQ(refused->Field, c.field) << c.refusal;
    }
  }
  sys::ClearFixedDate();
}

TEST(ReadDateText, CalendarDatesFrom1900WithTwoDigitYearsOfTheNearestCentury) {
  sys::SetFixedDate({2026, 6, 15});
  std::string m, d, y;
  // ReadDateText hands back three texts, not numbers, so the year is checked by passing them on as
  // the start of a range whose end is left empty.
  EXPECT_TRUE(ReadDateText("3/15/2026", m, d, y));
  EXPECT_EQ(DateRangeFromTexts(m, d, y, "", "", "").StartYear, 2026);
  EXPECT_TRUE(ReadDateText("12/19/18", m, d, y));
  EXPECT_EQ(DateRangeFromTexts(m, d, y, "", "", "").StartYear, 2018);
  // Stricter than the range fields: an empty year, as in "3/15/", is refused here and not taken as
  // an open end. "1/1/100" fails because a three-digit year is not completed to a century and so
  // lies before 1900.
  for (const char* bad : {"2/30/2026", "13/45/2026", "1/1/1899", "1/1/100", "3/15/", "3/15"})
    EXPECT_FALSE(ReadDateText(bad, m, d, y)) << bad;
  sys::ClearFixedDate();
}

TEST(InDateRange, BothEndsIncludedComparedAsNumbers) {
  struct Case {
    std::vector<std::string> range;
    // Year first, as InDateRange takes them, while the range texts begin with the month.
    uint16_t y, m, d;
    bool in;
  };
  const std::vector<std::string> oneDay{"3", "15", "1992", "3", "15", "1992"};
  // The end is 2/31, so 2/30 and 2/31 are inside while 2/32 and 3/1 are not. No calendar check
  // takes place.
  const std::vector<std::string> february{"2", "1", "1992", "2", "31", "1992"};
  // Becomes 0/0/1900 to 13/32/9999. Month and day matter only in the first and last year, which is
  // why 99/99/1950 is inside, while 12/31/1899 and 1/1/10000 are outside.
  const std::vector<std::string> everything{"", "", "", "", "", ""};
  const Case cases[] = {
      {oneDay, 1992, 3, 15, true},      {oneDay, 1992, 3, 14, false},
      {oneDay, 1992, 3, 16, false},     {oneDay, 1991, 3, 15, false},
      {oneDay, 1992, 2, 15, false},     {oneDay, 1993, 3, 15, false},
      {february, 1992, 2, 30, true},    {february, 1992, 2, 31, true},
      {february, 1992, 2, 32, false},   {february, 1992, 1, 31, false},
      {february, 1992, 3, 1, false},    {everything, 1900, 1, 1, true},
      {everything, 9999, 12, 31, true}, {everything, 1899, 12, 31, false},
      {everything, 10000, 1, 1, false}, {everything, 1950, 99, 99, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "/" << c.d << "/" << c.y << " in " << c.range[0]
                                    << "/" << c.range[1] << "/" << c.range[2] << ".." << c.range[3]
                                    << "/" << c.range[4] << "/" << c.range[5]);
    EXPECT_EQ(InDateRange(c.y, c.m, c.d, FromTexts(c.range)), c.in);
    // The reports' precomputed form of the same test.
    EXPECT_EQ(TDateWindow(FromTexts(c.range)).Holds(c.y, c.m, c.d), c.in);
  }
}

TEST(ForEachRecordBytes, EveryRecordOnceInOrderAcrossBlocks) {
  constexpr std::size_t kSize = 3;
  // Record i holds the bytes i, i + 1, i + 2 (mod 256).
  const auto read = [&](int32_t first, int32_t n) {
    // No request may exceed one block, whatever the number of records.
    EXPECT_LE(n, kReportBlock);
    std::vector<uint8_t> bytes(kSize * static_cast<std::size_t>(n));
    for (std::size_t b = 0; b < bytes.size(); ++b)
      bytes[b] = static_cast<uint8_t>(static_cast<std::size_t>(first) + b / kSize + b % kSize);
    return bytes;
  };
  // The counts sit around the block edges: nothing, one record, one short of a block, exactly a
  // block, and two full blocks with five left over.
  for (const int32_t count : {0, 1, kReportBlock - 1, kReportBlock, 2 * kReportBlock + 5}) {
    SCOPED_TRACE(count);
    int32_t reads = 0;
    int32_t seen = 0;
    ForEachRecordBytes(
        count, kSize,
        [&](int32_t first, int32_t n) {
          ++reads;
          return read(first, n);
        },
        [&](const uint8_t* rec) {
          // The bytes are worked out from the number of records seen so far, so a skipped,
          // repeated or misplaced record shows up. ASSERT_EQ leaves only this callback, before the
          // count goes up, so the total is then wrong too.
          for (std::size_t b = 0; b < kSize; ++b)
            ASSERT_EQ(rec[b], static_cast<uint8_t>(static_cast<std::size_t>(seen) + b));
          ++seen;
        });
    EXPECT_EQ(seen, count);
    // The division rounds up: two blocks and five records need three reads, and no records need
    // none.
    EXPECT_EQ(reads, (count + kReportBlock - 1) / kReportBlock);
  }
  // A file cut meanwhile reads short: what came is printed, and no more is asked for.
  int32_t reads = 0;
  int32_t seen = 0;
  ForEachRecordBytes(
      3 * kReportBlock, kSize,
      [&](int32_t first, int32_t) {
        ++reads;
        // Gives two records whatever was asked. Going on through all three blocks would end with
        // three reads and six records instead of one and two.
        return read(first, 2);
      },
      [&](const uint8_t*) { ++seen; });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(reads, 1);
}

TEST(PrintingNoticeText, ShowsTheRangeTextsInFixedWidths) {
  EXPECT_EQ(PrintingNoticeText(), "\x03Please Wait Printing...");
  EXPECT_EQ(PrintingNoticeText(FromTexts({"", "", "", "", "", ""})),
            "\x03Please Wait Printing...\rStart : 0 /0 /1900\rEnd   : 13/32/9999");
  // Month and day are padded on the right to two places and the year to four, so "3" prints as "3
  // " and "100" as "100 ". The year 92 appears completed.
  EXPECT_EQ(PrintingNoticeText(FromTexts({"3", "15", "92", "12", "1", "100"})),
            "\x03Please Wait Printing...\rStart : 3 /15/1992\rEnd   : 12/1 /100 ");
}

// --- Page layout ---------------------------------------------------------------------------

const std::string kTitle = "                         Some Report";
const std::string kHeader = "first header";
// Differs from kHeader so that the expected lines show which call supplied a heading: PrintHeading
// on the first page, CountLine on the following ones.
const std::string kRepeated = "repeated header";

// The six lines of a page heading, without the empty line above it. An eight-character name gets
// 40 - 4 = 36 blanks. The subtraction is unsigned, so the name must not exceed 81 characters.
std::vector<std::string> Heading(const std::string& name, const std::string& header) {
  return {BannerLine(),         kTitle, std::string(40 - name.size() / 2, ' ') + name,
          std::string(80, '='), header, std::string(80, '-')};
}

// A report of `rows` record lines named "row N".
std::vector<std::string> Report(int rows, const std::string& name = "HOME.CKB") {
  TLineList out;
  TReportPage page(out, kTitle, name);
  page.PrintHeading(kHeader);
  // The empty line and six heading lines are out, so LineNo is the number of the next line, not a
  // count of those printed.
  EXPECT_EQ(page.LineNo, 8);
  for (int i = 1; i <= rows; ++i) {
    // The caller prints the row itself; CountLine only counts it afterwards and starts a new page
    // when the current one is full.
    out.Line("row " + std::to_string(i));
    page.CountLine(kRepeated);
  }
  // Fills the last page with empty lines; without it the output would stop after the last row.
  page.FinishReport();
  return out.Lines;
}

// Both ends are included, so Rows(58, 60) gives three lines.
std::vector<std::string> Rows(int from, int to) {
  std::vector<std::string> r;
  for (int i = from; i <= to; ++i) r.push_back("row " + std::to_string(i));
  return r;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<std::string> Empty(int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n));
}

// A sink that only takes whole lines gets a line built in place through Line.
TEST(LineSink, LineBuiltInPlaceReachesLine) {
  TLineList list;
  for (const std::string_view text : {"first line", "", "a longer second line \xB0"}) {
    // Asks for more room than the text needs. The pointer passed to EndLine marks where the line
    // stops, so the eight spare characters must not appear in it.
    char* at = list.BeginLine(text.size() + 8);
    for (const char c : text) *at++ = c;
    list.EndLine(at);
  }
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"first line", "", "a longer second line \xB0"}));
}

TEST(ReportPage, BannerIsTheProgramName) {
  EXPECT_EQ(BannerLine(), "                         tallywick Personal Bookkeeping");
}

TEST(ReportPage, PagesOf57RowsFilledTo65Lines) {
  struct Case {
    int rows;
    std::vector<std::string> expected;
  };
  // A single page has 1 + 6 + rows + filler = 65 lines, so 10 rows leave 48. The page turns on the
  // 57th row, not before the 58th, so exactly 57 or 114 rows end with a page that has a heading
  // and no rows. The last of the three empty lines at a turn is the one above the next heading.
  const Case cases[] = {
      {0, Concat({{""}, Heading("HOME.CKB", kHeader), Empty(58)})},
      {10, Concat({{""}, Heading("HOME.CKB", kHeader), Rows(1, 10), Empty(48)})},
      {56, Concat({{""}, Heading("HOME.CKB", kHeader), Rows(1, 56), Empty(2)})},
      {57, Concat({{""},
                   Heading("HOME.CKB", kHeader),
                   Rows(1, 57),
                   Empty(3),
                   Heading("HOME.CKB", kRepeated),
                   Empty(58)})},
      {60, Concat({{""},
                   Heading("HOME.CKB", kHeader),
                   Rows(1, 57),
                   Empty(3),
                   Heading("HOME.CKB", kRepeated),
                   Rows(58, 60),
                   Empty(55)})},
      {114, Concat({{""},
                    Heading("HOME.CKB", kHeader),
                    Rows(1, 57),
                    Empty(3),
                    Heading("HOME.CKB", kRepeated),
                    Rows(58, 114),
                    Empty(3),
                    Heading("HOME.CKB", kRepeated),
                    Empty(58)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    EXPECT_EQ(Report(c.rows), c.expected);
  }
}

TEST(ReportPage, FileNameCentredOn80Columns) {
  struct Case {
    std::size_t length;
    std::size_t blanks;
  };
  // Blanks are 40 less half the length, rounded down: 79 gives 40 - 39 = 1. From 80 on there are
  // none, and a name of 120 is printed whole.
  for (const Case c :
       {Case{30, 25}, Case{79, 1}, Case{8, 36}, Case{1, 40}, Case{80, 0}, Case{120, 0}}) {
    SCOPED_TRACE(c.length);
    const std::string name(c.length, 'N');
    const auto lines = Report(0, name);
    // Index 3 is the name line, after the empty line, the banner and the title.
    EXPECT_EQ(lines[3], std::string(c.blanks, ' ') + name);
  }
}

// The path is UTF-8 on paper as on disk: centred by its characters, so a name with accents or
// characters the code page lacks stands where an ASCII name of as many characters stands.
TEST(ReportPage, PathCentredByCharactersAndPrintedAsUtf8) {
  const struct {
    const char* path;
    const char* printed;
    // "/home/ann/café/HOME.CKB" has 23 characters, so 40 - 11 = 29; counting its 24 bytes would
    // give 28.
    std::size_t blanks;  // 40 - characters / 2
  } cases[] = {
      {"/home/ann/cafe/HOME.CKB", "/home/ann/cafe/HOME.CKB", 29},
      {"/home/ann/caf\u00e9/HOME.CKB", "/home/ann/caf\u00e9/HOME.CKB", 29},
      {"/home/ann/\u65e5\u672c/HOME.CKB", "/home/ann/\u65e5\u672c/HOME.CKB", 30},
      {"/home/ann/caf\xE9/HOME.CKB", "/home/ann/caf?/HOME.CKB", 29},  // not UTF-8: one '?'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    // Binds the printer channel to a temporary file and must come before the page, which is given
    // no sink here and prints to that channel.
    report_test::PrinterFile file;
    TReportPage page(kTitle, c.path);
    page.PrintHeading(kHeader);
    page.FinishReport();
    const std::string paper = file.Contents();
    std::vector<std::string> lines;
    // Cuts at each CR LF; anything after the last one would be left out.
    for (std::size_t at = 0, end; (end = paper.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      lines.push_back(paper.substr(at, end - at));
    }
    // Stops here if there are fewer than four lines, as lines[3] would then be out of bounds.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], std::string(c.blanks, ' ') + c.printed);
  }
}

}  // namespace
