// The schedules file on arbitrary bytes: decoding never fails, every record kept encodes and
// decodes to itself, and its occurrences are dates of the calendar, in order, bounded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/recurrence.h"
#include "data/schedule_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Occurrences(const TScheduleRec& s) {
  const std::vector<TDate> due = DueDates(s, {9999, 12, 31}, 40);
  Check(due.size() <= 40);
  for (std::size_t i = 0; i < due.size(); ++i) {
    Check(IsCalendarDate(due[i]));
    Check(!(due[i] < s.First));
    if (i > 0) Check(due[i - 1] < due[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 16 * TScheduleRec::kSize) return 0;
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<std::string> problems;
  const std::vector<TScheduleRec> recs = DecodeSchedules(bytes, problems);
  Check(recs.size() + problems.size() >= size / TScheduleRec::kSize);
  for (const TScheduleRec& s : recs) {
    Check(s.Problem().empty());
    uint8_t again[TScheduleRec::kSize];
    s.Encode(again);
    Check(TScheduleRec::Decode(again) == s);
    Occurrences(s);
  }
  return 0;
}
