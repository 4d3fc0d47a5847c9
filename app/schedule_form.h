#pragma once
// The schedule dialog's texts and what they make of a schedule, apart from any screen.
// The dialog of a checkbook's schedule and that of a card's share the fields; a card's has
// no check number.
#include <cstdint>
#include <string>

#include "common/date.h"
#include "common/entry_fields.h"
#include "data/schedule_rec.h"
#include "tv/core/view.h"

struct TScheduleForm {
  std::string Account;  // the checkbook's file name, or the card's number
  std::string Description;
  std::string Amount;
  std::string Number;  // the next check number (checkbook only)
  std::string Every;   // N of every N weeks or months
  uint16_t Unit = 1;   // 0 weeks, 1 months, 2 years
  std::string First;   // M/D/YYYY
  std::string Day;     // the month's day; empty: the first date's; "last"
  uint16_t End = seNever;
  std::string EndValue;  // the count, or the end date
  uint16_t Mode = smRemind;
  uint16_t Type = 1;

  TTransferRecord ToTransfer(bool card) const;
  static TScheduleForm FromTransfer(const TTransferRecord& rec, bool card);
};

// Capacities of the input lines.
inline constexpr int kFormDateLen = 10;
inline constexpr int kFormEveryLen = 3;
inline constexpr int kFormDayLen = 4;

// A new schedule's fields: monthly from today, never ending, a reminder.
TScheduleForm NewScheduleForm(uint8_t reg, const TDate& today);
// An existing schedule's fields.
TScheduleForm ScheduleFormOf(const TScheduleRec& s);
// The fields as a schedule (`out` keeps its last date), or why they are refused, with the
// place of the input line among the dialog's. A card number must be below `cardCount`.
TFieldCheck ReadScheduleForm(const TScheduleForm& f, uint8_t reg, int32_t cardCount,
                             TScheduleRec& out);
