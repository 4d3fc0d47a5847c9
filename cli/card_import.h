#pragma once
// A card statement into the card register: the card it goes to, and what it adds there,
// matched against the card's records the way a checkbook import matches its register.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/import_plan.h"
#include "cli/statement.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"

namespace cli {

// The card `typed` names: its number, or a part of its description or bank name (ignoring
// ASCII case) that only one card has. Card -1, with the problem naming the candidates,
// when it names none or several.
struct CardChoice {
  int16_t Card = -1;
  std::string Problem;
};
CardChoice PickCard(const std::vector<TCardRec>& cards, const std::string& typed);

struct CardImportPlan {
  std::vector<TCardTransRec> Inserts;         // in statement date order, Running still to be made
  std::vector<std::string> InsertCategories;  // each one's category from the statement, or empty
  int32_t First = 0;                          // where the first insert lands
  int AlreadyThere = 0;  // lines the card already holds (typed by hand or imported)
  bool Ok = true;
  StatementError Error;
};

// Each line (money in positive: a purchase negative, a payment positive) against the
// records of card `cardNo` in `all` (the whole file): the same date, amount and description,
// then the same amount within kMatchDays, as PlanImport matches (a record of the card is
// settled, so one that carries the bank's text for the line is not near-matched). Lines
// without a record become transactions signed as the entry dialog signs them for a card
// with or without a limit. Refused as PlanImport refuses, and when the file would pass
// kMaxRecords.
CardImportPlan PlanCardImport(const std::vector<TCardTransRec>& all, int16_t cardNo,
                              const TCardRec& card, const std::vector<StatementLine>& lines);

// Inserts the transactions after the card's others and recomputes the card's running
// values, as one operation. False, with nothing written, when a running value would leave
// the range of the 6-byte real. With `categories`, the inserted transactions get the
// statement's categories as their own.
bool ApplyCardImport(TCardTransFile& file, const CardImportPlan& plan, int16_t cardNo,
                     bool categories = false);

}  // namespace cli
