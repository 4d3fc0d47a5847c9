#pragma once
// What a card owes by its due date: the statement closes on its closing day each month and
// is due on the due day after it. The statement balance is what was charged up to the last
// closing day less what was paid or credited since.
#include <cstdint>
#include <string>
#include <vector>

#include "common/date.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/due_dates_file.h"
#include "data/schedule_rec.h"

struct TCardStatement {
  int32_t CardNo = 0;
  std::string Label;
  TDate Closing;       // the last closing day, today or before
  TDate DueOn;         // the due day after it
  double Balance = 0;  // what the statement asks for, never below 0
};

// The last date on or before `today` that falls on `day` of its month (a short month's last
// day for a later day).
TDate LastClosingOn(uint8_t day, const TDate& today);
// The first date after `closing` on `day` of its month.
TDate DueAfter(const TDate& closing, uint8_t day);

// The statements of the cards whose days are given.
std::vector<TCardStatement> CardStatements(const std::vector<TCardRec>& cards,
                                           const std::vector<TCardTransRec>& trans,
                                           const std::vector<TCardDueRec>& due, const TDate& today);

// Whether a schedule pays card `cardNo` by `by` (a card payment by check or a payment on the
// card register, not yet entered).
bool PaymentScheduled(const std::vector<TScheduleRec>& recs, int32_t cardNo, const TDate& by);

// For the due dialog: each card payment due within three days of `today` that is neither
// paid nor scheduled, in a line.
std::vector<std::string> UnpaidCardNotes(const std::vector<TCardStatement>& statements,
                                         const std::vector<TScheduleRec>& recs, const TDate& today);
