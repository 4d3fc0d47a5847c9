#pragma once
// Calendar date as stored in records: year with century, month, day; never range-tested.
#include <compare>
#include <cstdint>

struct TDate {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  // Field by field: year, then month, then day.
  friend auto operator<=>(const TDate&, const TDate&) = default;
};

// A day the calendar has (2/29 only in a leap year; year 1 and on).
bool IsCalendarDate(const TDate& d);

// The year a two-digit year (0..99) stands for: the one of its century nearest to
// `thisYear` (with today's 2027: 26 is 2026, 92 is 1992, 0 is 2000); exactly fifty years
// either way is the earlier, a book's dates lying mostly behind it.
uint16_t NearestCenturyYear(uint16_t twoDigits, uint16_t thisYear);
// The same, nearest to today's year.
uint16_t NearestCenturyYear(uint16_t twoDigits);

// Today's date from the system clock (which tests can set, see sys/clock.h).
TDate Today();
