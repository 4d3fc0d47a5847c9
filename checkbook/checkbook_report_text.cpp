#include "checkbook/checkbook_report_text.h"

#include "common/convert.h"

void AppendCheckbookReportLine(std::string& line, const TCheckRec& rec) {
  // Built in place and appended once: the report writes one such line per record. The
  // widest line: three 5-digit date fields, a 6-character check number, the type and the
  // description, two amounts and the separators come to less than 180 characters.
  char buf[256];
  char* p = buf;
  p = PutInt(p, rec.Month, 2);
  *p++ = '/';
  p = PutInt(p, rec.Day, 2);
  *p++ = '/';
  p = PutInt(p, rec.Year, 4);
  if (rec.CheckNum != 0) {
    *p++ = '|';
    p = PutInt(p, rec.CheckNum, 4);
    p = PutText(p, "| ");
  } else {
    p = PutText(p, "|    | ");
  }
  p = PutRight(p, CheckTypeReportName(rec.TransType), 11);
  p = PutText(p, " | ");
  p = PutRight(p, rec.Description.View(), 20);
  p = PutText(p, "| $");
  p = PutAmount(p, rec.Amount, 10);
  p = PutText(p, "| $");
  p = PutAmount(p, rec.Balance, 10);
  p = PutText(p, rec.Paid != 0 ? "| *" : "|");
  line.append(buf, static_cast<std::size_t>(p - buf));
}

std::string CheckbookReportLine(const TCheckRec& rec) {
  std::string line;
  AppendCheckbookReportLine(line, rec);
  return line;
}

void WriteCheckbookReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const std::function<void(int32_t, TCheckRec&)>& read) {
  TReportPage page(out, std::string(kCheckbookReportTitle), fileName);
  page.PrintHeading(kCheckbookReportHeader);
  TCheckRec rec;
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    read(i, rec);
    if (!InDateRange(rec.Year, rec.Month, rec.Day, range)) continue;
    line.clear();
    AppendCheckbookReportLine(line, rec);
    out.Line(line);
    page.CountLine(kCheckbookReportRepeatedHeader);
  }
  page.FinishReport();
}

std::vector<std::string> CheckbookReportLines(const std::vector<TCheckRec>& recs,
                                              const TDateRange& range,
                                              const std::string& fileName) {
  TLineList list;
  WriteCheckbookReport(list, range, fileName, static_cast<int32_t>(recs.size()),
                       [&](int32_t i, TCheckRec& rec) { rec = recs[static_cast<std::size_t>(i)]; });
  return list.Lines;
}
