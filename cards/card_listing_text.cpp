#include "cards/card_listing_text.h"

#include <cstring>

#include "common/convert_fields.h"
#include "data/record_layout.h"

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
  // Made once: a long listing prints hundreds of headings.
  static const std::string banner = BannerLine();
  static const std::string doubleRule(80, '=');
  static const std::string singleRule(80, '-');
  out.Line("");
  out.Line(banner);
  out.Line(kCardListingTitle);
  out.Line(doubleRule);
  out.Line(kCardListingHeader);
  out.Line(singleRule);
}

constexpr std::size_t kNameRoom = decltype(TCardRec::Description)::kCapacity;
static_assert(decltype(TCardRec::BankName)::kCapacity == kNameRoom);

// The fields of a card as its row shows them, from a decoded record...
class TCardFields {
 public:
  explicit TCardFields(const TCardRec& card) : card_(card) {}
  // Each name's characters, kNameRoom of them readable, and its length.
  const char* BankData() const { return card_.BankName.View().data(); }
  std::size_t BankSize() const { return card_.BankName.Length(); }
  const char* DescriptionData() const { return card_.Description.View().data(); }
  std::size_t DescriptionSize() const { return card_.Description.Length(); }
  Real48 CreditLimit() const { return card_.CreditLimit; }

 private:
  const TCardRec& card_;
};

// ...or straight from its 48 bytes in the file, read as TCardRec::Decode reads them (a test
// holds the two to the same rows for any bytes).
class TCardBytes {
 public:
  explicit TCardBytes(const uint8_t* card) : card_(card) {}
  const char* BankData() const {
    return reinterpret_cast<const char*>(card_ + data::card_layout::kBankName + 1);
  }
  std::size_t BankSize() const { return Length(card_[data::card_layout::kBankName]); }
  const char* DescriptionData() const { return reinterpret_cast<const char*>(card_ + 1); }
  std::size_t DescriptionSize() const { return Length(card_[0]); }
  TReal48Bytes CreditLimit() const { return {card_ + data::card_layout::kLimit}; }

 private:
  // A length byte above the capacity reads as the capacity.
  static std::size_t Length(uint8_t stored) { return stored < kNameRoom ? stored : kNameRoom; }
  const uint8_t* card_;
};

// Writes the row at `out`, which has room for kMaxLine + kFieldSlack bytes; returns its end.
template <class Fields>
char* PutCardListingLine(char* out, int32_t cardNo, const Fields& card) {
  char* p = PutIntField(out, cardNo, 4);
  p = PutLiteral(p, " |");
  p = PutRightField<kNameRoom>(p, card.BankData(), card.BankSize(), 20);
  *p++ = '|';
  p = PutRightField<kNameRoom>(p, card.DescriptionData(), card.DescriptionSize(), 20);
  const auto limit = card.CreditLimit();
  if (limit.IsZero()) return PutLiteral(p, "|     NONE");
  p = PutLiteral(p, "| $");
  return PutAmountField(p, limit, 10);
}

}  // namespace

void AppendCardListingLine(std::string& line, int32_t cardNo, const TCardRec& card) {
  char buf[kMaxLine + kFieldSlack];
  line.append(buf,
              static_cast<std::size_t>(PutCardListingLine(buf, cardNo, TCardFields(card)) - buf));
}

std::string CardListingLine(int32_t cardNo, const TCardRec& card) {
  std::string line;
  AppendCardListingLine(line, cardNo, card);
  return line;
}

void WriteCardListing(TLineSink& out, int32_t count, const TRecordBytesRead& read) {
  PrintListingHeading(out);
  int lineNo = kFirstRow;
  int32_t cardNo = 0;
  WithSink(out, [&](auto& sink) {
    ForEachRecordBytes(count, TCardRec::kSize, read, [&](const uint8_t* card) {
      char* const line = sink.BeginLine(kMaxLine + kFieldSlack);
      sink.EndLine(PutCardListingLine(line, cardNo++, TCardBytes(card)));
      if (++lineNo >= kLastLine) {
        // A page break here is the one empty line that opens the heading block.
        PrintListingHeading(out);
        lineNo = kFirstRow;
      }
    });
  });
  for (; lineNo <= kLastLine; ++lineNo) out.Line("");
  out.Flush();
}

std::vector<std::string> CardListingLines(const std::vector<TCardRec>& cards) {
  TLineList list;
  WriteCardListing(list, static_cast<int32_t>(cards.size()), EncodedRecords(cards));
  return list.Lines;
}
