/*
 * Puts a schedule's dates, recurrence, end, amount and type into words and columns; the functions
 * keep no state, and those for amount and type first look at which register the schedule books in.
 */
#include "app/schedule_text.h"

#include <array>

#include "cardtrans/card_trans_entry.h"
#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

namespace {

// Indexed by TScheduleRec::Weekday, so Sunday must stay at 0.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

}  // namespace

std::string ScheduleDateText(const TDate& d) {
  // March 5, 2027 gives " 3/ 5/2027", which keeps dates aligned in a list.
  return IntStr(d.Month, 2) + "/" + IntStr(d.Day, 2) + "/" + IntStr(d.Year, 4);
}

std::string RecurrenceText(const TScheduleRec& s) {
  const std::string every = s.Interval == 1 ? "" : "every " + std::to_string(s.Interval) + " ";
  switch (s.Freq) {
    case sfWeeks:
      // The remainder keeps the index inside the seven names. An interval of 1 reads "weekly on
      // Friday", 2 reads "every 2 weeks on Friday".
      return (s.Interval == 1 ? std::string("weekly") : every + "weeks") + " on " +
             kWeekdays[s.Weekday % 7];
    case sfMonths:
      return (s.Interval == 1 ? std::string("monthly") : every + "months") + " on " +
             (s.MonthDay == kLastDayOfMonth ? std::string("the last day")
                                            : "day " + std::to_string(s.MonthDay));
    default:
      return "yearly on " + std::to_string(s.First.Month) + "/" + std::to_string(s.First.Day);
  }
}

std::string EndText(const TScheduleRec& s) {
  switch (s.End) {
    case seAfterCount:
      return "after " + std::to_string(s.EndCount) + (s.EndCount == 1 ? " time" : " times");
    case seOnDate:
      return "on " + ScheduleDateText(s.EndDate);
    default:
      return "never";
  }
}

std::string BookedAmountText(const TScheduleRec& s, const std::vector<TCardRec>& cards, int width) {
  if (s.Register == skCheckbook) return AmountStr(SignedAmount(s.TransType, s.Amount), width);
  const bool known = s.CardNo >= 0 && static_cast<std::size_t>(s.CardNo) < cards.size();
  // SignedCardAmount also wants the card's credit limit; for a card not in the list a default
  // Real48 is passed, so a text still comes out.
  const Real48 limit = known ? cards[static_cast<std::size_t>(s.CardNo)].CreditLimit : Real48();
  return AmountStr(SignedCardAmount(s.TransType, s.Amount, limit), width);
}

std::string TypeText(const TScheduleRec& s) {
  return std::string(s.Register == skCheckbook ? CheckTypeName(s.TransType)
                                               : CardTransTypeName(s.TransType));
}
