#pragma once
// The command numbers of what is coming (Money > Scheduled Transactions, Upcoming, Card Due
// Dates) and of the buttons of their dialogs: 140 to 149. The buttons' numbers are heard only
// by the modal dialog that holds them, so the lists share them.
#include <cstdint>

enum : uint16_t {
  cmScheduled = 140,
  cmUpcoming = 141,
  cmCardDueDates = 142,
  // The due dialog: the highlighted entry, and all of them.
  cmDueEnter = 143,
  cmDueSkip = 144,
  cmDueLater = 145,
  cmDueEnterAll = 146,
  cmDueSkipAll = 147,
  cmDueLaterAll = 148,
  // The lists of schedules and of due dates.
  cmListAdd = 143,
  cmListEdit = 144,
  cmListDelete = 145,
};
