#pragma once
// Registers written out as CSV (RFC 4180), QIF or a ledger journal (hledger, ledger).
#include <string>
#include <vector>

#include "cli/options.h"
#include "common/date_range.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

namespace cli {

struct CheckbookExport {
  std::string Name;                // file name without extension: assets:checking:NAME
  std::vector<TCheckRec> Records;  // the whole register, in file order
  std::vector<TCardRec> Cards;     // to name the card a card payment went to
  // Each record's category (UTF-8, empty for none), where the folder keeps categories;
  // empty without them, and the exports are then as they always were.
  std::vector<std::string> Categories;
};

struct CardExport {
  std::vector<TCardTransRec> Records;  // the whole file, in file order
  std::vector<TCardRec> Cards;
  std::vector<std::string> Categories;  // as a checkbook's
};

// Every checkbook of the data folder with the card register, as one set of books.
struct BooksExport {
  std::vector<CheckbookExport> Checkbooks;  // each with the folder's cards
  CardExport Cards;                         // no records when the folder holds no card register
};

// The position of the first record dated in `range` whose amount no export can write as it
// is (bad bytes: beyond 10^15), or -1. Every format refuses such a register alike.
int32_t UnwritableRecord(const std::vector<TCheckRec>& recs, const TDateRange& range);
int32_t UnwritableRecord(const std::vector<TCardTransRec>& recs, const TDateRange& range);

// The records dated in `range` (both ends included), each with its stored running value.
std::string ExportCheckbook(const CheckbookExport& book, ExportFormat format,
                            const TDateRange& range);
std::string ExportCards(const CardExport& cards, ExportFormat format, const TDateRange& range);
// The checkbooks, then the cards. A check that paid a card is the payment: the card's own
// record of it (the payment check entry booked there, same card, date and amount) is left
// out, so each payment is counted once; the check books against the card's account.
std::string ExportBooks(const BooksExport& books, ExportFormat format, const TDateRange& range);

}  // namespace cli
