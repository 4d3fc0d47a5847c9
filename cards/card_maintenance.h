#pragma once
// What Add, Edit and Delete Card do to the files, apart from their dialogs: the card dialog
// calls these, and so can code that has no screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/entry_fields.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"

// A card from the texts of the Add/Edit Card dialog, or why they are refused: the limit is
// money rounded to the cent ("5,000" is 5000.00); an empty limit is 0, no limit; any other
// text that is not an amount is refused ("Credit Limit: abc is not an amount", Field 1).
TFieldCheck ReadCardTexts(std::string_view descText, std::string_view limitText,
                          std::string_view bankText, TCardRec& out);
// The same for texts known to be good (a limit that is refused gives 0).
TCardRec CardFromTexts(std::string_view descText, std::string_view limitText,
                       std::string_view bankText);

// Rewrites card `s` with `newCard`, then opens `trans` on the card transaction file: when the
// card changed between having a limit and having none, the amounts of its transactions are
// negated; its running values are recomputed in every case and `trans` is closed again.
// All of it is one operation. Returns the outcome of opening the transaction file: when the
// file is missing (2) the card alone is rewritten; after any other failure nothing is.
int UpdateCard(TCardFile& cards, TCardTransFile& trans, int32_t s, const TCardRec& newCard);

// Whether UpdateCard would keep every running value of card `s` storable. Opens `trans`
// for the check and closes it again; true when it cannot be opened (UpdateCard then
// touches no transaction). Leaves the pending I/O outcome as it was.
bool CardUpdateFits(TCardTransFile& trans, int32_t s, const TCardRec& oldCard,
                    const TCardRec& newCard);

// Deletes card `s`, then opens `trans` on the card transaction file: the card's transactions
// are marked with DeletedCard and moved to the end, and the transactions of later cards are
// renumbered to match, and so are the due dates and schedules kept by card number
// (data/card_keyed.h). All of it is one operation. Returns the outcome of opening the
// transaction file: when the file is missing (2) the card alone is deleted; after any other
// failure, or when the files kept by card number cannot follow, nothing is; `refusedFile`,
// when given, then names the file that refused (else it is left alone).
int RemoveCard(TCardFile& cards, TCardTransFile& trans, int32_t s,
               std::string* refusedFile = nullptr);
