// `tallywick undo [--list] [--dry-run]` and `tallywick redo [--dry-run]`: the undo history
// of the data directory, for scripts; the same steps as Edit > Undo and Redo.
#include <cstddef>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/register_files.h"
#include "common/globals.h"
#include "store/history.h"
#include "sys/cp437.h"
#include "sys/io_result.h"

namespace cli {

namespace {

std::string StepTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &tm);
  return text;
}

void PrintStep(const store::HistoryStep& step, const char* note, std::ostream& out) {
  out << step.number << "  " << StepTime(step.time) << "  " << sys::TerminalText(step.label) << note
      << "\n";
}

// Of store::HistoryNotes, those the command has said.
std::size_t notesTold = 0;

// What the history has to say that was not said yet, a line each.
void TellHistoryNotes(std::ostream& err) {
  const std::vector<std::string> notes = store::HistoryNotes();
  for (std::size_t i = notesTold; i < notes.size(); ++i)
    err << "tallywick: " << sys::TerminalText(notes[i]) << "\n";
  notesTold = notes.size();
}

}  // namespace

bool OpenUndoHistory(std::ostream& err, bool optional) {
  const int code = store::OpenHistory(DataDir);
  // What opening it set aside is said once, whatever the command.
  notesTold = 0;
  TellHistoryNotes(err);
  if (code == 0) return true;
  err << "tallywick: " << sys::TerminalText(DataDir) << "/" << store::kHistoryName << ": "
      << OpenProblem(code);
  const bool goOn = optional && code != sys::kSharingViolation;
  err << (goOn ? "; the change is made without an undo step\n" : "\n");
  return goOn;
}

int RunUndoRedo(const Options& o, std::ostream& out, std::ostream& err) {
  if (!OpenUndoHistory(err)) return kExitFailure;
  const bool undo = o.Cmd == Command::kUndo;
  if (o.List) {
    // Newest first: the steps undone (Redo takes the lowest of them next), then the rest.
    const std::vector<store::HistoryStep> redo = store::RedoSteps();
    for (auto it = redo.rbegin(); it != redo.rend(); ++it) PrintStep(*it, "  (undone)", out);
    for (const store::HistoryStep& step : store::UndoSteps()) PrintStep(step, "", out);
    return kExitOk;
  }
  const store::HistoryOutcome outcome =
      undo ? store::UndoStep(o.DryRun) : store::RedoStep(o.DryRun);
  const char* verb = undo ? "undo" : "redo";
  if (!outcome.possible) {
    err << "tallywick: ";
    if (outcome.step.label.empty()) {
      err << sys::TerminalText(outcome.refusal) << "\n";
    } else {
      err << "cannot " << verb << " \"" << sys::TerminalText(outcome.step.label)
          << "\": " << sys::TerminalText(outcome.refusal) << " Nothing was changed.\n";
    }
    return kExitFailure;
  }
  out << (o.DryRun ? "dry run: would " : "") << (undo ? "undo" : "redo") << " ";
  PrintStep(outcome.step, "", out);
  return kExitOk;
}

void WarnUnkeptStep(std::ostream& err) {
  const std::string why = store::TakeUnkeptStep();
  if (!why.empty())
    err << "tallywick: warning: this change cannot be undone: " << sys::TerminalText(why) << "\n";
  // What kept the history from being written again after the change (another user's file
  // under the name it is made under).
  TellHistoryNotes(err);
}

}  // namespace cli
