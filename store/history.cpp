/*
 * Takes recorded steps back or makes them again, and ties one shared history object to the commits
 * of transactions. `applied_` splits the steps: those before it are in effect, those from it on
 * were undone. TakeStep first lets Settle bring that split in line with the files, then opens the
 * step's files, checks what they hold, writes them in one transaction and appends a mark to the
 * log. The functions at the end pass their calls on to the shared object.
 */
#include "store/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "store/full_io.h"
#include "store/history_check.h"
#include "store/history_diff.h"
#include "store/history_format.h"
#include "store/history_hash.h"
#include "store/history_load.h"
#include "store/history_log.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"

namespace store {

// Undo and Redo: a step checked against the files and written back as an operation.
namespace history_log {

using namespace history_format;  // NOLINT: the layout is this file's vocabulary
using namespace history_check;   // NOLINT: and a step against the files

// With three steps and `applied_` at 2, Undo lists steps 2 and 1, Redo lists step 3.
std::vector<HistoryStep> History::Steps(bool undo) const {
  std::vector<HistoryStep> out;
  if (undo) {
    for (std::size_t i = applied_; i > 0; --i) out.push_back(Summary(steps_[i - 1]));
  } else {
    for (std::size_t i = applied_; i < steps_.size(); ++i) out.push_back(Summary(steps_[i]));
  }
  return out;
}

// `files` pairs with `body.files` by index only when `refusal` is empty: a refused step returns
// with just the files opened so far, so callers look at the refusal first.
OpenStep History::Prepare(const Entry& e) {
  OpenStep step;
  std::vector<uint8_t> bytes;
  if (!Body(e, bytes) || !DecodeStep(std::move(bytes), e.kind, step.body)) {
    step.refusal = "The history of this step is damaged.";
    return step;
  }
  for (const StepFile& f : step.body.files) {
    const std::string path = dir_ + "/" + f.name;
    struct stat st {};
    if (sys::Os().LStat(path.c_str(), &st) != 0) {
      step.refusal = f.name + " is no longer in the data directory.";
      return step;
    }
    if (!S_ISREG(st.st_mode)) {
      step.refusal = f.name + " is not a plain file.";
      return step;
    }
    int code = sys::kIoOk;
    std::shared_ptr<SharedFile> file = SharedFile::Acquire(path, false, code);
    if (file == nullptr) {
      step.refusal = code == sys::kSharingViolation
                         ? f.name + " is in use by another copy of the program."
                         : f.name + " cannot be opened (error " + std::to_string(code) + ").";
      return step;
    }
    // The look by path and the opening are two calls; a file swapped in between them is caught
    // here.
    if (!IsFileLookedAt(*file, st)) {
      step.refusal = f.name + " was replaced while it was opened.";
      return step;
    }
    step.files.push_back(std::move(file));
  }
  return step;
}

// A crash may have lost the mark of an Undo or Redo whose files are on disk: the files say
// where the history stands.
void History::Settle() {
  // True when every file holds the chosen side of the step. A step that could not be prepared
  // holds neither side, so both loops stop at it.
  auto holdsAll = [this](OpenStep& step, bool after) {
    if (!step.refusal.empty()) return false;
    for (std::size_t i = 0; i < step.files.size(); ++i)
      if (!FileHolds(dir_, step.body.files[i], *step.files[i], after)) return false;
    return true;
  };
  bool moved = false;
  while (applied_ > 0) {
    OpenStep step = Prepare(steps_[applied_ - 1]);
    // Goes back only when the files show the before side and not the after side. With `applied_`
    // at 3 and step 3's old bytes on disk, the count drops to 2; step 2, whose new bytes are
    // there, then ends the loop.
    if (holdsAll(step, true) || !holdsAll(step, false)) break;
    // The mark goes first, so a failed append leaves `applied_` as it was.
    if (Append(kUndoRecord, steps_[applied_ - 1].number, {}) != 0) return;
    --applied_;
    moved = true;
  }
  while (!moved && applied_ < steps_.size()) {
    OpenStep step = Prepare(steps_[applied_]);
    if (holdsAll(step, false) || !holdsAll(step, true)) break;
    if (Append(kRedoRecord, steps_[applied_].number, {}) != 0) return;
    ++applied_;
  }
}

std::string History::Apply(const OpenStep& step, bool undo) {
  std::string refusal;
  undoWriting_ = true;
  {
    // No commit call is made: leaving this scope ends the operation, so the flag is cleared and
    // GivenUp asked only after that.
    Transaction op;
    for (std::size_t i = 0; i < step.files.size() && refusal.empty(); ++i) {
      SharedFile& file = *step.files[i];
      const StepFile& f = step.body.files[i];
      if (!WriteStep(file, f, undo) || !file.Truncate(undo ? f.sizeBefore : f.sizeAfter)) {
        refusal = f.name + " cannot be read.";
        Transaction::Refuse();
      }
    }
  }
  undoWriting_ = false;
  // Written meanwhile by another program: nothing of the step was written.
  for (std::size_t i = 0; refusal.empty() && Transaction::GivenUp() && i < step.files.size(); ++i)
    if (step.files[i]->ChangedOutside())
      refusal = step.body.files[i].name + " was changed since, outside the undo history.";
  return refusal;
}

HistoryOutcome History::TakeStep(bool undo, bool dryRun) {
  HistoryOutcome out;
  if (fd_ < 0) {
    out.refusal = "The undo history is not open.";
    return out;
  }
  // May change `applied_`, so it runs before a step is chosen by it, and in a dry run too, which
  // can therefore append marks.
  Settle();
  if (undo ? applied_ == 0 : applied_ == steps_.size()) {
    out.refusal = undo ? "There is nothing to undo." : "There is nothing to redo.";
    return out;
  }
  const Entry e = steps_[undo ? applied_ - 1 : applied_];
  out.step = Summary(e);
  OpenStep step = Prepare(e);
  if (!step.refusal.empty()) {
    out.refusal = step.refusal;
    return out;
  }
  for (std::size_t i = 0; i < step.files.size(); ++i) {
    // Undo needs the after bytes in place, Redo the before bytes; all files are checked before the
    // first is written.
    if (!FileHolds(dir_, step.body.files[i], *step.files[i], undo)) {
      out.refusal = step.body.files[i].name + " was changed since, outside the undo history.";
      return out;
    }
  }
  out.possible = true;
  if (dryRun) return out;
  out.refusal = Apply(step, undo);
  if (!out.refusal.empty()) {
    out.possible = false;
    return out;
  }
  out.written = true;
  Append(undo ? kUndoRecord : kRedoRecord, e.number, {});
  undo ? --applied_ : ++applied_;
  return out;
}

}  // namespace history_log

namespace {

using history_log::History;

History history;

void Changing(const std::vector<SharedFile*>& files) {
  history.Prepare(files);
}

void Committed() {
  history.Record();
}

void Abandoned() {
  history.Abandon();
}

}  // namespace

// Labels nest: each object puts back the one it replaced, so inner ones must end first.
StepLabel::StepLabel(std::string text) : saved_(std::move(history.label)) {
  history.label = std::move(text);
}

StepLabel::~StepLabel() {
  history.label = std::move(saved_);
}

int OpenHistory(const std::string& dir) {
  const int code = history.Open(dir);
  // A failed open also clears an observer set by an earlier one.
  SetCommitObserver(code == sys::kIoOk ? CommitObserver{Changing, Committed, Abandoned}
                                       : CommitObserver{});
  return code;
}

void CloseHistory() {
  // Detached first, so that no later commit calls into a closed history.
  SetCommitObserver({});
  history.Close();
}

bool HistoryOpen() {
  return history.IsOpen();
}

std::string TakeUnkeptStep() {
  return history.TakeUnkept();
}

std::vector<std::string> HistoryNotes() {
  return history.Notes();
}

std::string HistoryProblem() {
  return history.Problem();
}

std::vector<HistoryStep> UndoSteps() {
  return history.Steps(true);
}

std::vector<HistoryStep> RedoSteps() {
  return history.Steps(false);
}

bool NextStep(bool undo, HistoryStep& step) {
  return history.Next(undo, step);
}

HistoryOutcome UndoStep(bool dryRun) {
  return history.TakeStep(true, dryRun);
}

HistoryOutcome RedoStep(bool dryRun) {
  return history.TakeStep(false, dryRun);
}

}  // namespace store
