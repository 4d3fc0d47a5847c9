/*
 * Drops a deleted card's due dates and schedules and closes the gap in the numbering. Due dates go
 * by list position, so erasing one entry renumbers the rest; schedules carry a number that is
 * compared and lowered. One transaction spans both files, so a refusal over the schedules also
 * covers due dates already written.
 */
#include "data/card_keyed.h"

#include <vector>

#include "data/due_dates_file.h"
#include "data/schedule_file.h"
#include "store/transaction.h"
#include "sys/io_result.h"

namespace {

// The check type that pays a card (the check dialog's Credit Card Payment).
constexpr uint16_t kCheckPaysCard = 2;

bool KeyedByCard(const TScheduleRec& s) {
  return s.Register == skCard || s.TransType == kCheckPaysCard;
}

// The outcome of a list that cannot be renumbered; 0 when it can (or there is none).
template <typename List>
int Refusal(const List& list) {
  // Code stays set for a missing file, so callers test it too and stop without writing.
  if (list.Code == sys::kFileNotFound) return 0;
  if (list.Code != 0) return list.Code;
  return list.Problems.empty() ? 0 : sys::kDiskReadError;
}

int RenumberSchedules(const std::string& dir, int32_t cardNo) {
  TScheduleFile file;
  TScheduleList list = file.Open(dir, false);
  if (int code = Refusal(list); code != 0 || list.Code != 0) return code;
  std::vector<TScheduleRec> kept;
  bool changed = false;
  for (TScheduleRec s : list.Recs) {
    if (KeyedByCard(s) && s.CardNo == cardNo) {
      changed = true;
      continue;
    }
    // With card 2 deleted, a schedule for card 5 becomes 4.
    if (KeyedByCard(s) && s.CardNo > cardNo) {
      --s.CardNo;
      changed = true;
    }
    kept.push_back(s);
  }
  if (changed) file.Write(kept);
  return 0;
}

int RenumberDueDates(const std::string& dir, int32_t cardNo) {
  TDueDatesFile file;
  TDueDatesList list = file.Open(dir, false);
  if (int code = Refusal(list); code != 0 || list.Code != 0) return code;
  // A list too short to reach this card has nothing to erase.
  if (static_cast<std::size_t>(cardNo) >= list.Recs.size()) return 0;
  list.Recs.erase(list.Recs.begin() + cardNo);
  file.Write(list.Recs);
  return 0;
}

}  // namespace

int RemoveCardFromSideFiles(const std::string& dir, int32_t cardNo, std::string& refused) {
  store::Transaction op;
  int code = RenumberDueDates(dir, cardNo);
  refused = dir + "/" + kDueDatesName;
  if (code == 0) {
    code = RenumberSchedules(dir, cardNo);
    refused = dir + "/" + kSchedulesName;
  }
  if (code == 0) refused.clear();
  if (code != 0) store::Transaction::Refuse();
  return code;
}
