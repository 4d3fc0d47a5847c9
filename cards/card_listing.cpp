/*
 * Prints the cards straight from their stored bytes while a notice shows; without a ready printer,
 * nothing is printed.
 */
#include "cards/card_dialog.h"
#include "cards/card_listing_text.h"
#include "ui/report_print.h"

void TCardDialog::PrintCards() {
  if (!PrinterReady()) return;
  auto notice = ShowPrintingNotice();
  TPrinterSink printer;
  WriteCardListing(printer, CardFile.Count(),
                   [this](int32_t first, int32_t n) { return CardFile.ReadBytes(first, n); });
  HidePrintingNotice(std::move(notice));
}
