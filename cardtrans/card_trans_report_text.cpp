#include "cardtrans/card_trans_report_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/convert_fields.h"
#include "data/record_layout.h"
#include "sys/little_endian.h"

namespace {

// The widest line: three 5-digit date fields, the type, the card, the description, two
// amounts of at most 43 characters and the separators: 151 characters.
constexpr std::size_t kMaxLine = 180;
constexpr std::size_t kCardWidth = 20;

template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// What a row shows of its card: the first 10 characters of the bank name directly followed
// by the first 10 of the card's description, right-aligned in 20 columns, and the end
// marker. Made once per card, not once per row.
struct TCardColumns {
  char text[kCardWidth];
  char marker[4];  // "|BAL", "|CA" or "|DEL", copied whole and cut to markerSize
  std::size_t markerSize;
};

void SetMarker(TCardColumns& c, std::string_view marker) {
  std::memcpy(c.marker, marker.data(), marker.size());
  c.markerSize = marker.size();
}

// The type column of each transaction code, so that a row copies it in one fixed-size
// store; the last entry serves every code outside the table. Every name has five characters.
struct TTypeColumn {
  char text[8];
  std::size_t size;
};

using TTypeColumns = std::array<TTypeColumn, kCardTransTypeCount + 1>;

TTypeColumns MakeTypeColumns() {
  TTypeColumns t{};
  for (unsigned code = 0; code < t.size(); ++code) {
    const std::string_view name = CardTransReportName(code);
    t[code].size = name.size() <= sizeof t[code].text ? name.size() : 0;  // 0: built per row
    std::memcpy(t[code].text, name.data(), t[code].size);
  }
  return t;
}

// Made before main (the names are constants), so a row pays no guard to reach it.
const TTypeColumns kTypeColumns = MakeTypeColumns();

TCardColumns DeletedCardColumns() {
  TCardColumns c{};
  std::memcpy(c.text, "        DELETED CARD", kCardWidth);
  SetMarker(c, "|DEL");
  return c;
}

TCardColumns ColumnsOf(const TCardRec& card) {
  TCardColumns c{};
  const std::string_view bank = card.BankName.View().substr(0, 10);
  const std::string_view desc = card.Description.View().substr(0, 10);
  char* p = c.text;
  for (std::size_t pad = kCardWidth - bank.size() - desc.size(); pad > 0; --pad) *p++ = ' ';
  p = PutText(p, bank);
  PutText(p, desc);
  SetMarker(c, card.CreditLimit.IsZero() ? "|BAL" : "|CA");
  return c;
}

constexpr std::size_t kDescriptionRoom = decltype(TCardTransRec::Description)::kCapacity;

// The fields of a transaction as its row shows them, from a decoded record...
class TTransFields {
 public:
  explicit TTransFields(const TCardTransRec& rec) : rec_(rec) {}
  uint16_t Year() const { return rec_.Year; }
  uint16_t Month() const { return rec_.Month; }
  uint16_t Day() const { return rec_.Day; }
  int16_t CardNo() const { return rec_.CardNo; }
  uint16_t TransType() const { return rec_.TransType; }
  // The description's characters, kDescriptionRoom of them readable, and its length.
  const char* DescriptionData() const { return rec_.Description.View().data(); }
  std::size_t DescriptionSize() const { return rec_.Description.Length(); }
  Real48 Amount() const { return rec_.Amount; }
  Real48 Running() const { return rec_.Running; }

 private:
  const TCardTransRec& rec_;
};

// ...or straight from its 43 bytes in the file, read as TCardTransRec::Decode reads them (a
// test holds the two to the same rows for any bytes).
class TTransBytes {
 public:
  explicit TTransBytes(const uint8_t* rec) : rec_(rec) {}
  uint16_t Year() const { return sys::Get<uint16_t>(rec_ + data::card_trans_layout::kYear); }
  uint16_t Month() const { return sys::Get<uint16_t>(rec_ + data::card_trans_layout::kMonth); }
  uint16_t Day() const { return sys::Get<uint16_t>(rec_ + data::card_trans_layout::kDay); }
  int16_t CardNo() const { return sys::Get<int16_t>(rec_ + data::card_trans_layout::kCardNo); }
  uint16_t TransType() const { return sys::Get<uint16_t>(rec_ + data::card_trans_layout::kType); }
  // A length byte above the capacity reads as the capacity.
  const char* DescriptionData() const { return reinterpret_cast<const char*>(rec_ + 1); }
  std::size_t DescriptionSize() const {
    return rec_[0] < kDescriptionRoom ? rec_[0] : kDescriptionRoom;
  }
  TReal48Bytes Amount() const { return {rec_ + data::card_trans_layout::kAmount}; }
  TReal48Bytes Running() const { return {rec_ + data::card_trans_layout::kRunning}; }

