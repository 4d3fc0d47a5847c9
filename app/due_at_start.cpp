// At start, after the data folder: what the schedules say is due since the last start. The
// entries entered by themselves are entered and listed; the others are offered in one
// dialog, and what the user chose is entered as one undo step.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/due_dialog.h"
#include "app/ledger_app.h"
#include "app/schedule_post.h"
#include "app/upcoming_rules.h"
#include "common/globals.h"
#include "data/due_dates_file.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"
#include "ui/error_text.h"

namespace {

constexpr char kNotEnteredText[] = "\x03Nothing was entered:\r\r%s";

void SayNotEntered(const std::string& problem) {
  MessageBox(kNotEnteredText, {sys::Utf8ToCp437(problem)}, mfError | mfOKButton);
}

// The schedules, or false after a box saying why they cannot be used.
bool OpenSchedules(TScheduleFile& file, TScheduleList& list) {
  list = file.Open(DataDir, false);
  if (list.Code == sys::kFileNotFound) return false;
  return SideFileUsable("The schedules cannot be used:", kSchedulesName, list.Code, list.Problems);
}

std::vector<std::string> Rows(const std::vector<TDueEntry>& due,
                              const std::vector<TScheduleRec>& recs,
                              const std::vector<TCardRec>& cards) {
  std::vector<std::string> rows;
  rows.reserve(due.size());
  for (const TDueEntry& e : due) rows.push_back(DueRowText(recs[e.Schedule], e.Date, cards));
  return rows;
}

// Enters what is entered by itself and lists it.
void EnterAutomatic(TScheduleFile& file, TScheduleList& list, const std::vector<TCardRec>& cards) {
  TPostPlan plan;
  plan.Enter = DueEntries(list.Recs, Today(), smAuto);
  if (plan.Enter.empty()) return;
  const std::vector<std::string> rows = Rows(plan.Enter, list.Recs, cards);
  const TPostOutcome outcome = PostEntries(file, list.Recs, plan);
  if (!outcome.Problem.empty()) {
    SayNotEntered(outcome.Problem);
    return;
  }
  ShowRowsNotice("Entered by Schedule",
                 "Date        Register        Description              Amount", rows);
}

bool DueDatesKept() {
  struct stat st {};
  return sys::Os().LStat((DataDir + "/" + kDueDatesName).c_str(), &st) == 0;
}

}  // namespace

void TLedgerApp::OfferDueEntries() {
  TScheduleFile file;
  TScheduleList list;
  const bool have = OpenSchedules(file, list);
  if (!have && !DueDatesKept()) return;
  const std::vector<TCardRec> cards = ReadBalances({}).Cards;
  if (have) EnterAutomatic(file, list, cards);
  // After what was entered by itself, which may have paid a card.
  const std::vector<std::string> notes =
      UnpaidCardNotes(ReadBalances({}).Statements, list.Recs, Today());
  const std::vector<TDueEntry> due =
      have ? DueEntries(list.Recs, Today(), smRemind) : std::vector<TDueEntry>();
  if (due.empty() && notes.empty()) return;
  const std::vector<TDueChoice> choices = RunDueDialog(Rows(due, list.Recs, cards), notes);
  const TPostOutcome outcome = PostEntries(file, list.Recs, PlanPost(due, choices));
  if (!outcome.Problem.empty()) SayNotEntered(outcome.Problem);
  DeskTop->DrawView();
}
