#pragma once
// `tallywick import` and `tallywick export`: messages on `err`, results on `out`; each
// returns the exit status.
#include <ostream>

#include "cli/options.h"

namespace cli {

int RunImport(const Options& options, std::ostream& out, std::ostream& err);
int RunExport(const Options& options, std::ostream& out, std::ostream& err);
// `undo` (with --list: the history, newest first) and `redo`.
int RunUndoRedo(const Options& options, std::ostream& out, std::ostream& err);

// `report categories`: the spending table; `rules`: list, add, remove, export, import.
int RunReport(const Options& options, std::ostream& out, std::ostream& err);
int RunRules(const Options& options, std::ostream& out, std::ostream& err);

// Opens the undo history of the data directory, so the command's change becomes a step;
// false, with the problem on `err`, when it cannot. With `optional`, only a history held by
// another copy is a failure: otherwise the change is made without a step, and `err` says so.
bool OpenUndoHistory(std::ostream& err, bool optional = false);
// After a change: where it left no undo step (the history could not be written), a warning
// on `err` says why. The change itself was made, so the exit status stays 0. So too what
// kept the history from being written again, when it was not said yet.
void WarnUnkeptStep(std::ostream& err);

}  // namespace cli
