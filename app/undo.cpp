// Edit > Undo and Redo: the newest step of the data directory's history, asked for first,
// undone or redone as one operation, and every open window shown as the files now are.
#include <ctime>
#include <string>
#include <vector>

#include "app/ledger_app.h"
#include "cards/card_dialog.h"
#include "store/history.h"
#include "sys/cp437.h"
#include "sys/io_result.h"
#include "tv/dialogs/message_box.h"
#include "tv/menus/menus.h"
#include "tv/windows/desktop.h"
#include "ui/commands.h"

namespace {

// A menu item names the step by the first words of its label.
constexpr std::size_t kItemLabelWidth = 24;

// The label as the screen shows it: CP437, and no "~" that would mark a hot letter.
std::string ScreenText(const std::string& label) {
  std::string text = sys::Utf8ToCp437(label);
  for (char& c : text)
    if (c == '~') c = '-';
  return text;
}

std::string ItemLabel(const std::string& label) {
  std::string text = ScreenText(label);
  if (text.size() <= kItemLabelWidth) return text;
  const std::size_t cut = text.rfind(' ', kItemLabelWidth);
  text.resize(cut == std::string::npos || cut == 0 ? kItemLabelWidth : cut);
  return text;
}

std::string StepTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &tm);
  return text;
}

// Labels run long: the boxes are wider than the usual 40 columns.
const TRect kStepBox(6, 4, 74, 15);

void Refused(const char* verb, const store::HistoryOutcome& outcome) {
  MessageBoxRect(kStepBox, "Cannot %s \"%s\".\r%s\r\rNothing was changed.",
                 {std::string(verb), ScreenText(outcome.step.label), ScreenText(outcome.refusal)},
                 mfError | mfOKButton);
}

TMenuItem* FindItem(TMenu* menu, uint16_t command) {
  for (TMenuItem* item = menu != nullptr ? menu->Items.get() : nullptr; item != nullptr;
       item = item->Next.get()) {
    if (item->Command == command && item->SubMenu == nullptr) return item;
    if (TMenuItem* found = FindItem(item->SubMenu.get(), command)) return found;
  }
  return nullptr;
}

}  // namespace

void TLedgerApp::UpdateUndoItems() {
  for (const bool undo : {true, false}) {
    const uint16_t command = undo ? cmUndo : cmRedo;
    store::HistoryStep step;
    const bool has = store::NextStep(undo, step);
    if (has != CommandEnabled(command)) {
      if (has) {
        EnableCommand(command);
      } else {
        DisableCommand(command);
      }
    }
    TMenuItem* item = MenuBar != nullptr ? FindItem(MenuBar->Menu, command) : nullptr;
    if (item == nullptr) continue;
    std::string name = undo ? "~U~ndo" : "~R~edo";
    if (has) {
      name += ' ';
      name += ItemLabel(step.label);
    }
    item->Name = name;
  }
}

void TLedgerApp::ReportUndoHistory(int code) {
  std::string text;
  const std::vector<std::string> notes = store::HistoryNotes();
  if (notes.size() < historyNotesTold_) historyNotesTold_ = 0;  // the history opened again
  for (std::size_t i = historyNotesTold_; i < notes.size(); ++i)
    text += ScreenText(notes[i]) + "\r";
  historyNotesTold_ = notes.size();
  // A second copy holding it is no surprise; a file that is not the user's own history is.
  if (code != sys::kIoOk && code != sys::kSharingViolation) {
    text +=
        std::string("The undo history ") + store::kHistoryName +
        (code == sys::kAccessDenied ? " is not your own file, or not an undo history"
                                    : " cannot be opened (error " + std::to_string(code) + ")") +
        ": Undo and Redo are off.";
  }
  if (!text.empty()) MessageBoxRect(kStepBox, "%s", {text}, mfWarning | mfOKButton);
}

void TLedgerApp::WarnUnkeptStep() {
  const std::string why = store::TakeUnkeptStep();
  if (why.empty()) return;
  MessageBoxRect(kStepBox, "This change cannot be undone:\r%s.", {ScreenText(why)},
                 mfWarning | mfOKButton);
}

void TLedgerApp::Idle() {
  // First: the framework's idle then tells the menus of a change of the command set.
  WarnUnkeptStep();
  ReportUndoHistory(sys::kIoOk);  // what kept the history from being written again, once
  UpdateUndoItems();
  TApplication::Idle();
}

void TLedgerApp::UndoOrRedo(bool undo) {
  const store::HistoryOutcome check = undo ? store::UndoStep(true) : store::RedoStep(true);
  const char* verb = undo ? "undo" : "redo";
  if (!check.possible) {
    if (check.step.label.empty()) return;  // nothing to do (the item is grey)
    Refused(verb, check);
    return;
  }
  const uint16_t reply = MessageBoxRect(kStepBox, "\x03%s \"%s\",\r\x03made %s?",
                                        {std::string(undo ? "Undo" : "Redo"),
                                         ScreenText(check.step.label), StepTime(check.step.time)},
                                        mfConfirmation | mfYesButton | mfNoButton);
  if (reply != cmYes) return;
  const store::HistoryOutcome done = undo ? store::UndoStep() : store::RedoStep();
  if (!done.written) {
    Refused(verb, done);
    return;
  }
  // Every window shows the files as they are now; the active register takes back the
  // commands its records allow.
  if (auto* window = DeskTop->Current) {
    window->SetState(sfActive, false);
    window->SetState(sfActive, true);
  }
  DeskTop->Redraw();
  Message(DeskTop, evBroadcast, cmCardListChanged, nullptr);
  UpdateUndoItems();
}
