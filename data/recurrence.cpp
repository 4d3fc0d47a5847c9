/*
 * Finds the dates of a schedule by arithmetic on day numbers and month counts, so no occurrence
 * depends on the one before it. Occurrence turns an index into a date, and IndexBefore turns a
 * date into an index at or shortly before the one wanted. OccurrenceAfter and TOccurrenceWalk
 * count up from there until a date lies after the given one, or until EndAllows or the year 9999
 * stops them. Weekly and monthly schedules need an Interval of at least 1, because IndexBefore
 * divides by it.
 */
#include "data/recurrence.h"

#include <algorithm>

namespace {

constexpr int kLastYear = 9999;

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month `months` after January of year 0, as a date on day `day` (cut to the month).
std::optional<TDate> MonthDate(int64_t months, int day) {
  // Month 24299 is 2024 * 12 + 11, which gives year 2024 and month 12.
  const int64_t year = months / 12;
  const int month = static_cast<int>(months % 12) + 1;
  if (year < 1 || year > kLastYear) return std::nullopt;
  const int last = DaysInMonth(static_cast<int>(year), month);
  // kLastDayOfMonth is 0, so it is tested first: std::min would make it day 0. Day 31 in April
  // becomes 30.
  const int d = day == kLastDayOfMonth ? last : std::min(day, last);
  return TDate{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(d)};
}

int64_t MonthIndex(const TDate& d) {
  return int64_t{d.Year} * 12 + (d.Month - 1);
}

// The first weekly date: the first date moved on to the weekday.
TDate FirstWeekly(const TScheduleRec& s) {
  // The 7 added keeps the remainder from going negative: from a Friday (5) to a Monday (1) it is
  // (1 - 5 + 7) % 7 = 3 days.
  return AddDays(s.First, (s.Weekday - WeekdayOf(s.First) + 7) % 7);
}

// The month of the first monthly date: the first date's own when its day is not before it.
int64_t FirstMonth(const TScheduleRec& s) {
  // With a first date of 15 March and a month day of 10, 10 March comes too early, so counting
  // starts in April.
  const int64_t m = MonthIndex(s.First);
  const std::optional<TDate> inFirst = MonthDate(m, s.MonthDay);
  return inFirst && *inFirst < s.First ? m + 1 : m;
}

// An occurrence index a few steps before the first one after `d` (never past it).
uint32_t IndexBefore(const TScheduleRec& s, const TDate& d) {
  // The quotient can land on an occurrence later in the same month or year than `d`, so each case
  // takes one off. Every 2 weeks from day 100, with `d` at day 130: 30 / 14 - 1 = 1, and the
  // caller steps over days 114 and 128 to reach 142.
  int64_t k = 0;
  switch (s.Freq) {
    case sfWeeks:
      k = (DayNumber(d) - DayNumber(FirstWeekly(s))) / (7 * int64_t{s.Interval}) - 1;
      break;
    case sfMonths:
      k = (MonthIndex(d) - FirstMonth(s)) / s.Interval - 1;
      break;
    default:
      k = int64_t{d.Year} - s.First.Year - 1;
      break;
  }
  // A date before the first occurrence gives a negative index, which the cast alone would turn
  // into a huge one.
  return static_cast<uint32_t>(std::clamp<int64_t>(k, 0, UINT32_MAX));
}

// `k` counts from 0, so an EndCount of 3 allows 0, 1 and 2. The end date itself is still allowed.
bool EndAllows(const TScheduleRec& s, uint32_t k, const TDate& d) {
  if (s.End == seAfterCount && k >= s.EndCount) return false;
  return !(s.End == seOnDate && s.EndDate < d);
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from the civil date, the proleptic Gregorian calendar.
int64_t DayNumber(const TDate& d) {
  // Years are counted from March, which puts the leap day last. For 1 January 1970, y is 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  const int64_t m = d.Month;
  const int64_t y = int64_t{d.Year} - (m <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.Day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TDate DateOfDayNumber(int64_t n) {
  n += 719468;
  const int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const int64_t doe = n - era * 146097;
  // The divisions take out the leap days, so a cycle's last day stays in its own year: doe 1460
  // gives 1459 / 365 = 3, where 1460 / 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return TDate{static_cast<uint16_t>(year), static_cast<uint16_t>(month),
               static_cast<uint16_t>(day)};
}

int WeekdayOf(const TDate& d) {
  const int64_t n = DayNumber(d);  // 1 January 1970 was a Thursday
  // The 11 is 4 for Thursday plus 7 to keep days before 1970 from going negative: n = -1 gives 10
  // % 7 = 3, a Wednesday.
  return static_cast<int>(((n % 7) + 11) % 7);
}

TDate AddDays(const TDate& d, int64_t days) {
  return DateOfDayNumber(DayNumber(d) + days);
}

std::optional<TDate> Occurrence(const TScheduleRec& s, uint32_t k) {
  switch (s.Freq) {
    case sfWeeks: {
      // The product is taken in 64 bits and compared as a day number, before the year is cut to 16
      // bits.
      const int64_t n = DayNumber(FirstWeekly(s)) + int64_t{k} * 7 * s.Interval;
      if (n > DayNumber(TDate{kLastYear, 12, 31})) return std::nullopt;
      return DateOfDayNumber(n);
    }
    case sfMonths:
      return MonthDate(FirstMonth(s) + int64_t{k} * s.Interval, s.MonthDay);
    default: {
      const int64_t year = int64_t{s.First.Year} + k;
      if (year > kLastYear) return std::nullopt;
      // 29 February in a common year is its 28th.
      return MonthDate(year * 12 + s.First.Month - 1, s.First.Day);
    }
  }
}

std::optional<TDate> OccurrenceAfter(const TScheduleRec& s, const std::optional<TDate>& after) {
  for (uint32_t k = after ? IndexBefore(s, *after) : 0;; ++k) {
    const std::optional<TDate> d = Occurrence(s, k);
    // Indexes and dates both only grow, so once the end refuses one occurrence it refuses all
    // later ones.
    if (!d || !EndAllows(s, k, *d)) return std::nullopt;
    if (!after || *after < *d) return d;
  }
}

// The walk keeps a reference to `s`, which must outlive it and stay unchanged, since base_ is
// worked out only here.
TOccurrenceWalk::TOccurrenceWalk(const TScheduleRec& s, const std::optional<TDate>& after)
    : s_(s), after_(after), k_(after ? IndexBefore(s, *after) : 0) {
  if (s.Freq == sfWeeks) base_ = DayNumber(FirstWeekly(s));
  if (s.Freq == sfMonths) base_ = FirstMonth(s);
}

std::optional<TDate> TOccurrenceWalk::Next() {
  while (!ended_) {
    std::optional<TDate> d;
    if (s_.Freq == sfWeeks) {
      const int64_t n = base_ + int64_t{k_} * 7 * s_.Interval;
      if (n <= DayNumber(TDate{kLastYear, 12, 31})) d = DateOfDayNumber(n);
    } else if (s_.Freq == sfMonths) {
      d = MonthDate(base_ + int64_t{k_} * s_.Interval, s_.MonthDay);
    } else {
      d = Occurrence(s_, k_);
    }
    if (!d || !EndAllows(s_, k_, *d)) {
      ended_ = true;
      break;
    }
    // Counted up before the test below, so an occurrence that is skipped is not tried again.
    ++k_;
    if (after_ && !(*after_ < *d)) continue;
    return d;
  }
  return std::nullopt;
}

std::optional<TDate> NextOccurrence(const TScheduleRec& s) {
  return OccurrenceAfter(s, s.LastDone.Year == 0 ? std::nullopt : std::optional(s.LastDone));
}

std::vector<TDate> DueDates(const TScheduleRec& s, const TDate& through, std::size_t limit) {
  return OccurrencesBetween(s, s.LastDone, through, limit);
}

std::vector<TDate> OccurrencesBetween(const TScheduleRec& s, const TDate& after,
                                      const TDate& through, std::size_t limit) {
  std::vector<TDate> dates;
  TOccurrenceWalk walk(s, after.Year == 0 ? std::nullopt : std::optional(after));
  for (std::optional<TDate> d = walk.Next(); d && !(through < *d) && dates.size() < limit;
       d = walk.Next())
    dates.push_back(*d);
  return dates;
}
