#pragma once
// What is due of the schedules and entering it: each entry is booked as Add Check or Add
// Transaction books it (the sign of its type, the balance, a Credit Card Payment in both
// registers), all that is entered together and the schedules' new dates as one operation,
// one step of the undo history.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "data/card_file.h"
#include "data/schedule_file.h"

// One occurrence of schedule `Schedule` (its place in the list) on `Date`.
struct TDueEntry {
  std::size_t Schedule = 0;
  TDate Date;
  friend bool operator==(const TDueEntry&, const TDueEntry&) = default;
};

// At most this many occurrences of one schedule are offered at once (a weekly one left for
// years); the rest come next time.
inline constexpr std::size_t kMaxDuePerSchedule = 60;

// The occurrences due up to `today` that were not dealt with, by date (then by schedule);
// with `mode`, only those of schedules in that mode.
std::vector<TDueEntry> DueEntries(const std::vector<TScheduleRec>& recs, const TDate& today,
                                  std::optional<uint8_t> mode = std::nullopt);

enum class TDueChoice { kEnter, kSkip, kLater };

// What is done with each due entry, in the order of `due`. An entry after one of the same
// schedule that waits (Later) waits too: a schedule's dates are dealt with in their order,
// so none is entered twice or passed over.
struct TPostPlan {
  std::vector<TDueEntry> Enter;
  std::vector<TDueEntry> Skip;
};
TPostPlan PlanPost(const std::vector<TDueEntry>& due, const std::vector<TDueChoice>& choices);

struct TPostOutcome {
  std::size_t Entered = 0;
  std::string Problem;  // empty: done; else why nothing was written
};

// Enters `plan.Enter`, moves each schedule's last date past what was entered or skipped and
// writes the schedules, as one operation in the data folder DataDir; nothing at all when an
// entry cannot be booked (a register that does not open, a card that is gone, a balance out
// of range). `recs` are those `file` was opened with; they take their new dates.
TPostOutcome PostEntries(TScheduleFile& file, std::vector<TScheduleRec>& recs,
                         const TPostPlan& plan);

// The register an entry goes to, for a list: the checkbook's name, or the card's
// description from `cards` ("card N" for one that is not there).
std::string RegisterLabel(const TScheduleRec& s, const std::vector<TCardRec>& cards);
