#pragma once
// The undo history of a data directory: the journals kept longer. Every operation that
// changes files of the directory (store::Transaction) leaves one step in ".tallywick.history":
// its label (the program names it, StepLabel), its time, and for each file its bare name,
// its length before and after and the bytes of every changed stretch before and after.
// Where the operation moved records whole (a Delete or an Insert that shifts every later
// record, SharedFile::NoteMove), the step keeps the move, a checksum of the bytes moved and
// only the bytes that differ from the file with the move made. Undo puts the "before" bytes back
// and Redo the "after" bytes, each as an operation of its own, newest step first, and only over
// files that hold exactly what the step left: a file changed by anything else refuses the step (and
// so every older one), and nothing is written. A new step drops the steps that were undone.
//
// A step is on disk before its operation's journal is marked done: a crash before leaves the
// step over files put back, which the next start marks as undone (Redo makes the change
// again). Each record carries a checksum: one damaged is stepped over, the steps after it
// kept, and the file copied aside before the history is written again with them. An Undo or
// Redo whose mark was lost (they are written without a sync) is found again from the files.
// The file is the user's own (owner, mode 0600), locked while open (one writer), and read
// as input: every size bounded, every file it names a bare name resolved in the directory.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace store {

// The label of the step the operation running now leaves; set around the operation by the
// code that knows what the user did. Without one, the step is named after its files.
class StepLabel {
 public:
  explicit StepLabel(std::string text);
  ~StepLabel();
  StepLabel(const StepLabel&) = delete;
  StepLabel& operator=(const StepLabel&) = delete;

 private:
  std::string saved_;
};

// At least this many steps are kept; older ones are dropped, oldest first.
constexpr std::size_t kKeptSteps = 100;
// The history's file name in the data directory.
constexpr char kHistoryName[] = ".tallywick.history";
// The steps before those of the history, in a file of their own: when the history holds
// kKeptSteps steps it takes this name, and the steps this file held go.
constexpr char kOlderHistoryName[] = ".tallywick.history.1";

struct HistoryStep {
  uint64_t number = 0;
  std::time_t time = 0;
  std::string label;
};

// What Undo or Redo did, or would do, or why it refused.
struct HistoryOutcome {
  bool possible = false;  // the step can be (or was) undone or redone
  bool written = false;   // the files were changed
  HistoryStep step;       // the step concerned, when there is one
  std::string refusal;    // why not, in a sentence
};

// Opens the history of `dir` (made when missing) and records every operation from then on.
// 0, or the DOS-numbered outcome: 32 when another copy holds it, 5 when it is not the
// user's own plain file, 100 when it cannot be read.
int OpenHistory(const std::string& dir);
// Stops recording and lets the file go.
void CloseHistory();
bool HistoryOpen();
// Why the history could not be written again in a new file (another user's file under the
// name it is made under); empty when nothing kept it.
std::string HistoryProblem();

// Why the change of the latest operation left no step, so that it cannot be undone (the
// history could not be written, say); empty when it left one. Told once: taking it clears it.
std::string TakeUnkeptStep();
// What the latest OpenHistory set aside, and why, one sentence each (a damaged history
// copied aside, one too large to read renamed aside), then what has kept the history from
// being written again since (HistoryProblem, once until it changes); empty when it read the
// history whole and nothing kept it. Notes are only added while it is open: each is told once
// by telling those past the ones told before.
std::vector<std::string> HistoryNotes();

// The steps that can be undone, newest first; those that can be redone, next first.
std::vector<HistoryStep> UndoSteps();
std::vector<HistoryStep> RedoSteps();

// The step Undo (Redo) would take next; false when there is none.
bool NextStep(bool undo, HistoryStep& step);

// Undoes (Redoes) the newest (next) step as one operation; with `dryRun` only checks.
HistoryOutcome UndoStep(bool dryRun = false);
HistoryOutcome RedoStep(bool dryRun = false);

}  // namespace store