 private:
  const uint8_t* rec_;
};

// Writes the row at `out`, which has room for kMaxLine + kFieldSlack bytes; returns its end.
template <class Fields>
char* PutCardTransReportLine(char* out, const Fields& rec, const TCardColumns& card) {
  char* p = out;
  p = PutDateField(p, rec.Month(), rec.Day(), rec.Year());
  *p++ = '|';
  const uint16_t code = rec.TransType();
  const TTypeColumn& type = kTypeColumns[code < kCardTransTypeCount ? code : kCardTransTypeCount];
  if (type.size != 0) {
    std::memcpy(p, type.text, sizeof type.text);
    p += type.size;
  } else {
    p = PutText(p, CardTransReportName(code));
  }
  *p++ = '|';
  std::memcpy(p, card.text, kCardWidth);
  p += kCardWidth;
  *p++ = '|';
  const std::size_t shown = rec.DescriptionSize() < 11 ? rec.DescriptionSize() : 11;
  p = PutRightField<kDescriptionRoom>(p, rec.DescriptionData(), shown, 11);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Amount(), 10);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Running(), 10);
  std::memcpy(p, card.marker, sizeof card.marker);
  return p + card.markerSize;
}

// The columns of each card number met, each card read once: rows of one card come
// together in the file, and a report has few cards.
class TCardCache {
 public:
  explicit TCardCache(const std::function<void(int32_t, TCardRec&)>& read) : read_(read) {}

  const TCardColumns& For(int16_t cardNo) {
    if (cardNo == DeletedCard) return deleted_;
    if (cardNo == lastNo_) return *last_;
    if (cardNo < 0) {
      // A damaged number: not worth a slot, read as it comes.
      odd_ = Read(cardNo);
      return odd_;
    }
    const auto slot = static_cast<std::size_t>(cardNo);
    if (slot >= known_.size()) {
      known_.resize(slot + 1, false);
      columns_.resize(slot + 1);
    }
    if (!known_[slot]) {
      columns_[slot] = Read(cardNo);
      known_[slot] = true;
    }
    lastNo_ = cardNo;
    last_ = &columns_[slot];
    return *last_;
  }

 private:
  TCardColumns Read(int16_t cardNo) {
    TCardRec card;
    read_(cardNo, card);
    return ColumnsOf(card);
  }

  const std::function<void(int32_t, TCardRec&)>& read_;
  const TCardColumns deleted_ = DeletedCardColumns();
  std::vector<TCardColumns> columns_;
  std::vector<bool> known_;
  TCardColumns odd_{};
  int32_t lastNo_ = -1;  // the card of last_, when it points into columns_
  const TCardColumns* last_ = nullptr;
};

}  // namespace

void AppendCardTransReportLine(std::string& line, const TCardTransRec& rec, const TCardRec& card) {
  char buf[kMaxLine + kFieldSlack];
  const TCardColumns columns = rec.CardNo == DeletedCard ? DeletedCardColumns() : ColumnsOf(card);
  line.append(
      buf, static_cast<std::size_t>(PutCardTransReportLine(buf, TTransFields(rec), columns) - buf));
}

std::string CardTransReportLine(const TCardTransRec& rec, const TCardRec& card) {
  std::string line;
  AppendCardTransReportLine(line, rec, card);
  return line;
}

void WriteCardTransReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TRecordBytesRead& read,
                          const std::function<void(int32_t, TCardRec&)>& readCard) {
  TReportPage page(out, std::string(kCardTransReportTitle), fileName);
  page.PrintHeading(kCardTransReportHeader);
  const TDateWindow dates(range);
  TCardCache cards(readCard);
  WithSink(out, [&](auto& sink) {
    ForEachRecordBytes(count, TCardTransRec::kSize, read, [&](const uint8_t* bytes) {
      const TTransBytes rec(bytes);
      if (!dates.Holds(rec.Year(), rec.Month(), rec.Day())) return;
      const TCardColumns& card = cards.For(rec.CardNo());
      char* const line = sink.BeginLine(kMaxLine + kFieldSlack);
      sink.EndLine(PutCardTransReportLine(line, rec, card));
      page.CountLine(kCardTransReportHeader);
    });
  });
  page.FinishReport();
}

std::vector<std::string> CardTransReportLines(const std::vector<TCardTransRec>& trans,
                                              const std::vector<TCardRec>& cards,
                                              const TDateRange& range,
                                              const std::string& fileName) {
  TLineList list;
  WriteCardTransReport(list, range, fileName, static_cast<int32_t>(trans.size()),
                       EncodedRecords(trans), [&](int32_t i, TCardRec& card) {
                         if (cards.empty()) return;
                         const auto last = static_cast<int32_t>(cards.size()) - 1;
                         card = cards[static_cast<std::size_t>(std::clamp(i, 0, last))];
                       });
  return list.Lines;
}
