// The credit card listing: rows, its own page blocks of 58 rows, and a whole listing
// through the printer channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card_listing_text.h"
#include "report_records.h"

namespace {

using report_test::Card;

// Checks the card listing at three levels: the text of one row, the sequence of headings, rows and
// filler lines, and the output that reaches the printer. The row test fixes the format with
// literal lines. The layout tests then build their expected rows with CardListingLine itself, so
// they show order and counts, not format. The six lines built here open the listing and come again
// after each 58th row.
std::vector<std::string> HeadingBlock() {
  return {"",
          BannerLine(),
          "                          Credit Card Listing Output",
          std::string(80, '='),
          "Rec# |     Card Issuer    |  Card Description  | Credit Limit",
          std::string(80, '-')};
}

TEST(CardListingLine, Columns) {
  struct Case {
    int32_t no;
    TCardRec card;
    std::string line;
  };
  // Card takes the description before the issuer, while the row prints the issuer first. A limit
  // of 0 prints NONE, and -12.345 prints as -12.35. A number too wide for its column is printed
  // whole and lengthens the row, as 12345 and 98765432.10 do.
  const Case cases[] = {
      {0, Card("Gold", "City Bank", 500),
       "   0 |           City Bank|                Gold| $    500.00"},
      {0, Card("Gold", "City Bank", 0),
       "   0 |           City Bank|                Gold|     NONE"},
      {57, Card("Twenty characters!!!", "Twenty characters!!!", -12.345),
       "  57 |Twenty characters!!!|Twenty characters!!!| $    -12.35"},
      {12345, Card("", "", 98765432.1),
       "12345 |                    |                    | "
       "$98765432.10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CardListingLine(c.no, c.card), c.line);
  }
}

TEST(CardListing, PageBlocksOf58Rows) {
  for (const int count : {0, 3, 57, 58, 59, 116}) {
    SCOPED_TRACE(testing::Message() << count << " cards");
    std::vector<TCardRec> cards;
    for (int i = 0; i < count; ++i) cards.push_back(Card("d" + std::to_string(i), "b", i));
    std::vector<std::string> expected;
    int inBlock = 0;
    auto heading = HeadingBlock();
    expected = heading;
    for (int i = 0; i < count; ++i) {
      expected.push_back(CardListingLine(i, cards[i]));
      if (++inBlock == 58) {
        expected.insert(expected.end(), heading.begin(), heading.end());
        inBlock = 0;
      }
    }
    // A full block of 58 is followed by a heading even when no card is left, so inBlock is at most
    // 57 here and the filler is 2 to 59 empty lines. With 116 cards it is back at 0: 6 + 58 + 6 +
    // 58 + 6 lines, then 59 empty ones.
    expected.resize(expected.size() + static_cast<std::size_t>(59 - inBlock));
    EXPECT_EQ(CardListingLines(cards), expected);
  }
}

TEST(CardListing, EmptyThreeAnd58CardsByTheBook) {
  // The counts stated for the listing, independent of the loop above.
  const auto none = CardListingLines({});
  EXPECT_EQ(none.size(), 6u + 59);
  std::vector<TCardRec> three(3, Card("Gold", "City Bank", 500));
  EXPECT_EQ(CardListingLines(three).size(), 6u + 3 + 56);
  std::vector<TCardRec> full(58, Card("Gold", "City Bank", 500));
  const auto lines = CardListingLines(full);
  ASSERT_EQ(lines.size(), 6u + 58 + 6 + 59);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 64, lines.begin() + 70), HeadingBlock());
}

TEST(CardListing, RowsFromTheFileBytesAreThoseOfTheDecodedCards) {
  constexpr int kCount = 50;  // one page
  const auto bytes = report_test::ScrambledRecords<TCardRec>(kCount, 48);
  TLineList out;
  WriteCardListing(out, kCount, report_test::BytesOf(bytes, TCardRec::kSize));
  ASSERT_EQ(out.Lines.size(), 6u + kCount + 9);
  for (int k = 0; k < kCount; ++k) {
    SCOPED_TRACE(k);
    // Row k stands at 6 + k only because 50 rows stay below the 58 that would bring in a second
    // heading.
    EXPECT_EQ(out.Lines[static_cast<std::size_t>(6 + k)],
              CardListingLine(k, TCardRec::Decode(bytes.data() + TCardRec::kSize * k)));
  }
}

TEST(CardListing, GoldenThroughThePrinter) {
  report_test::PrinterFile printer;
  const std::vector<TCardRec> cards = {Card("Gold", "City Bank", 500),
                                       Card("Store card", "Sears", 0),
                                       Card("Platinum", "First National Bank", 12345.67)};
  TPrinterSink sink;
  WriteCardListing(sink, 3, EncodedRecords(cards));
  EXPECT_EQ(printer.Contents(), report_test::Fixture("card_listing_3.txt"));
}

}  // namespace
