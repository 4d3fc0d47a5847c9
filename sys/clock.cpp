/*
 * Gives today's local date, unless a process-wide override is set, which then wins until cleared.
 */
#include "sys/clock.h"

#include <ctime>
#include <optional>

#include "sys/env.h"

namespace sys {

namespace {
std::optional<CivilDate> fixedDate;
}

CivilDate TodayDate() {
  if (fixedDate) return *fixedDate;
  const std::time_t now = Os().Now();
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetFixedDate(CivilDate d) {
  fixedDate = d;
}
void ClearFixedDate() {
  fixedDate.reset();
}

}  // namespace sys
