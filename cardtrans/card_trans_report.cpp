/*
 * Prints the transactions of a chosen date range: a notice stays up while WriteCardTransReport
 * pulls record bytes and cards through two callbacks and sends the rows to the printer.
 */
#include "cardtrans/card_trans_report_text.h"
#include "cardtrans/card_trans_view.h"
#include "tv/windows/dialog.h"
#include "ui/report_print.h"

void TCardTransView::PrintTransactions() {
  const std::optional<TDateRange> chosen = SelectDateRange();
  if (!chosen || !PrinterReady()) return;
  const TDateRange& range = *chosen;
  auto notice = ShowPrintingNotice(range);
  TPrinterSink printer;
  WriteCardTransReport(
      printer, range, FileName, TransFile.Count(),
      [this](int32_t first, int32_t n) { return TransFile.ReadBytes(first, n); },
      [this](int32_t cardNo, TCardRec& card) {
        // A card no longer in the card file has no name to print.
        if (CardCount() > 0 && CardFile.Holds(cardNo)) {
          // CardCount() is 0 while the card file is not open, so Holds is never asked then.
          CardFile.Read(cardNo, card);
        } else {
          card = TCardRec{};
        }
      });
  HidePrintingNotice(std::move(notice));
}
