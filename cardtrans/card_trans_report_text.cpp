#include "cardtrans/card_trans_report_text.h"

#include <algorithm>

#include "common/convert.h"

namespace {

// The first 10 characters of the bank name directly followed by the first 10 of the card's
// description, right-aligned in 20 columns.
void AppendCardText(std::string& line, const TCardTransRec& rec, const TCardRec& card) {
  if (rec.CardNo == DeletedCard) {
    AppendRight(line, "DELETED CARD", 20);
    return;
  }
  const std::string_view bank = card.BankName.View().substr(0, 10);
  const std::string_view desc = card.Description.View().substr(0, 10);
  line.append(20 - bank.size() - desc.size(), ' ');
  line.append(bank);
  line.append(desc);
}

std::string_view EndMarker(const TCardTransRec& rec, const TCardRec& card) {
  if (rec.CardNo == DeletedCard) return "|DEL";
  return card.CreditLimit.IsZero() ? "|BAL" : "|CA";
}

}  // namespace

void AppendCardTransReportLine(std::string& line, const TCardTransRec& rec, const TCardRec& card) {
  AppendInt(line, rec.Month, 2);
  line += '/';
  AppendInt(line, rec.Day, 2);
  line += '/';
  AppendInt(line, rec.Year, 4);
  line += '|';
  line += CardTransReportName(rec.TransType);
  line += '|';
  AppendCardText(line, rec, card);
  line += '|';
  AppendRight(line, rec.Description.View().substr(0, 11), 11);
  line += "| $";
  AppendAmount(line, rec.Amount, 10);
  line += "| $";
  AppendAmount(line, rec.Running, 10);
  line += EndMarker(rec, card);
}

std::string CardTransReportLine(const TCardTransRec& rec, const TCardRec& card) {
  std::string line;
  AppendCardTransReportLine(line, rec, card);
  return line;
}

void WriteCardTransReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count,
                          const std::function<void(int32_t, TCardTransRec&)>& readTrans,
                          const std::function<void(int32_t, TCardRec&)>& readCard) {
  TReportPage page(out, std::string(kCardTransReportTitle), fileName);
  page.PrintHeading(kCardTransReportHeader);
  TCardTransRec rec;
  TCardRec card;
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    readTrans(i, rec);
    if (!InDateRange(rec.Year, rec.Month, rec.Day, range)) continue;
    if (rec.CardNo != DeletedCard) readCard(rec.CardNo, card);
    line.clear();
    AppendCardTransReportLine(line, rec, card);
    out.Line(line);
    page.CountLine(kCardTransReportHeader);
  }
  page.FinishReport();
}

std::vector<std::string> CardTransReportLines(const std::vector<TCardTransRec>& trans,
                                              const std::vector<TCardRec>& cards,
                                              const TDateRange& range,
                                              const std::string& fileName) {
  TLineList list;
  WriteCardTransReport(
      list, range, fileName, static_cast<int32_t>(trans.size()),
      [&](int32_t i, TCardTransRec& rec) { rec = trans[static_cast<std::size_t>(i)]; },
      [&](int32_t i, TCardRec& card) {
        if (cards.empty()) return;
        const auto last = static_cast<int32_t>(cards.size()) - 1;
        card = cards[static_cast<std::size_t>(std::clamp(i, 0, last))];
      });
  return list.Lines;
}
