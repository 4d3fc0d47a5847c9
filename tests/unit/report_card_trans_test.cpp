// The credit card transaction report: rows, card texts and markers, file order, pages, and
// a whole report through the printer channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardtrans/card_trans_report_text.h"
#include "report_records.h"

namespace {

using report_test::Card;
using report_test::Trans;

// Checks the card transaction report from a single row up to the printed output.
// WriteCardTransReport gets a date range, a reader of encoded transactions and a callback that
// fetches a card by number. Two tests log the callback's calls to pin down when cards are read,
// and rows are compared with CardTransReportLine, whose own text the first test fixes with
// literals. The empty texts give this shared range its widest defaults, for tests that must not
// lose a row to the date filter.
const TDateRange kAll = DateRangeFromTexts("", "", "", "", "", "");

TEST(CardTransReportLine, CardTextsAndMarkers) {
  const TCardRec gold = Card("Gold", "First National Bank", 1000);
  const TCardRec noLimit = Card("Gold", "First National Bank", 0);
  struct Case {
    const char* name;
    TCardTransRec rec;
    TCardRec card;
    std::string line;
  };
  // The card column is 20 wide and holds up to 10 characters of the issuer directly followed by up
  // to 10 of the description, right-aligned as one text: "First Nati" and "Gold" make 14, so six
  // blanks lead. The marker at the end is DEL for a deleted card, otherwise BAL for a limit of 0
  // and CA for the other limits here.
  const Case cases[] = {
      {"purchase on a card with a limit", Trans(7, 4, 1992, 0, 1, "Groceries", -25, 975), gold,
       " 7/ 4/1992|PURCH|      First NatiGold|  Groceries| $    -25.00| $    975.00|CA"},
      {"card without a limit", Trans(7, 4, 1992, 0, 1, "Groceries", -25, 975), noLimit,
       " 7/ 4/1992|PURCH|      First NatiGold|  Groceries| $    -25.00| $    975.00|BAL"},
      {"deleted card ignores the card read", Trans(7, 4, 1992, DeletedCard, 2, "Pay", 5, 5), gold,
       " 7/ 4/1992|PAYMT|        DELETED CARD|        Pay| $      5.00| $      5.00|DEL"},
      {"void, empty description", Trans(12, 31, 1992, 0, 0, "", 0, 1000), gold,
       "12/31/1992|NONE |      First NatiGold|           | $      0.00| $   1000.00|CA"},
      {"long description cut to 11", Trans(1, 1, 1992, 0, 3, "Finance charge May", 1.5, 2), gold,
       " 1/ 1/1992|FINCG|      First NatiGold|Finance cha| $      1.50| $      2.00|CA"},
      {"both card texts cut to 10", Trans(1, 1, 1992, 0, 4, "Fee", 1, 2),
       Card("Platinum Rewards", "Grand Savings Bank", 1),
       " 1/ 1/1992|SERCG|Grand SaviPlatinum R|        Fee| $      1.00| $      2.00|CA"},
      {"credit, wide amount", Trans(1, 1, 1992, 0, 5, "Refund", 123456789.5, -1), gold,
       " 1/ 1/1992|CREDT|      First NatiGold|     Refund| $123456789.50| $     -1.00|CA"},
      {"damaged type code", Trans(1, 1, 1992, 0, 77, "x", 0, 0), gold,
       " 1/ 1/1992|?????|      First NatiGold|          x| $      0.00| $      0.00|CA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CardTransReportLine(c.rec, c.card), c.line);
  }
}

TEST(CardTransReport, FileOrderAndCardReads) {
  const std::vector<TCardRec> cards = {Card("Gold", "Alpha", 100), Card("Plain", "Beta", 0)};
  // Card 1's transaction is dated before card 0's: rows still come in file order.
  const std::vector<TCardTransRec> trans = {
      Trans(5, 1, 1992, 0, 1, "first", -1, 99), Trans(1, 1, 1992, 1, 1, "second", -1, 1),
      Trans(1, 1, 1980, 1, 1, "outside", -1, 2), Trans(6, 1, 1992, DeletedCard, 1, "gone", -1, 1)};
  // The callback logs each card number asked for and indexes cards without a bounds check, so the
  // report must not ask it for DeletedCard.
  std::vector<int32_t> cardReads;
  TLineList out;
  WriteCardTransReport(out, DateRangeFromTexts("1", "1", "92", "12", "31", "92"), "CARDTRAN.CRD",
                       static_cast<int32_t>(trans.size()), EncodedRecords(trans),
                       [&](int32_t i, TCardRec& c) {
                         cardReads.push_back(i);
                         c = cards[i];
                       });
  // Seven heading lines, three rows and 55 empty lines make the page of 65. The skipped 1980 row
  // leaves no gap, so trans[3] stands at index 9.
  ASSERT_EQ(out.Lines.size(), 65u);
  EXPECT_EQ(out.Lines[7], CardTransReportLine(trans[0], cards[0]));
  EXPECT_EQ(out.Lines[8], CardTransReportLine(trans[1], cards[1]));
  EXPECT_EQ(out.Lines[9], CardTransReportLine(trans[3], TCardRec{}));
  EXPECT_EQ(out.Lines[10], "");
  // A live card is read at its first printed row; none for a deleted card or a skipped row.
  EXPECT_EQ(cardReads, (std::vector<int32_t>{0, 1}));
}

TEST(CardTransReport, EachCardReadOnceWhereverItsRowsAre) {
  const std::vector<TCardRec> cards = {Card("Gold", "Alpha", 100), Card("Plain", "Beta", 0)};
  // The rows alternate between cards 1, 0, 1, 0, so remembering just the last card read would
  // cause four reads. The two expected reads come in order of first use, and the row comparison
  // shows that each remembered card still goes with its own number.
  const std::vector<TCardTransRec> trans = {
      Trans(1, 1, 1992, 1, 1, "a", -1, 1), Trans(1, 2, 1992, 0, 1, "b", -1, 99),
      Trans(1, 3, 1992, 1, 1, "c", -1, 2), Trans(1, 4, 1992, 0, 1, "d", -1, 98)};
  std::vector<int32_t> cardReads;
  TLineList out;
  WriteCardTransReport(out, kAll, "CARDTRAN.CRD", static_cast<int32_t>(trans.size()),
                       EncodedRecords(trans), [&](int32_t i, TCardRec& c) {
                         cardReads.push_back(i);
                         c = cards[static_cast<std::size_t>(i)];
                       });
  EXPECT_EQ(cardReads, (std::vector<int32_t>{1, 0}));
  for (std::size_t k = 0; k < trans.size(); ++k) {
    EXPECT_EQ(out.Lines[7 + k],
              CardTransReportLine(trans[k], cards[static_cast<std::size_t>(trans[k].CardNo)]));
  }
}

TEST(CardTransReport, RowsFromTheFileBytesAreThoseOfTheDecodedRecords) {
  constexpr int kCount = 50;  // one page
  const std::vector<TCardRec> cards = {Card("Gold", "Alpha", 100), Card("Plain", "Beta", 0)};
  // Scrambled card numbers can lie outside the two cards, so every number but 1 maps to card 0.
  // The report's callback and the expected rows must share this mapping to stay comparable.
  const auto cardOf = [&](int32_t i) { return cards[i == 1 ? 1u : 0u]; };
  auto bytes = report_test::ScrambledRecords<TCardTransRec>(kCount, 43);
  // Two rows of a deleted card among the scrambled numbers.
  for (const int k : {5, 6}) {
    // The change goes back into the encoded bytes, because the report reads those and the expected
    // rows are decoded from them again.
    TCardTransRec r = TCardTransRec::Decode(bytes.data() + TCardTransRec::kSize * k);
    r.CardNo = DeletedCard;
    r.Encode(bytes.data() + TCardTransRec::kSize * k);
  }
  TLineList out;
  WriteCardTransReport(out, kAll, "CARDTRAN.CRD", kCount,
                       report_test::BytesOf(bytes, TCardTransRec::kSize),
                       [&](int32_t i, TCardRec& c) { c = cardOf(i); });
  ASSERT_EQ(out.Lines.size(), 65u);
  for (int k = 0; k < kCount; ++k) {
    SCOPED_TRACE(k);
    const TCardTransRec r = TCardTransRec::Decode(bytes.data() + TCardTransRec::kSize * k);
    EXPECT_EQ(out.Lines[static_cast<std::size_t>(7 + k)], CardTransReportLine(r, cardOf(r.CardNo)));
  }
}

TEST(CardTransReport, PageLayout) {
  const std::vector<TCardRec> cards = {Card("Gold", "Alpha", 100)};
  struct Case {
    int rows;
    std::size_t lines;
    int lastEmpty;  // empty lines at the end
  };
  // With 10 rows the page is 7 + 10 + 48 = 65 lines. The 57th row starts a new page at once, so 57
  // and 58 rows both end at 131 lines: the additional row takes the place of one filler line.
  for (const Case c : {Case{0, 65, 58}, Case{10, 65, 48}, Case{57, 64 + 3 + 6 + 58, 58},
                       Case{58, 64 + 3 + 6 + 1 + 57, 57}}) {
    SCOPED_TRACE(c.rows);
    const std::vector<TCardTransRec> trans(static_cast<std::size_t>(c.rows),
                                           Trans(1, 1, 1992, 0, 1, "x", -1, 99));
    const auto lines = CardTransReportLines(trans, cards, kAll, "CARDTRAN.CRD");
    ASSERT_EQ(lines.size(), c.lines);
    for (std::size_t i = lines.size() - static_cast<std::size_t>(c.lastEmpty); i < lines.size();
         ++i) {
      EXPECT_EQ(lines[i], "") << "line " << i;
    }
    // The loop above shows at least lastEmpty empty lines; text just before them makes the count
    // exact. With no rows, that text is the last line of the heading.
    EXPECT_NE(lines[lines.size() - static_cast<std::size_t>(c.lastEmpty) - 1], "");
    if (c.rows >= 57) {
      // The 57th row ends the first page; three empty lines and the heading without its
      // opening empty line follow, the same column heading as on the first page.
      EXPECT_EQ(lines[63], CardTransReportLine(trans[0], cards[0]));
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 64, lines.begin() + 67),
                std::vector<std::string>(3));
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 67, lines.begin() + 73),
                std::vector<std::string>(lines.begin() + 1, lines.begin() + 7));
    }
  }
}

