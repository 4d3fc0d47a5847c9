/*
 * Works out what each card's last statement asks for and which statements deserve a warning.
 * CardStatements matches due-date records to cards by position and transactions by card number,
 * finds the closing and due dates, and sums what is owed. UnpaidCardNotes takes those statements,
 * drops the ones that are settled, not due soon or covered by a schedule, and words the rest.
 * Nothing is kept between calls, and the caller supplies today's date.
 */
#include "app/card_due_rules.h"

#include <algorithm>

#include "app/schedule_text.h"
#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "data/recurrence.h"

namespace {

constexpr int kNoticeDays = 3;

// Day 31 becomes 30 in April and 28 or 29 in February.
TDate OnDay(int year, int month, uint8_t day) {
  const int d = std::min<int>(day, DaysInMonth(year, month));
  return TDate{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(d)};
}

TDate MonthBefore(const TDate& d, uint8_t day) {
  return d.Month == 1 ? OnDay(d.Year - 1, 12, day) : OnDay(d.Year, d.Month - 1, day);
}

// Uses the wanted day, not d.Day, so a day shortened in one month comes back in the next: from 28
// February, day 31 gives 31 March.
TDate MonthAfter(const TDate& d, uint8_t day) {
  return d.Month == 12 ? OnDay(d.Year + 1, 1, day) : OnDay(d.Year, d.Month + 1, day);
}

// What a transaction adds to what the card owes: with a limit the running value is the
// credit left, without one it is what is owed.
double Owed(const TCardTransRec& t, bool hasLimit) {
  return hasLimit ? -t.Amount.ToDouble() : t.Amount.ToDouble();
}

bool PaysCard(uint16_t type) {
  return type == ttPayment || type == ttCredit;
}

}  // namespace

// With day 25, 10 March gives 25 February, while 25 March itself gives 25 March.
TDate LastClosingOn(uint8_t day, const TDate& today) {
  const TDate here = OnDay(today.Year, today.Month, day);
  return today < here ? MonthBefore(today, day) : here;
}

// Strictly after the closing: from 25 March, day 28 gives 28 March, but day 25 or 15 falls in
// April.
TDate DueAfter(const TDate& closing, uint8_t day) {
  const TDate here = OnDay(closing.Year, closing.Month, day);
  return closing < here ? here : MonthAfter(closing, day);
}

std::vector<TCardStatement> CardStatements(const std::vector<TCardRec>& cards,
                                           const std::vector<TCardTransRec>& trans,
                                           const std::vector<TCardDueRec>& due,
                                           const TDate& today) {
  std::vector<TCardStatement> out;
  // Stops at the shorter list, as cards beyond the end of `due` have no days on record.
  for (std::size_t c = 0; c < cards.size() && c < due.size(); ++c) {
    if (!due[c].Given()) continue;
    TCardStatement s;
    s.CardNo = static_cast<int32_t>(c);
    s.Label = cards[c].Description.Str();
    s.Closing = LastClosingOn(due[c].ClosingDay, today);
    s.DueOn = DueAfter(s.Closing, due[c].DueDay);
    const bool hasLimit = !cards[c].CreditLimit.IsZero();
    double owed = 0;
    // For a closing on 25 March, 100 owed from 20 March counts, a charge of 40 on 28 March does
    // not, and a payment on 2 April that adds -30 does, which leaves 70.
    for (const TCardTransRec& t : trans) {
      if (t.CardNo != s.CardNo) continue;
      const TDate d{t.Year, t.Month, t.Day};
      // Everything up to the closing day; after it, only what pays the statement.
      if (!(s.Closing < d) || PaysCard(t.TransType)) owed += Owed(t, hasLimit);
    }
    // An overpaid card asks for 0, not for a negative amount.
    s.Balance = std::max(owed, 0.0);
    out.push_back(s);
  }
  return out;
}

bool PaymentScheduled(const std::vector<TScheduleRec>& recs, int32_t cardNo, const TDate& by) {
  return std::any_of(recs.begin(), recs.end(), [&](const TScheduleRec& s) {
    const bool pays =
        s.Register == skCard ? s.TransType == ttPayment : s.TransType == ctCardPayment;
    // Looking at the next occurrence is enough, since later ones cannot come sooner. The amount is
    // not compared, so a part payment counts as scheduled.
    const std::optional<TDate> next = NextOccurrence(s);
    return pays && s.CardNo == cardNo && next && !(by < *next);
  });
}

std::vector<std::string> UnpaidCardNotes(const std::vector<TCardStatement>& statements,
                                         const std::vector<TScheduleRec>& recs,
                                         const TDate& today) {
  std::vector<std::string> notes;
  const TDate soon = AddDays(today, kNoticeDays);
  for (const TCardStatement& s : statements) {
    // Both ends of the period count: on 10 March, due dates from 10 to 13 March pass. Less than
    // half a cent is treated as nothing owed, as sums of doubles can leave a tiny rest.
    if (s.Balance < 0.005 || soon < s.DueOn || s.DueOn < today) continue;
    if (PaymentScheduled(recs, s.CardNo, s.DueOn)) continue;
    std::string due = ScheduleDateText(s.DueOn);
    due.erase(0, due.find_first_not_of(' '));
    std::string amount = AmountStr(s.Balance, 0);
    std::string note = "Card ";
    note += s.Label;
    note += ": ";
    note += amount;
    note += " due ";
    note += due;
    note += ", not paid or scheduled";
    notes.push_back(std::move(note));
  }
  return notes;
}
