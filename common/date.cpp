#include "common/date.h"

#include "sys/clock.h"

TDate Today() {
  const sys::CivilDate d = sys::TodayDate();
  return TDate{static_cast<uint16_t>(d.year), static_cast<uint16_t>(d.month),
               static_cast<uint16_t>(d.day)};
}
