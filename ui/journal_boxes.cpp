/*
 * Shows the boxes about journals and passes the user's choice on to the store. ReportJournals
 * first tells what was restored, then asks about each journal that was not applied;
 * ReportBooksClosed asks again about those still held, or explains the data directory when none
 * is. Both leave the question itself to AskAboutHeldJournal, which alone sets a journal aside.
 */
#include "ui/journal_boxes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "common/globals.h"
#include "store/journal.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/path_names.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"

namespace {

// Paths and names are UTF-8: shown as their characters.
std::string Shown(const std::string& text) {
  return sys::Utf8ToCp437(text);
}

// Without a desktop the box stays at the top left corner; one larger than the desktop is moved to
// 0, not to a negative position.
TRect Centred(int w, int h) {
  TRect r(0, 0, w, h);
  if (TProgram::DeskTop != nullptr) {
    const TPoint d = TProgram::DeskTop->Size;
    r.Move(std::max((d.x - w) / 2, 0), std::max((d.y - h) / 2, 0));
  }
  return r;
}

}  // namespace

bool AskAboutHeldJournal(const store::JournalOutcome& journal) {
  TGroup* host = TProgram::DeskTop != nullptr ? static_cast<TGroup*>(TProgram::DeskTop)
                                              : static_cast<TGroup*>(TProgram::Application);
  // With nothing to run the dialog in, the journal is kept, as if the user had chosen so.
  if (host == nullptr) return false;
  auto dialog = std::make_unique<TDialog>(Centred(64, 12), "Journal not applied");
  const std::string text = "The journal " + Shown(journal.journal) + " was not applied: it " +
                           Shown(journal.why) +
                           ".\r\rKeep it (the books stay closed to changes) or set it aside "
                           "(renamed to " +
                           Shown(journal.journal) + store::kRefusedSuffix + ") and go on?";
  dialog->Insert(new TStaticText(TRect(3, 2, 61, 8), text));
  // Keep carries cmCancel and is the default, so Enter and Esc both leave the journal as it is;
  // only an explicit cmYes goes on to rename it.
  auto* keep = new TButton(TRect(14, 9, 26, 11), "~K~eep", cmCancel, bfDefault);
  dialog->Insert(keep);
  dialog->Insert(new TButton(TRect(30, 9, 46, 11), "~S~et aside", cmYes, bfNormal));
  keep->Select();
  if (host->ExecView(dialog.get()) != cmYes) return false;
  if (const int err = store::SetJournalAside(journal); err != 0) {
    MessageBox("\x03The journal cannot be renamed (%s): it is passed over until the program ends.",
               {std::string(std::strerror(err))}, mfWarning | mfOKButton);
  }
  // True even when the rename failed: as the box says, the journal is then passed over for the
  // rest of this run.
  return true;
}

void ReportJournals(const std::vector<store::JournalOutcome>& outcomes) {
  for (const store::JournalOutcome& o : outcomes) {
    // Restored files are reported in a loop of their own, so that these boxes all come before the
    // first question.
    if (!o.restored) continue;
    for (const std::string& file : o.files) {
      MessageBoxRect(Centred(74, 8),
                     "\x03%s was restored to how it was before an interrupted change",
                     {Shown(sys::BaseName(file))}, mfInformation | mfOKButton);
    }
  }
  for (const store::JournalOutcome& o : outcomes)
    if (!o.restored) AskAboutHeldJournal(o);
}

void ReportBooksClosed() {
  // A copy: setting one aside takes it off the list.
  std::vector<store::JournalOutcome> held = store::HeldJournals();
  for (const store::JournalOutcome& o : held) AskAboutHeldJournal(o);
  // With no journal held, the directory itself is the other cause to report.
  if (held.empty()) ReportJournalFolder();
}

// An empty text from JournalFolderProblem means that a journal can be made.
void ReportJournalFolder() {
  const std::string problem = store::JournalFolderProblem(DataDir);
  if (problem.empty()) return;
  MessageBoxRect(Centred(60, 11),
                 "\x03No journal can be made in %s (%s), so no change could be undone after a "
                 "crash.\r\x03The books are closed to changes.",
                 {Shown(DataDir), problem}, mfError | mfOKButton);
}
