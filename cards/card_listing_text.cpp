#include "cards/card_listing_text.h"

#include "common/convert.h"

namespace {

constexpr int kFirstRow = 7;  // line counter after a heading block
constexpr int kLastLine = 65;

void PrintListingHeading(TLineSink& out) {
  out.Line("");
  out.Line(BannerLine());
  out.Line(kCardListingTitle);
  out.Line(std::string(80, '='));
  out.Line(kCardListingHeader);
  out.Line(std::string(80, '-'));
}

}  // namespace

void AppendCardListingLine(std::string& line, int32_t cardNo, const TCardRec& card) {
  AppendInt(line, cardNo, 4);
  line += " |";
  AppendRight(line, card.BankName.View(), 20);
  line += '|';
  AppendRight(line, card.Description.View(), 20);
  if (card.CreditLimit.IsZero()) {
    line += "|     NONE";
  } else {
    line += "| $";
    AppendAmount(line, card.CreditLimit, 10);
  }
}

std::string CardListingLine(int32_t cardNo, const TCardRec& card) {
  std::string line;
  AppendCardListingLine(line, cardNo, card);
  return line;
}

void WriteCardListing(TLineSink& out, int32_t count,
                      const std::function<void(int32_t, TCardRec&)>& read) {
  PrintListingHeading(out);
  int lineNo = kFirstRow;
  TCardRec card;
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    read(i, card);
    line.clear();
    AppendCardListingLine(line, i, card);
    out.Line(line);
    if (++lineNo >= kLastLine) {
      // A page break here is the one empty line that opens the heading block.
      PrintListingHeading(out);
      lineNo = kFirstRow;
    }
  }
  for (; lineNo <= kLastLine; ++lineNo) out.Line("");
  out.Flush();
}

std::vector<std::string> CardListingLines(const std::vector<TCardRec>& cards) {
  TLineList list;
  WriteCardListing(list, static_cast<int32_t>(cards.size()),
                   [&](int32_t i, TCardRec& card) { card = cards[static_cast<std::size_t>(i)]; });
  return list.Lines;
}
