#include "checkbook/checkbook_report_text.h"

#include <cstring>

#include "common/convert_fields.h"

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

const TTypeColumns& TypeColumns() {
  static const TTypeColumns columns = [] {
    TTypeColumns t{};
    for (unsigned code = 0; code < t.size(); ++code) {
      const std::string text = RightAlign(CheckTypeReportName(code), 11);
      TTypeColumn& c = t[code];
      c.size = text.size() < sizeof c.text ? text.size() : 0;  // 0: too long, built per line
      std::memcpy(c.text, text.data(), c.size);
    }
    return t;
  }();
  return columns;
}

// Writes the line of `rec` at `out`, which has room for kMaxLine + kFieldSlack bytes;
// returns its end.
char* PutCheckbookReportLine(char* out, const TCheckRec& rec) {
  char* p = out;
  p = PutIntField(p, rec.Month, 2);
  *p++ = '/';
  p = PutIntField(p, rec.Day, 2);
  *p++ = '/';
  p = PutIntField(p, rec.Year, 4);
  if (rec.CheckNum != 0) {
    *p++ = '|';
    p = PutIntField(p, rec.CheckNum, 4);
    p = PutLiteral(p, "| ");
  } else {
    p = PutLiteral(p, "|    | ");
  }
  const auto& types = TypeColumns();
  const TTypeColumn& type =
      types[rec.TransType < kCheckTypeCount ? rec.TransType : kCheckTypeCount];
  if (type.size != 0) {
    std::memcpy(p, type.text, sizeof type.text);
    p += type.size;
  } else {
    p = PutRight(p, CheckTypeReportName(rec.TransType), 11);
  }
  p = PutLiteral(p, " | ");
  const std::string_view description = rec.Description.View();
  p = PutRightField<decltype(rec.Description)::kCapacity>(p, description.data(), description.size(),
                                                          20);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Amount, 10);
  p = PutLiteral(p, "| $");
  p = PutAmountField(p, rec.Balance, 10);
  return rec.Paid != 0 ? PutLiteral(p, "| *") : PutLiteral(p, "|");
}

}  // namespace

void AppendCheckbookReportLine(std::string& line, const TCheckRec& rec) {
  char buf[kMaxLine + kFieldSlack];
  line.append(buf, static_cast<std::size_t>(PutCheckbookReportLine(buf, rec) - buf));
}

std::string CheckbookReportLine(const TCheckRec& rec) {
  std::string line;
  AppendCheckbookReportLine(line, rec);
  return line;
}

TCheckbookReportWriter::TCheckbookReportWriter(TLineSink& out, const TDateRange& range,
                                               const std::string& fileName)
    : out_(out), page_(out, std::string(kCheckbookReportTitle), fileName), dates_(range) {
  page_.PrintHeading(kCheckbookReportHeader);
}

void TCheckbookReportWriter::Record(const TCheckRec& rec) {
  if (!dates_.Holds(rec.Year, rec.Month, rec.Day)) return;
  char* const line = out_.BeginLine(kMaxLine + kFieldSlack);
  out_.EndLine(PutCheckbookReportLine(line, rec));
  page_.CountLine(kCheckbookReportRepeatedHeader);
}

void TCheckbookReportWriter::Finish() {
  page_.FinishReport();
}

void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TCheckRangeRead& readRange) {
  TCheckbookReportWriter writer(out, range, fileName);
  ForEachRecordInBlocks(count, readRange, [&](const TCheckRec& rec) { writer.Record(rec); });
  writer.Finish();
}

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range,
                                              const std::string& fileName) {
  TLineList list;
  TCheckbookReportWriter writer(list, range, fileName);
  for (const TCheckRec& rec : recs) writer.Record(rec);
  writer.Finish();
  return list.Lines;
}
