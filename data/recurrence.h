#pragma once
// When a schedule comes: its occurrences, counted from 0 from its first date, each found
// from the schedule alone (a month's 31st that a short month made the 30th is the 31st again
// the month after), and bounded by its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/date.h"
#include "data/schedule_rec.h"

// Days from 1 January 1970 (negative before), and back.
int64_t DayNumber(const TDate& d);
TDate DateOfDayNumber(int64_t n);
// 0 Sunday .. 6 Saturday.
int WeekdayOf(const TDate& d);
int DaysInMonth(int year, int month);
TDate AddDays(const TDate& d, int64_t days);

// Occurrence `k` of the schedule's recurrence, its end not looked at; none past 9999.
std::optional<TDate> Occurrence(const TScheduleRec& s, uint32_t k);

// The first occurrence that the schedule's end allows after `after` (on or after the first
// date when `after` is none); none when the schedule has ended.
std::optional<TDate> OccurrenceAfter(const TScheduleRec& s, const std::optional<TDate>& after);

// The occurrences after `after` (from the first when none) that the end allows, in order,
// each found in a few steps: for long projections of many schedules.
class TOccurrenceWalk {
 public:
  TOccurrenceWalk(const TScheduleRec& s, const std::optional<TDate>& after);
  // The next occurrence; none once the schedule has ended.
  std::optional<TDate> Next();

 private:
  const TScheduleRec& s_;
  std::optional<TDate> after_;
  uint32_t k_ = 0;
  int64_t base_ = 0;  // the first weekly day number, or the first monthly month
  bool ended_ = false;
};

// The next occurrence not yet dealt with (after LastDone).
std::optional<TDate> NextOccurrence(const TScheduleRec& s);

// The occurrences not yet dealt with up to and including `through`, oldest first, at most
// `limit` of them: after a long gap each missed date once.
std::vector<TDate> DueDates(const TScheduleRec& s, const TDate& through, std::size_t limit);

// The occurrences after `after` (from the first when its year is 0) up to and including
// `through`, at most `limit`.
std::vector<TDate> OccurrencesBetween(const TScheduleRec& s, const TDate& after,
                                      const TDate& through, std::size_t limit);
