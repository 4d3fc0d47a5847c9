#include "checkbook/checkbook_report_text.h"

#include <cstring>

#include "common/convert_fields.h"
#include "data/record_layout.h"
#include "sys/little_endian.h"

namespace {

// The widest line: three 5-digit date fields, a 6-character check number, the type and the
// description, two amounts of at most 43 characters and the separators: 155 characters.
constexpr std::size_t kMaxLine = 180;

template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// The type column of each transaction code, already right-aligned, so that a line copies it
// in one fixed-size store; the last entry serves every code outside the table.
struct TTypeColumn {
  char text[kFieldSlack];
  std::size_t size;
};

using TTypeColumns = std::array<TTypeColumn, kCheckTypeCount + 1>;

TTypeColumns MakeTypeColumns() {
  TTypeColumns t{};
  for (unsigned code = 0; code < t.size(); ++code) {
    const std::string text = RightAlign(CheckTypeReportName(code), 11);
    TTypeColumn& c = t[code];
    c.size = text.size() < sizeof c.text ? text.size() : 0;  // 0: too long, built per line
    std::memcpy(c.text, text.data(), c.size);
  }
  return t;
}

// Made before main (the names are constants), so a line pays no guard to reach it.
const TTypeColumns kTypeColumns = MakeTypeColumns();

// The fields of a check as its line shows them, from a decoded record...
class TCheckFields {
 public:
  explicit TCheckFields(const TCheckRec& rec) : rec_(rec) {}
  uint16_t Year() const { return rec_.Year; }
  uint16_t Month() const { return rec_.Month; }
  uint16_t Day() const { return rec_.Day; }
  uint16_t TransType() const { return rec_.TransType; }
  int16_t CheckNum() const { return rec_.CheckNum; }
  // The description's characters, kDescriptionRoom of them readable, and its length.
  const char* DescriptionData() const { return rec_.Description.View().data(); }
  std::size_t DescriptionSize() const { return rec_.Description.Length(); }
  Real48 Amount() const { return rec_.Amount; }
  Real48 Balance() const { return rec_.Balance; }
  bool Paid() const { return rec_.Paid != 0; }

 private:
  const TCheckRec& rec_;
};

constexpr std::size_t kDescriptionRoom = decltype(TCheckRec::Description)::kCapacity;

// ...or straight from its 44 bytes in the file, read as TCheckRec::Decode reads them (a
// test holds the two to the same lines for any bytes).
class TCheckBytes {
 public:
  explicit TCheckBytes(const uint8_t* rec) : rec_(rec) {}
  uint16_t Year() const { return sys::Get<uint16_t>(rec_ + data::check_layout::kYear); }
  uint16_t Month() const { return sys::Get<uint16_t>(rec_ + data::check_layout::kMonth); }
  uint16_t Day() const { return sys::Get<uint16_t>(rec_ + data::check_layout::kDay); }
  uint16_t TransType() const { return sys::Get<uint16_t>(rec_ + data::check_layout::kType); }
  int16_t CheckNum() const { return sys::Get<int16_t>(rec_ + data::check_layout::kCheckNum); }
  // A length byte above the capacity reads as the capacity.
  const char* DescriptionData() const { return reinterpret_cast<const char*>(rec_ + 1); }
  std::size_t DescriptionSize() const {
    return rec_[0] < kDescriptionRoom ? rec_[0] : kDescriptionRoom;
  }
  TReal48Bytes Amount() const { return {rec_ + data::check_layout::kAmount}; }
  TReal48Bytes Balance() const { return {rec_ + data::check_layout::kBalance}; }
  bool Paid() const { return rec_[data::check_layout::kPaid] != 0; }

 private:
  const uint8_t* rec_;
};

// Writes the line of `rec` at `out`, which has room for kMaxLine + kFieldSlack bytes;
// returns its end.
template <class Fields>
char* PutCheckbookReportLine(char* out, const Fields& rec) {
  char* p = out;
  p = PutDateField(p, rec.Month(), rec.Day(), rec.Year());
  if (const int16_t checkNum = rec.CheckNum(); checkNum != 0) {
    *p++ = '|';
    p = PutIntField(p, checkNum, 4);
    p = PutLiteral(p, "| ");
  } else {
    p = PutLiteral(p, "|    | ");
  }
  const auto& types = kTypeColumns;
  const uint16_t code = rec.TransType();
  const TTypeColumn& type = types[code < kCheckTypeCount ? code : kCheckTypeCount];
  if (type.size != 0) {
    std::memcpy(p, type.text, sizeof type.text);
    p += type.size;
  } else {
    p = PutRight(p, CheckTypeReportName(code), 11);
  }
  p = PutLiteral(p, " | ");
  p = PutRightField<kDescriptionRoom>(p, rec.DescriptionData(), rec.DescriptionSize(), 20);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Amount(), 10);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Balance(), 10);
  return rec.Paid() ? PutLiteral(p, "| *") : PutLiteral(p, "|");
}

}  // namespace

void AppendCheckbookReportLine(std::string& line, const TCheckRec& rec) {
  char buf[kMaxLine + kFieldSlack];
  line.append(buf, static_cast<std::size_t>(PutCheckbookReportLine(buf, TCheckFields(rec)) - buf));
}

std::string CheckbookReportLine(const TCheckRec& rec) {
  std::string line;
  AppendCheckbookReportLine(line, rec);
  return line;
}

void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TRecordBytesRead& read) {
  TReportPage page(out, std::string(kCheckbookReportTitle), fileName);
  page.PrintHeading(kCheckbookReportHeader);
  const TDateWindow dates(range);
  WithSink(out, [&](auto& sink) {
    ForEachRecordBytes(count, TCheckRec::kSize, read, [&](const uint8_t* bytes) {
      const TCheckBytes rec(bytes);
      if (!dates.Holds(rec.Year(), rec.Month(), rec.Day())) return;
      char* const line = sink.BeginLine(kMaxLine + kFieldSlack);
      sink.EndLine(PutCheckbookReportLine(line, rec));
      page.CountLine(kCheckbookReportRepeatedHeader);
    });
  });
  page.FinishReport();
}

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range,
                                              const std::string& fileName) {
  TLineList list;
  WriteCheckbookReport(list, range, fileName, static_cast<int32_t>(recs.size()),
                       EncodedRecords(recs));
  return list.Lines;
}
