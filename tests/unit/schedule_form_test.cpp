// The schedule dialog's texts: what they make of a schedule, what is refused and where the
// cursor goes back; and the card statements' dates at the ends of months.
#include "app/schedule_form.h"

#include <gtest/gtest.h>

#include <string>

#include "app/card_due_rules.h"
#include "checkbook/check_entry_rules.h"
#include "sys/clock.h"

namespace {

// Holds only entries that are accepted, so a refusal test can spoil one and know that the refusal
// comes from that change.
TScheduleForm Filled() {
  TScheduleForm f;
  f.Account = "HOME";
  f.Description = "RENT";
  f.Amount = "950.25";
  f.Number = "101";
  f.Every = "1";
  f.Unit = sfMonths;
  f.First = "1/31/2027";
  f.Day = "last";
  f.End = seAfterCount;
  f.EndValue = "12";
  f.Type = ctWriteCheck;
  return f;
}

TEST(ScheduleForm, ReadsWhatTheDialogHolds) {
  TScheduleRec r;
  // Set before the read and checked after it: the reader fills r in place, and starting from a
  // blank record would lose this date.
  r.LastDone = {2027, 1, 3};
  ASSERT_FALSE(ReadScheduleForm(Filled(), skCheckbook, 0, r));
  EXPECT_EQ(r.Checkbook.Str(), "HOME.CKB");
  EXPECT_EQ(r.Amount, Real48::FromDouble(950.25));
  EXPECT_EQ(r.CheckNum, 101);
  EXPECT_EQ(r.MonthDay, kLastDayOfMonth);
  EXPECT_EQ(r.First, (TDate{2027, 1, 31}));
  EXPECT_EQ(r.EndCount, 12);
  EXPECT_EQ(r.LastDone, (TDate{2027, 1, 3})) << "an edit keeps what was dealt with";
  // Shown again, the same schedule comes back.
  TScheduleRec again = r;
  // again starts as a copy of r, so a field the form does not carry matches anyway; the comparison
  // tests those that go to text and back.
  ASSERT_FALSE(ReadScheduleForm(ScheduleFormOf(r), skCheckbook, 0, again));
  EXPECT_EQ(again, r);
}

// change is a plain function pointer, so the lambdas in the table may capture nothing. field is a
// position within the register's own dialog: Every is 4 for a checkbook but 3 for a card.
struct Refusal {
  const char* name;
  void (*change)(TScheduleForm&);
  uint8_t reg;
  std::size_t field;
  const char* text;
};

const Refusal kRefusals[] = {
    {"folder in the name", [](TScheduleForm& f) { f.Account = "../x"; }, skCheckbook, 0,
     "Checkbook: ../x is not a checkbook of the data folder"},
    {"no such card", [](TScheduleForm& f) { f.Account = "3"; }, skCard, 0,
     "Card: 3 is not the number of a card"},
    {"amount", [](TScheduleForm& f) { f.Amount = "abc"; }, skCheckbook, 2,
     "Amount: abc is not an amount"},
    {"every 0", [](TScheduleForm& f) { f.Every = "0"; }, skCheckbook, 4,
     "Every: 0 is not a number from 1 to 120"},
    {"weeks",
     [](TScheduleForm& f) {
       // Account must become a card number, because HOME names a checkbook. The unit sets the
       // limit: 53 would pass for months, which go to 120, but not for weeks.
       f.Account = "1";
       f.Unit = sfWeeks;
       f.Every = "53";
     },
     skCard, 3, "Every: 53 is not a number from 1 to 52"},
    {"first date", [](TScheduleForm& f) { f.First = "2/30/2027"; }, skCheckbook, 5,
     "First date: 2/30/2027 is not a date"},
    {"day", [](TScheduleForm& f) { f.Day = "32"; }, skCheckbook, 6,
     "Day: 32 is not a day from 1 to 31 or last"},
    {"times", [](TScheduleForm& f) { f.EndValue = "0"; }, skCheckbook, 7,
     "Times: 0 is not a number from 1 to 9999"},
};

TEST(ScheduleForm, RefusesWhatIsNotASchedulePointingAtItsField) {
  for (const Refusal& c : kRefusals) {
    TScheduleForm f = Filled();
    c.change(f);
    TScheduleRec r;
    // With 2 as the third argument, card 1 of the weeks case passes and card 3 is refused.
    const TFieldCheck refused = ReadScheduleForm(f, c.reg, 2, r);
    ASSERT_TRUE(refused) << c.name;
    EXPECT_EQ(refused->Field, c.field) << c.name;
    EXPECT_EQ(refused->Text, c.text) << c.name;
  }
}

TEST(CardStatement, ClosingAndDueDaysAtTheEndsOfMonths) {
  // A day the month lacks becomes its last day, and a closing on the given date itself counts. On
  // 1/5 the 10th has not come yet, so December's closing is the last.
  EXPECT_EQ(LastClosingOn(31, {2027, 3, 15}), (TDate{2027, 2, 28}));
  EXPECT_EQ(LastClosingOn(31, {2027, 3, 31}), (TDate{2027, 3, 31}));
  EXPECT_EQ(LastClosingOn(10, {2027, 1, 5}), (TDate{2026, 12, 10}));
  // On the 25th the 20th is already past, so the due day moves to February; on the 5th it is still
  // ahead.
  EXPECT_EQ(DueAfter({2027, 1, 25}, 20), (TDate{2027, 2, 20}));
  EXPECT_EQ(DueAfter({2027, 1, 5}, 20), (TDate{2027, 1, 20}));
  EXPECT_EQ(DueAfter({2028, 1, 31}, 30), (TDate{2028, 2, 29}));
}

TEST(CardStatement, WhatWasChargedToTheClosingDayLessWhatWasPaidSince) {
  TCardRec gold;
  gold.Description = "GOLD";
  gold.CreditLimit = Real48::FromDouble(1000);
  const auto trans = [](uint16_t type, TDate d, double amount) {
    TCardTransRec t;
    t.TransType = type;
    t.Year = d.Year;
    t.Month = d.Month;
    t.Day = d.Day;
    t.Amount = Real48::FromDouble(amount);
    return t;
  };
  // With a limit, a purchase lowers the credit left: its amount is negative.
  const std::vector<TCardTransRec> recs{
      trans(ttPurchase, {1992, 5, 20}, -300), trans(ttPayment, {1992, 6, 1}, 100),
      trans(ttPurchase, {1992, 6, 12}, -50), trans(ttPayment, {1992, 6, 13}, 20)};
  // The purchase of 6/12 comes after the closing of 6/10 and is left out, while the payment of
  // 6/13 still lowers the balance.
  const std::vector<TCardStatement> s =
      CardStatements({gold}, recs, {TCardDueRec{10, 17}}, {1992, 6, 15});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Closing, (TDate{1992, 6, 10}));
  EXPECT_EQ(s[0].DueOn, (TDate{1992, 6, 17}));
  EXPECT_DOUBLE_EQ(s[0].Balance, 180) << "300 charged less 100 paid, less 20 paid since";
  EXPECT_EQ(UnpaidCardNotes(s, {}, {1992, 6, 15}),
            (std::vector<std::string>{"Card GOLD: 180.00 due 6/17/1992, not paid or scheduled"}));
  // The statement is the same and only today differs: 6/17 is two days after 6/15 but four after
  // 6/13.
  EXPECT_TRUE(UnpaidCardNotes(s, {}, {1992, 6, 13}).empty()) << "more than three days ahead";
}

}  // namespace
