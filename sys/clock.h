#pragma once
// Today's date from the system clock; tests can fix it.
namespace sys {

struct CivilDate {
  int year;
  int month;
  int day;
};

CivilDate TodayDate();
// Fixes the date TodayDate returns; ClearFixedDate returns to the system clock.
void SetFixedDate(CivilDate d);
void ClearFixedDate();

}  // namespace sys
