/*
 * Takes today's date from the system clock, tests dates against the calendar and widens two-digit
 * years. The one-argument widening measures from today's year.
 */
#include "common/date.h"

#include <array>
#include <cstdlib>

#include "sys/clock.h"

TDate Today() {
  const sys::CivilDate d = sys::TodayDate();
  return TDate{static_cast<uint16_t>(d.year), static_cast<uint16_t>(d.month),
               static_cast<uint16_t>(d.day)};
}

bool IsCalendarDate(const TDate& d) {
  static constexpr std::array<int, 13> kDays = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before the lookup, so kDays is never indexed past 12.
  if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > kDays[d.Month])
    return false;
  const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
  return !(d.Month == 2 && d.Day == 29 && !leap);
}

uint16_t NearestCenturyYear(uint16_t twoDigits, uint16_t thisYear) {
  const int yy = twoDigits % 100;
  const int century = thisYear / 100 * 100;
  int best = century - 100 + yy;
  for (int c = century; c <= century + 100; c += 100) {
    const int candidate = c + yy;
    // Strictly nearer only: from 2027, 77 is 50 years from both 1977 and 2077, and stays 1977.
    if (std::abs(candidate - thisYear) < std::abs(best - thisYear)) best = candidate;
  }
  return static_cast<uint16_t>(best);
}

uint16_t NearestCenturyYear(uint16_t twoDigits) {
  return NearestCenturyYear(twoDigits, Today().Year);
}
