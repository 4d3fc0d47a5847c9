#pragma once
// Schedules and their entries as lines of text, for the command line and the screens.
#include <string>
#include <vector>

#include "common/date.h"
#include "data/card_file.h"
#include "data/schedule_rec.h"

// "M/D/YYYY" with month and day right-aligned in 2 columns.
std::string ScheduleDateText(const TDate& d);
// "every 2 weeks on Friday", "monthly on the last day", "yearly on 2/29", ...
std::string RecurrenceText(const TScheduleRec& s);
// "never", "after 12 times", "on 12/31/2028".
std::string EndText(const TScheduleRec& s);
// The amount as it would be booked (the type's sign), 2 decimals in `width` columns.
std::string BookedAmountText(const TScheduleRec& s, const std::vector<TCardRec>& cards, int width);
// The type's register name: "CHECK ", "PURCH ", ...
std::string TypeText(const TScheduleRec& s);