TEST(CardTransReport, GoldenThroughThePrinter) {
  report_test::PrinterFile printer;
  const std::vector<TCardRec> cards = {Card("Gold", "First National Bank", 1000),
                                       Card("Store", "Sears", 0)};
  // The sample joins the cases that shape a row: cards with and without a limit, a deleted card
  // and an empty description, plus a 1991 row that the 1992 range drops.
  const std::vector<TCardTransRec> trans = {
      Trans(7, 4, 1992, 0, 1, "Groceries", -25, 975),
      Trans(7, 9, 1992, 0, 2, "Payment thank you", 25, 1000),
      Trans(6, 30, 1992, 1, 5, "Return", -10, -10),
      Trans(1, 1, 1991, 1, 1, "Old", 5, -5),
      Trans(8, 1, 1992, 1, 0, "", 0, -10),
      Trans(5, 5, 1992, DeletedCard, 3, "Interest", 12.34, -12.34),
  };
  TPrinterSink sink;
  WriteCardTransReport(sink, DateRangeFromTexts("1", "1", "1992", "12", "31", "1992"),
                       "CARDTRAN.CRD", static_cast<int32_t>(trans.size()), EncodedRecords(trans),
                       [&](int32_t i, TCardRec& c) { c = cards[i]; });
  EXPECT_EQ(printer.Contents(), report_test::Fixture("card_trans_1992.txt"));
}

}  // namespace
