/*
 * Answers the `schedule` and `upcoming` commands from the schedules in the data folder. Each
 * handler goes through LoadSchedules, which reports read errors and damaged records and decides
 * whether the command may go on. Listing and projecting switch to reading only before they open
 * the file; posting opens the undo history first and then opens the file for a change. Results go
 * to `out`, problems to `err`, and the exit code tells a script whether anything was wrong.
 */
#include "app/schedule_commands.h"

#include <ostream>
#include <string>
#include <vector>

#include "app/schedule_post.h"
#include "app/schedule_text.h"
#include "app/upcoming_rules.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/extra_commands.h"
#include "cli/register_files.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/recurrence.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "ui/error_text.h"

namespace {

constexpr int kMaxDays = 3660;

// The schedules, or false with the problem on `err`. Bad records are named on `err`; with
// `forChange` they refuse the command, since the file is then not written.
bool LoadSchedules(TScheduleFile& file, TScheduleList& list, bool forChange, std::ostream& err) {
  list = file.Open(DataDir, forChange);
  // A file that is not there is no error: the command goes on, so a data folder without schedules
  // gives an empty answer and no failure.
  if (list.Code != 0 && list.Code != sys::kFileNotFound) {
    err << "tallywick: " << ErrorCause(list.Code, DataDir + "/" + kSchedulesName) << "\n";
    return false;
  }
  for (const std::string& p : list.Problems)
    err << "tallywick: " << DataDir << "/" << kSchedulesName << ": " << p << "\n";
  if (forChange && !list.Problems.empty()) {
    err << "tallywick: the schedules are not changed while a record is damaged\n";
    return false;
  }
  return true;
}

void PrintSchedule(std::size_t i, const TScheduleRec& s, const std::vector<TCardRec>& cards,
                   std::ostream& out) {
  // `i` counts from 0 and is printed from 1. The text for an ended schedule is padded to ten
  // characters, the length of a date such as 12/31/2025, to keep the later columns in line.
  const std::optional<TDate> next = NextOccurrence(s);
  out << IntStr(static_cast<int64_t>(i) + 1, 3) << "  "
      << (next ? ScheduleDateText(*next) : std::string("     ended")) << "  "
      << FitWidth(RegisterLabel(s, cards), 20) << "  " << TypeText(s) << "  "
      << FitWidth(s.Description.View(), 20) << BookedAmountText(s, cards, 10) << "  "
      << RecurrenceText(s) << ", ends " << EndText(s)
      << (s.Mode == smAuto ? ", entered by itself" : ", reminds") << "\n";
}

int ListSchedules(std::ostream& out, std::ostream& err) {
  store::SetReadingOnly(true);
  TScheduleFile file;
  TScheduleList list;
  if (!LoadSchedules(file, list, false, err)) return cli::kExitFailure;
  TRegisterBalances now = ReadBalances({});
  for (std::size_t i = 0; i < list.Recs.size(); ++i) PrintSchedule(i, list.Recs[i], now.Cards, out);
  // Damaged records do not stop the listing; they were named on `err`, and the rest is printed
  // before the failure code is returned.
  return list.Problems.empty() ? cli::kExitOk : cli::kExitFailure;
}

int PostSchedules(std::ostream& out, std::ostream& err) {
  // This comes before the schedules are opened, so when the undo history cannot be had the command
  // ends with nothing read or entered.
  if (!cli::OpenUndoHistory(err)) return cli::kExitFailure;
  TScheduleFile file;
  TScheduleList list;
  if (!LoadSchedules(file, list, true, err)) return cli::kExitFailure;
  const std::vector<TDueEntry> due = DueEntries(list.Recs, Today(), smAuto);
  TPostPlan plan;
  plan.Enter = due;
  // The due entries refer to schedules by their place in this list. The copy is taken before
  // PostEntries is handed list.Recs, so the lines printed below describe each schedule as it stood
  // when the entries were worked out, whatever posting does to the list.
  const std::vector<TScheduleRec> before = list.Recs;
  const TPostOutcome outcome = PostEntries(file, list.Recs, plan);
  if (!outcome.Problem.empty()) {
    err << "tallywick: nothing was entered: " << outcome.Problem << "\n";
    return cli::kExitFailure;
  }
  const std::vector<TCardRec> cards = ReadBalances({}).Cards;
  for (const TDueEntry& e : due) {
    const TScheduleRec& s = before[e.Schedule];
    out << "entered " << ScheduleDateText(e.Date) << "  " << FitWidth(RegisterLabel(s, cards), 20)
        << "  " << FitWidth(s.Description.View(), 20) << BookedAmountText(s, cards, 10) << "\n";
  }
  return cli::kExitOk;
}

int RunSchedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "list") return ListSchedules(out, err);
  if (args.size() == 1 && args[0] == "post") return PostSchedules(out, err);
  err << "tallywick: schedule needs list or post\n" << cli::UsageText();
  return cli::kExitUsage;
}

// --days N (or --days=N): 1 to kMaxDays; 60 when not given.
bool ReadDays(const std::vector<std::string>& args, int& days, std::ostream& err) {
  days = 60;
  std::string text;
  if (args.size() == 1 && args[0].starts_with("--days=")) {
    text = args[0].substr(7);
  } else if (args.size() == 2 && args[0] == "--days") {
    text = args[1];
  } else if (!args.empty()) {
    err << "tallywick: upcoming takes only --days N\n" << cli::UsageText();
    return false;
  }
  int32_t n = 0;
  // Without arguments the text is empty, the check is skipped and 60 stands. With a text, 1 and
  // 3660 are accepted, while 0, 3661 and anything ValInt rejects end in a usage exit.
  if (!text.empty() && (!ValInt(text, n) || n < 1 || n > kMaxDays)) {
    err << "tallywick: --days needs a number of days from 1 to " << kMaxDays << "\n";
    return false;
  }
  if (!text.empty()) days = n;
  return true;
}

int RunUpcoming(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int days = 60;
  if (!ReadDays(args, days, err)) return cli::kExitUsage;
  store::SetReadingOnly(true);
  TScheduleFile file;
  TScheduleList list;
  if (!LoadSchedules(file, list, false, err)) return cli::kExitFailure;
  const TRegisterBalances now = ReadBalances(list.Recs);
  for (const std::string& p : now.Problems) err << "tallywick: " << p << "\n";
  for (const std::string& line : UpcomingLines(Project(list.Recs, now, Today(), days), days))
    out << line << "\n";
  // The projection is printed even when a schedule or a balance had a problem; the exit code then
  // warns that it may not be complete.
  return list.Problems.empty() && now.Problems.empty() ? cli::kExitOk : cli::kExitFailure;
}

}  // namespace

// The handlers are local to their namespace here, so the command line can reach them only through
// this registration, which must run before a command is looked up.
void AddScheduleCommands() {
  cli::AddExtraCommand({"schedule", RunSchedule});
  cli::AddExtraCommand({"upcoming", RunUpcoming});
}
