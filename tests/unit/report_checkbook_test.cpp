// The checkbook account report: its record lines and whole reports, printed through the
// printer channel and compared byte for byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "checkbook/checkbook_report_text.h"
#include "common/convert.h"
#include "report_records.h"

namespace {

using report_test::Check;

// Takes the start as month, day, year and then the end in the same order. The tests below rely on
// six empty texts picking all their records and on a year typed "92" meaning 1992.
TDateRange Range(const char* sm, const char* sd, const char* sy, const char* em, const char* ed,
                 const char* ey) {
  return DateRangeFromTexts(sm, sd, sy, em, ed, ey);
}

// Whole lines are compared, so a shift of one column fails the case. A check number of 0 leaves
// its four columns blank.
TEST(CheckbookReportLine, ColumnsOfEveryKind) {
  struct Case {
    TCheckRec rec;
    std::string line;
  };
  // An amount of -0.004 rounds to zero cents but keeps its sign, hence the "-0.00" in the service
  // charge case. "First National Bank!" is exactly 20 characters and fills its column without
  // padding.
  const Case cases[] = {
      {Check(1, 2, 1992, 101, 1, "Rent", -350, 150, true),
       " 1/ 2/1992| 101|  WITHDRAWAL |                 Rent| $   -350.00| $    150.00| *"},
      {Check(12, 25, 1992, 0, 6, "Salary", 1200.5, 1350.5, false),
       "12/25/1992|    |     DEPOSIT |               Salary| $   1200.50| $   1350.50|"},
      {Check(3, 1, 1992, 7, 0, "", 0, 0, false),
       " 3/ 1/1992|   7|  VOID CHECK |                     | $      0.00| $      0.00|"},
      {Check(3, 1, 1992, 0, 2, "First National Bank!", -1, -1, false),
       " 3/ 1/1992|    | CARD PAYMNT | First National Bank!| $     -1.00| $     -1.00|"},
      {Check(3, 1, 1992, 0, 3, "ATM", -1, -1, false),
       " 3/ 1/1992|    | ATM WDRAWAL |                  ATM| $     -1.00| $     -1.00|"},
      {Check(3, 1, 1992, 0, 4, "Fee", -0.004, -0.004, false),
       " 3/ 1/1992|    | SRVCE CHRGE |                  Fee| $     -0.00| $     -0.00|"},
      {Check(3, 1, 1992, 0, 5, "Other", -1, -1, false),
       " 3/ 1/1992|    |       OTHER |                Other| $     -1.00| $     -1.00|"},
      // Numbers wider than their fields push the rest of the line to the right.
      {Check(3, 1, 1992, -12345, 6, "Lottery", 12345678.9, 123456789.25, true),
       " 3/ 1/1992|-12345|     DEPOSIT |              Lottery| $12345678.90| $123456789.25| *"},
      // A damaged type code prints as "?".
      {Check(3, 1, 1992, 0, 99, "Bad", 0, 0, false),
       " 3/ 1/1992|    |           ? |                  Bad| $      0.00| $      0.00|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CheckbookReportLine(c.rec), c.line);
  }
}

TEST(CheckbookReportLine, PaidLineIs80AndUnpaid78Columns) {
  // The columns add up as date 10, bar 1, number 4, "| " 2, type 11, " | " 3, description 20, and
  // twice "| $" with a 10-wide amount, which is 77. A paid line then ends in "| *" for 80, an
  // unpaid one in "|" for 78.
  EXPECT_EQ(CheckbookReportLine(Check(1, 1, 1992, 1, 1, "x", 1, 1, true)).size(), 80u);
  EXPECT_EQ(CheckbookReportLine(Check(1, 1, 1992, 1, 1, "x", 1, 1, false)).size(), 78u);
  // Any non-zero byte reads as paid.
  TCheckRec rec = Check(1, 1, 1992, 1, 1, "x", 1, 1, false);
  // 0x80 has its lowest bit clear, so a test for 1 or for that bit alone would miss it. Looking at
  // the last character is enough because an unpaid line ends in a bar.
  rec.Paid = 0x80;
  EXPECT_EQ(CheckbookReportLine(rec).back(), '*');
}

// The extremes of every field: each column is what the general text functions give for it.
TEST(CheckbookReportLine, ExtremeFieldsMatchTheGeneralTexts) {
  // The two patterns differ only in the top bit of the last byte, the sign of a Real48; with all
  // other bits set they are the largest magnitudes of either sign.
  const uint8_t maxBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const uint8_t minBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<TCheckRec> recs = {
      Check(65535, 65535, 65535, -32768, 65535, "Twenty chars \x82\xC4\xB0 xx", -0.004, 0.005,
            true),
      Check(0, 0, 0, 32767, 7, "", 9999999.99, -99999999.99, false),
      Check(10, 100, 10000, 9999, 0, "a", 1e15, -1e15, true),
      Check(9, 99, 999, -1, 3, "1234567890123456789", 0.125, -0.125, false),
  };
  // These replace the amount and balance given to Check for this record, so the printed extremes
  // come straight from the bytes and not through a double.
  recs[1].Amount = Real48::Decode(maxBytes);
  recs[1].Balance = Real48::Decode(minBytes);
  for (const TCheckRec& r : recs) {
    // The widths are minimums: a month of 65535 takes five columns and a check number of -32768
    // takes six, moving everything after them to the right.
    std::string expected = IntStr(r.Month, 2) + "/" + IntStr(r.Day, 2) + "/" + IntStr(r.Year, 4);
    expected += r.CheckNum != 0 ? "|" + IntStr(r.CheckNum, 4) + "| " : "|    | ";
    expected += RightAlign(CheckTypeReportName(r.TransType), 11) + " | ";
    expected += RightAlign(r.Description.View(), 20) + "| $" + AmountStr(r.Amount, 10);
    expected += "| $" + AmountStr(r.Balance, 10) + (r.Paid != 0 ? "| *" : "|");
    EXPECT_EQ(CheckbookReportLine(r), expected);
  }
}

// Every date of a small grid around the range's ends is picked exactly when InDateRange
// says so, each field deciding only when the ones before it are equal.
TEST(CheckbookReport, PicksTheDatesInDateRangePicks) {
  // In the first range the end has a smaller day than the start, so comparing days on their own
  // would fail: 4/1/1992 is inside although 1 is below 15.
  const TDateRange ranges[] = {Range("3", "15", "1992", "5", "10", "1993"),
                               Range("3", "15", "1992", "3", "15", "1992"),
                               Range("5", "1", "1993", "1", "1", "1992"),  // empty
                               Range("", "", "", "", "", "")};
  std::vector<TCheckRec> recs;
  // The grid has 7 years, 6 months and 8 days, 336 records. It includes dates no calendar has,
  // such as month 13 or day 0, since the fields are compared as plain numbers. Only the date
  // differs between records, so a line identifies its date.
  for (const uint16_t y : std::initializer_list<uint16_t>{0, 1991, 1992, 1993, 1994, 9999, 65535}) {
    for (const uint16_t m : std::initializer_list<uint16_t>{0, 3, 4, 5, 13, 65535}) {
      for (const uint16_t d : std::initializer_list<uint16_t>{0, 1, 10, 14, 15, 16, 32, 65535}) {
        recs.push_back(Check(m, d, y, 1, 1, "x", -1, 1, false));
      }
    }
  }
  for (const TDateRange& range : ranges) {
    std::vector<std::string> expected;
    for (const TCheckRec& r : recs) {
      if (InDateRange(r.Year, r.Month, r.Day, range)) expected.push_back(CheckbookReportLine(r));
    }
    std::vector<std::string> picked;
    // The report also holds headings and blank filling, so only lines with the "| $" that precedes
    // an amount are kept. A heading containing that text would be counted as a record.
    for (const std::string& line : CheckbookReportLines(recs, range, "HOME.CKB")) {
      if (line.find("| $") != std::string::npos) picked.push_back(line);  // a record's line
    }
    EXPECT_EQ(picked, expected);
  }
  EXPECT_FALSE(recs.empty());
}

// The records are deliberately out of date order: 3/16 stands before the second 3/15, so a report
// that sorted or stopped at the first later date would fail.
TEST(CheckbookReport, SelectsByDateInFileOrder) {
  const std::vector<TCheckRec> recs = {
      Check(3, 15, 1992, 1, 1, "a", -1, 99, false), Check(3, 14, 1992, 2, 1, "b", -1, 98, false),
      Check(3, 16, 1992, 3, 1, "c", -1, 97, false), Check(3, 15, 1992, 4, 1, "d", -1, 96, false),
      Check(2, 30, 1992, 5, 1, "e", -1, 95, false)};
  struct Case {
    const char* name;
    TDateRange range;
    std::vector<int> picked;  // positions in file order
  };
  const Case cases[] = {
      {"one day", Range("3", "15", "1992", "3", "15", "1992"), {0, 3}},
      {"2/30 inside 2/1..2/31", Range("2", "1", "92", "2", "31", "92"), {4}},
      {"empty range", Range("1", "1", "1993", "12", "31", "1993"), {}},
      {"everything", Range("", "", "", "", "", ""), {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = CheckbookReportLines(recs, c.range, "HOME.CKB");
    // Fatal on purpose, because the iterators and indexes below would run past the end of a
    // shorter report. The size is the same when no record is picked.
    ASSERT_EQ(lines.size(), 65u);  // one page: 7 heading lines, rows and filling
    std::vector<std::string> expected;
    for (const int p : c.picked) expected.push_back(CheckbookReportLine(recs[p]));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 7 + expected.size()),
              expected);
    EXPECT_EQ(lines[7 + expected.size()], "");
  }
}

TEST(CheckbookReport, RepeatedHeaderAfterThePageBreak) {
  std::vector<TCheckRec> recs;
  // The balance i + 1 makes each line different, so a record lost or repeated at the page break
  // shows.
  for (int i = 0; i < 60; ++i) recs.push_back(Check(1, 1, 1992, 0, 6, "d", 1, i + 1, false));
  const auto lines = CheckbookReportLines(recs, Range("", "", "", "", "", ""), "HOME.CKB");
  // The first page has 7 heading lines, 57 records and 3 blanks, so the second starts at index 67.
  // Its 6 heading lines put record 57 at index 73; the last 3 records and 55 blanks bring the
  // total to 131.
  ASSERT_EQ(lines.size(), 7u + 57 + 3 + 6 + 3 + 55);
  EXPECT_EQ(lines[5], kCheckbookReportHeader);
  EXPECT_EQ(lines[7 + 56], CheckbookReportLine(recs[56]));
  EXPECT_EQ(lines[7 + 57], "");
  EXPECT_EQ(lines[7 + 60], BannerLine());
  EXPECT_EQ(lines[7 + 60 + 4], kCheckbookReportRepeatedHeader);
  EXPECT_EQ(lines[7 + 60 + 6], CheckbookReportLine(recs[57]));
  EXPECT_EQ(kCheckbookReportHeader.size(), 80u);
  EXPECT_EQ(kCheckbookReportRepeatedHeader.size(), 80u);
}

TEST(CheckbookReport, LinesFromTheFileBytesAreThoseOfTheDecodedRecords) {
  // Must stay within the 57 records of a first page, or a page break would upset the simple 7 + k
  // position of each row.
  constexpr int kCount = 50;  // one page
  const auto bytes = report_test::ScrambledRecords<TCheckRec>(kCount, 44);
  const auto lines = [&] {
    TLineList out;
    // The open range has to pick every record whatever date its bytes give, since one left out
    // would shift all rows after it.
    WriteCheckbookReport(out, Range("", "", "", "", "", ""), "HOME.CKB", kCount,
                         report_test::BytesOf(bytes, TCheckRec::kSize));
    return out.Lines;
  }();
  ASSERT_EQ(lines.size(), 65u);
  for (int k = 0; k < kCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(lines[static_cast<std::size_t>(7 + k)],
              CheckbookReportLine(TCheckRec::Decode(bytes.data() + TCheckRec::kSize * k)));
  }
}

TEST(CheckbookReport, GoldenThroughThePrinter) {
  report_test::PrinterFile printer;
  // Outside the range records still count in the balances of later ones; a CP437 byte
  // (0x82, e acute) reaches the paper as UTF-8.
  const std::vector<TCheckRec> recs = {
      Check(12, 31, 1991, 0, 6, "Opening deposit", 500, 500, true),
      Check(1, 2, 1992, 101, 1, "Rent", -350, 150, true),
      Check(1, 15, 1992, 0, 6, "Salary", 1200.5, 1350.5, false),
      Check(2, 30, 1992, 102, 0, "Spoiled", 0, 1350.5, false),
      Check(3, 1, 1992, 0, 3, "Cash", -40, 1310.5, true),
      Check(3, 5, 1992, 103, 2, "First National Bank", -100, 1210.5, false),
      Check(4, 1, 1992, 0, 4, "Monthly fee", -2.5, 1208, false),
      Check(7, 4, 1992, 0, 5, "Caf\x82 au lait", -3.75, 1204.25, false),
      Check(1, 1, 1993, 104, 1, "Later", -1, 1203.25, false),
  };
  TPrinterSink sink;
  // Seven of the nine records are printed, without the first and the last. Rent still shows 150,
  // which is the unprinted opening 500 less 350.
  WriteCheckbookReport(sink, Range("1", "1", "1992", "12", "31", "1992"), "HOME.CKB",
                       static_cast<int32_t>(recs.size()), EncodedRecords(recs));
  // The fixture holds the complete printed output, so any intended change of layout, paging or
  // character conversion needs the fixture changed with it.
  EXPECT_EQ(printer.Contents(), report_test::Fixture("checkbook_1992.txt"));
}

}  // namespace
