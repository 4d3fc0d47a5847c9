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

// Today's date from the system clock (which tests can set, see sys/clock.h).
TDate Today();
