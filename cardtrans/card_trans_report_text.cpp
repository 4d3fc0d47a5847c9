#include "cardtrans/card_trans_report_text.h"

#include <algorithm>

#include "common/convert.h"

namespace {

std::string CardText(const TCardTransRec& rec, const TCardRec& card) {
  if (rec.CardNo == DeletedCard) return "DELETED CARD";
  std::string text(card.BankName.View().substr(0, 10));
  text.append(card.Description.View().substr(0, 10));
  return text;
}

std::string_view EndMarker(const TCardTransRec& rec, const TCardRec& card) {
  if (rec.CardNo == DeletedCard) return "|DEL";
  return card.CreditLimit.IsZero() ? "|BAL" : "|CA";
}

}  // namespace

std::string CardTransReportLine(const TCardTransRec& rec, const TCardRec& card) {
  std::string line;
  line.reserve(80);
  line += IntStr(rec.Month, 2);
  line += '/';
  line += IntStr(rec.Day, 2);
  line += '/';
  line += IntStr(rec.Year, 4);
  line += '|';
  line += CardTransReportName(rec.TransType);
  line += '|';
  line += RightAlign(CardText(rec, card), 20);
  line += '|';
  line += RightAlign(rec.Description.View().substr(0, 11), 11);
  line += "| $";
  line += AmountStr(rec.Amount, 10);
  line += "| $";
  line += AmountStr(rec.Running, 10);
  line += EndMarker(rec, card);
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
  for (int32_t i = 0; i < count; ++i) {
    readTrans(i, rec);
    if (!InDateRange(rec.Year, rec.Month, rec.Day, range)) continue;
    if (rec.CardNo != DeletedCard) readCard(rec.CardNo, card);
    out.Line(CardTransReportLine(rec, card));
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
