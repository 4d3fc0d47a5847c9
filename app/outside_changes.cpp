// A register file changed by another program while its window is open (cut short, replaced,
// removed, written over at the same length): no operation may act on what the views last
// saw. The event that would start one
// is dropped, the file is read again, and the user is told.
#include <string>

#include "app/ledger_app.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/path_names.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"
#include "ui/commands.h"
#include "ui/message_boxes.h"
#include "ui/record_categories.h"

namespace {

// Closing a window or the program reads nothing, so it goes ahead even over a file that
// cannot be read again.
bool ActsOnFiles(const TEvent& event) {
  if (event.What == evCommand)
    return event.Message.Command != cmQuit && event.Message.Command != cmClose;
  return (event.What & (evKeyDown | evMouseDown)) != 0;
}

// Reads every changed file again, then tells the user; true when there was one.
bool ReloadFilesChangedOutside() {
  static bool busy = false;  // the boxes below wait for events themselves
  if (busy || store::Transaction::Active()) return false;
  const auto changed = store::SharedFile::FilesChangedOutside();
  if (changed.empty()) return false;
  busy = true;
  std::vector<int> codes;
  codes.reserve(changed.size());
  for (const auto& file : changed) codes.push_back(file->Reload());
  // Redrawn from the files as they are now before any box covers the windows.
  Message(TProgram::DeskTop, evBroadcast, cmRegisterReloaded, nullptr);
  TProgram::DeskTop->Redraw();
  for (std::size_t i = 0; i < changed.size(); ++i) {
    MessageBox("%s was changed outside tallywick; it will be read again",
               {sys::Utf8ToCp437(sys::BaseName(changed[i]->AbsolutePath()))}, mfError | mfOKButton);
    if (codes[i] != 0) ReportError(static_cast<uint8_t>(codes[i]), changed[i]->AbsolutePath());
  }
  busy = false;
  return true;
}

// What the category files told while a window drew (own categories set aside, a list file
// refused): shown once each, between events, outside any dialog.
void ShowMoneyNotices() {
  if (TProgram::DeskTop == nullptr || TProgram::DeskTop->Current == nullptr) return;
  for (const std::string& text : TakeMoneyNotices())
    MessageBox(sys::Utf8ToCp437(text), {}, mfWarning | mfOKButton);
}

}  // namespace

void TLedgerApp::GetEvent(TEvent& event) {
  // An operation that met a file changed outside wrote nothing: the file is read again and
  // the user told now, before the screen waits on what it showed.
  if (store::Transaction::TakeGivenUp()) ReloadFilesChangedOutside();
  if (ModalDepth() <= 1) ShowMoneyNotices();
  TApplication::GetEvent(event);
  if (!ActsOnFiles(event) || !ReloadFilesChangedOutside()) return;
  if (ModalDepth() > 1) {
    // A dialog is open, most likely of an operation begun on what the file held before:
    // it is given up, so that nothing is written from it.
    event = TEvent{};
    event.What = evCommand;
    event.Message.Command = cmCancel;
    return;
  }
  ClearEvent(event);
}
