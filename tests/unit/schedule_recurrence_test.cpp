// When schedules come: every kind of recurrence at the edges of the calendar, the end after
// N times or on a date, and what is due after a long gap; and the schedule record's bytes.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "data/recurrence.h"
#include "data/schedule_file.h"

namespace {

TScheduleRec Monthly(TDate first, uint8_t day, uint16_t every = 1) {
  TScheduleRec s;
  s.Freq = sfMonths;
  s.Interval = every;
  s.MonthDay = day;
  s.First = first;
  return s;
}

// Weekdays count from Monday as 1, so the 5 used in the cases is Friday.
TScheduleRec Weekly(TDate first, uint8_t weekday, uint16_t every) {
  TScheduleRec s;
  s.Freq = sfWeeks;
  s.Interval = every;
  s.Weekday = weekday;
  s.First = first;
  return s;
}

// Sets neither interval nor month day: the month and day come from First, and the record's default
// interval is relied on to mean every year.
TScheduleRec Yearly(TDate first) {
  TScheduleRec s;
  s.Freq = sfYears;
  s.First = first;
  return s;
}

// Walks from the first open date, each step asking for the one after the last. It stops after n
// dates or when the schedule has ended, so the list can be shorter than n.
std::vector<TDate> FirstDates(const TScheduleRec& s, int n) {
  std::vector<TDate> out;
  for (std::optional<TDate> d = NextOccurrence(s); d && static_cast<int>(out.size()) < n;
       d = OccurrenceAfter(s, d))
    out.push_back(*d);
  return out;
}

struct RecurrenceCase {
  const char* name;
  TScheduleRec schedule;
  std::vector<TDate> dates;
};

class RecurrenceTest : public testing::TestWithParam<RecurrenceCase> {};

TEST_P(RecurrenceTest, ComesOnTheseDates) {
  const RecurrenceCase& c = GetParam();
  // Asks for one date more than expected, so a schedule that runs on past its end fails the
  // comparison. For the case without dates it asks for one and must get none.
  EXPECT_EQ(FirstDates(c.schedule, static_cast<int>(c.dates.size()) + 1), c.dates);
}

// Only the value that belongs to the kind of end matters; cases that end on a date pass 0 as the
// count.
TScheduleRec Ending(TScheduleRec s, uint8_t end, uint16_t count, TDate on = {}) {
  s.End = end;
  s.EndCount = count;
  s.EndDate = on;
  return s;
}

// The end date itself still counts, as 3/12 shows. For 29 February, 2031 gives the 28th and 2032
// the 29th again, so the shortened day is not carried on to later years. Every two weeks from
// Friday 12/24 gives 1/7, 1/21 and 2/4, without a restart at the new year.
const RecurrenceCase kRecurrences[] = {
    // The 31st takes the last day of a short month and is the 31st again after it.
    {"month end",
     Ending(Monthly({2027, 1, 31}, 31), seAfterCount, 5),
     {{2027, 1, 31}, {2027, 2, 28}, {2027, 3, 31}, {2027, 4, 30}, {2027, 5, 31}}},
    {"month end in a leap year",
     Ending(Monthly({2028, 1, 15}, 30), seAfterCount, 3),
     {{2028, 1, 30}, {2028, 2, 29}, {2028, 3, 30}}},
    {"last day of the month",
     Ending(Monthly({2028, 2, 1}, kLastDayOfMonth), seAfterCount, 3),
     {{2028, 2, 29}, {2028, 3, 31}, {2028, 4, 30}}},
    // A day already past in the first month starts the month after.
    {"day before the first date",
     Ending(Monthly({2027, 3, 20}, 5, 2), seAfterCount, 3),
     {{2027, 4, 5}, {2027, 6, 5}, {2027, 8, 5}}},
    {"29 February every year",
     Ending(Yearly({2028, 2, 29}), seAfterCount, 5),
     {{2028, 2, 29}, {2029, 2, 28}, {2030, 2, 28}, {2031, 2, 28}, {2032, 2, 29}}},
    // 2027-12-20 is a Monday; Fridays every two weeks across the new year.
    {"every 2 weeks across a year end",
     Ending(Weekly({2027, 12, 20}, 5, 2), seAfterCount, 4),
     {{2027, 12, 24}, {2028, 1, 7}, {2028, 1, 21}, {2028, 2, 4}}},
    {"weekly on the first date's weekday",
     Ending(Weekly({2027, 2, 26}, 5, 1), seOnDate, 0, {2027, 3, 12}),
     {{2027, 2, 26}, {2027, 3, 5}, {2027, 3, 12}}},
    {"end after 1", Ending(Monthly({2027, 1, 1}, 1), seAfterCount, 1), {{2027, 1, 1}}},
    {"end on a date before the first",
     Ending(Monthly({2027, 5, 1}, 1), seOnDate, 0, {2027, 4, 30}),
     {}},
};

INSTANTIATE_TEST_SUITE_P(Schedules, RecurrenceTest, testing::ValuesIn(kRecurrences),
                         [](const auto& testCase) {
                           std::string n = testCase.param.name;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "end after 1" becomes end_after_1. The names must stay different
                           // after the change. The cast matters because isalnum is undefined for
                           // negative char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Recurrence, AfterALongGapEachMissedDateIsDueOnce) {
  TScheduleRec rent = Monthly({2025, 1, 1}, 1);
  // This date is dealt with, so the due ones begin after it, with October.
  rent.LastDone = {2026, 9, 1};
  const std::vector<TDate> due = DueDates(rent, {2027, 1, 4}, 100);
  EXPECT_EQ(due, (std::vector<TDate>{{2026, 10, 1}, {2026, 11, 1}, {2026, 12, 1}, {2027, 1, 1}}));
  // Dealt with, none is offered again.
  rent.LastDone = due.back();
  EXPECT_TRUE(DueDates(rent, {2027, 1, 4}, 100).empty());
  // Looks past today: the next date comes from LastDone alone, whether it is due yet or not.
  EXPECT_EQ(NextOccurrence(rent), (TDate{2027, 2, 1}));
}

// Three times from 10/15 means 10/15, 11/15 and 12/15. With November done only December is left;
// counting from LastDone would offer dates in 2027 as well.
TEST(Recurrence, AnEndAfterNCountsFromTheFirstDateNotFromWhatWasDone) {
  TScheduleRec loan = Ending(Monthly({2026, 10, 15}, 15), seAfterCount, 3);
  EXPECT_EQ(DueDates(loan, {2027, 6, 1}, 100).size(), 3u);
  loan.LastDone = {2026, 11, 15};
  EXPECT_EQ(DueDates(loan, {2027, 6, 1}, 100), (std::vector<TDate>{{2026, 12, 15}}));
  loan.LastDone = {2026, 12, 15};
  EXPECT_FALSE(NextOccurrence(loan));
}

TEST(Recurrence, DatesOfTheCalendar) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(WeekdayOf({2027, 1, 4}), 1);  // a Monday
  EXPECT_EQ(AddDays({2027, 12, 31}, 1), (TDate{2028, 1, 1}));
  EXPECT_EQ(AddDays({2028, 3, 1}, -1), (TDate{2028, 2, 29}));
  // Lies before 1970, so its day number is negative, and just after the February of a century year
  // that is not a leap year.
  EXPECT_EQ(DateOfDayNumber(DayNumber({1900, 3, 1})), (TDate{1900, 3, 1}));
  // The occurrence after the first would fall in the year 10000, so there is none.
  EXPECT_FALSE(Occurrence(Yearly({9999, 6, 1}), 1));
}

// Must stay a valid record: the decoding test expects it to be kept and spoils copies of it one
// field at a time.
TScheduleRec Sample() {
  TScheduleRec s = Monthly({2027, 1, 28}, 28);
  s.Checkbook = "HOME.CKB";
  s.TransType = 1;
  s.Description = "RENT";
  s.Amount = Real48::FromDouble(950.25);
  s.CheckNum = 1001;
  s.End = seOnDate;
  s.EndDate = {2028, 12, 31};
  s.Mode = smAuto;
  s.LastDone = {2027, 1, 28};
  return s;
}

TEST(ScheduleRecord, KeepsEveryFieldThroughItsBytes) {
  const TScheduleRec s = Sample();
  uint8_t bytes[TScheduleRec::kSize];
  s.Encode(bytes);
  EXPECT_EQ(TScheduleRec::Decode(bytes), s);
  // These positions pin the layout on disk. Encode and Decode could change together and still
  // agree, yet files already written would be misread.
  EXPECT_EQ(bytes[0], skCheckbook);
  EXPECT_EQ(bytes[1], 8);  // the name's length byte
  // Numbers are stored low byte first: 1001 is 3 * 256 + 233, so 233 comes before 3.
  EXPECT_EQ(bytes[73], 1001 & 0xFF);
  EXPECT_EQ(bytes[74], 1001 >> 8);
  // Low byte of the year in LastDone; the first date's year is at 80, and the end date's is 2028.
  EXPECT_EQ(bytes[92], 2027 & 0xFF);
}

TEST(ScheduleRecord, BadRecordsAreNamedAndTheGoodOnesKept) {
  std::vector<TScheduleRec> recs(4, Sample());
  recs[1].Checkbook = "../../etc/passwd";
  recs[2].Freq = 7;
  // Encoding does not check the records, so the bad name and the unknown recurrence reach the
  // bytes, and it is the decoder that must refuse them.
  std::vector<uint8_t> bytes = EncodeSchedules(recs);
  bytes[3 * TScheduleRec::kSize + 80] = 0;  // record 3: first year 0
  bytes[3 * TScheduleRec::kSize + 81] = 0;
  bytes.push_back(0);  // a cut record after them
  std::vector<std::string> problems;
  // Records have a fixed size, so a bad one does not shift those after it and each gets its own
  // message. Numbers count from 0, and the single byte left over is record 4.
  const std::vector<TScheduleRec> good = DecodeSchedules(bytes, problems);
  ASSERT_EQ(good.size(), 1u);
  EXPECT_EQ(good[0], Sample());
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "record 1: its checkbook is not a file of the folder",
                          "record 2: its recurrence is unknown",
                          "record 3: its first date is not a date", "record 4: cut short"}));
}

}  // namespace

namespace {

TEST(ScheduleRecord, OnlyACheckbookOfTheFolderIsAScheduleRegister) {
  // Refused are names that lead out of the folder or into another, hidden names, the card files in
  // either case, a Windows device name even with an extension, and control characters.
  for (const char* bad : {"", ".", "..", "../HOME.CKB", "sub/HOME.CKB", ".tallywick.history",
                          "credit.crd", "CARDTRAN.CRD", "Lpt1.txt", "A\nB.CKB"})
    EXPECT_FALSE(IsBareRegisterName(bad)) << bad;
  for (const char* good : {"HOME.CKB", "house.ckb", "Savings 2027.CKB"})
    EXPECT_TRUE(IsBareRegisterName(good)) << good;
}

}  // namespace
