#pragma once
// Schedules for the tests: a monthly one as the dialog would make it, and the bytes of a
// schedules file. Header only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/schedule_file.h"

namespace tw_test {

// Monthly on the first date's day; a checkbook schedule goes to HOME.CKB, a card one to
// card 0.
inline TScheduleRec MonthlySchedule(uint8_t reg, uint16_t type, std::string_view desc,
                                    double amount, TDate first) {
  TScheduleRec s;
  s.Register = reg;
  s.Checkbook = reg == skCheckbook ? "HOME.CKB" : "";
  s.TransType = type;
  s.Description = desc;
  s.Amount = Real48::FromDouble(amount);
  s.Freq = sfMonths;
  s.MonthDay = static_cast<uint8_t>(first.Day);
  s.First = first;
  return s;
}

inline std::string ScheduleFileBytes(const std::vector<TScheduleRec>& recs) {
  const std::vector<uint8_t> bytes = EncodeSchedules(recs);
  return {bytes.begin(), bytes.end()};
}

}  // namespace tw_test
