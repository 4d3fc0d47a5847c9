#include "cards/card_listing_text.h"

#include <cstring>

#include "common/convert_fields.h"

namespace {

constexpr int kFirstRow = 7;  // line counter after a heading block
constexpr int kLastLine = 65;
// The widest row: a 10-digit card number, two names, an amount of at most 43 characters
// and the separators: 103 characters.
constexpr std::size_t kMaxLine = 120;

template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

void PrintListingHeading(TLineSink& out) {
  out.Line("");
  out.Line(BannerLine());
  out.Line(kCardListingTitle);
  out.Line(std::string(80, '='));
  out.Line(kCardListingHeader);
  out.Line(std::string(80, '-'));
}

// Writes the row at `out`, which has room for kMaxLine + kFieldSlack bytes; returns its end.
char* PutCardListingLine(char* out, int32_t cardNo, const TCardRec& card) {
  char* p = PutIntField(out, cardNo, 4);
  p = PutLiteral(p, " |");
  const std::string_view bank = card.BankName.View();
  p = PutRightField<decltype(card.BankName)::kCapacity>(p, bank.data(), bank.size(), 20);
  *p++ = '|';
  const std::string_view desc = card.Description.View();
  p = PutRightField<decltype(card.Description)::kCapacity>(p, desc.data(), desc.size(), 20);
  if (card.CreditLimit.IsZero()) return PutLiteral(p, "|     NONE");
  p = PutLiteral(p, "| $");
  return PutAmountField(p, card.CreditLimit, 10);
}

}  // namespace

void AppendCardListingLine(std::string& line, int32_t cardNo, const TCardRec& card) {
  char buf[kMaxLine + kFieldSlack];
  line.append(buf, static_cast<std::size_t>(PutCardListingLine(buf, cardNo, card) - buf));
}

std::string CardListingLine(int32_t cardNo, const TCardRec& card) {
  std::string line;
  AppendCardListingLine(line, cardNo, card);
  return line;
}

void WriteCardListing(TLineSink& out, int32_t count, const TCardRangeRead& readRange) {
  PrintListingHeading(out);
  int lineNo = kFirstRow;
  int32_t cardNo = 0;
  ForEachRecordInBlocks(count, readRange, [&](const TCardRec& card) {
    char* const line = out.BeginLine(kMaxLine + kFieldSlack);
    out.EndLine(PutCardListingLine(line, cardNo++, card));
    if (++lineNo >= kLastLine) {
      // A page break here is the one empty line that opens the heading block.
      PrintListingHeading(out);
      lineNo = kFirstRow;
    }
  });
  for (; lineNo <= kLastLine; ++lineNo) out.Line("");
  out.Flush();
}

std::vector<std::string> CardListingLines(const std::vector<TCardRec>& cards) {
  TLineList list;
  WriteCardListing(list, static_cast<int32_t>(cards.size()), [&](int32_t first, int32_t n) {
    return std::vector<TCardRec>(cards.begin() + first, cards.begin() + first + n);
  });
  return list.Lines;
}
