#include "checkbook/checkbook_report_text.h"

#include "common/convert.h"

void AppendCheckbookReportLine(std::string& line, const TCheckRec& rec) {
  AppendInt(line, rec.Month, 2);
  line += '/';
  AppendInt(line, rec.Day, 2);
  line += '/';
  AppendInt(line, rec.Year, 4);
  if (rec.CheckNum != 0) {
    line += '|';
    AppendInt(line, rec.CheckNum, 4);
    line += "| ";
  } else {
    line += "|    | ";
  }
  AppendRight(line, CheckTypeReportName(rec.TransType), 11);
  line += " | ";
  AppendRight(line, rec.Description.View(), 20);
  line += "| $";
  AppendAmount(line, rec.Amount, 10);
  line += "| $";
  AppendAmount(line, rec.Balance, 10);
  line += rec.Paid != 0 ? "| *" : "|";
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
