#include "tv/dialogs/file_dialog.h"

#include <unistd.h>

#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/path_names.h"
#include "tv/controls/button_row.h"
#include "tv/controls/controls.h"
#include "tv/controls/scroll_bar.h"
#include "tv/dialogs/file_info_pane.h"
#include "tv/dialogs/file_input_line.h"
#include "tv/dialogs/file_list.h"
#include "tv/dialogs/file_path.h"
#include "tv/dialogs/history.h"
#include "tv/dialogs/message_box.h"

namespace {

constexpr int kNameCapacity = 255;

// Strips spaces only, not tabs. A text of nothing but spaces becomes empty, which Valid refuses.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

std::string CurrentDirectory() {
  std::string cwd = sys::Os().GetCwd();
  return cwd.empty() ? "/" : cwd;
}

}  // namespace

TFileDialog::TFileDialog(std::string_view wildCard, std::string_view title,
                         std::string_view inputName, uint16_t options, uint8_t histId)
    : TDialog(TRect(15, 1, 64, 20), title), WildCard(wildCard), Directory(CurrentDirectory()) {
  Options |= ofCentered;

  FileName = new TFileInputLine(TRect(3, 3, 31, 4), kNameCapacity);
  FileName->Data = WildCard.substr(0, kNameCapacity);
  Insert(FileName);
  Insert(new TLabel(TRect(2, 2, 3 + CStrLen(inputName), 3), inputName, FileName));
  History = new THistory(TRect(31, 3, 34, 4), FileName, histId);
  Insert(History);

  auto* bar = new TScrollBar(TRect(3, 14, 34, 15));
  Insert(bar);
  FileList = new TFileList(TRect(3, 6, 34, 14), bar);
  Insert(FileList);
  Insert(new TLabel(TRect(2, 5, 8, 6), "~F~iles", FileList));

  static constexpr TButtonKind kButtonKinds[] = {
      {fdOpenButton, "~O~pen", cmFileOpen},
      {fdOKButton, "O~K~", cmFileOpen},
      {fdReplaceButton, "~R~eplace", cmFileReplace},
      {fdClearButton, "~C~lear", cmFileClear},
      {0, "Cancel", cmCancel, false},
      {fdHelpButton, "Help", cmHelp, false},
  };
  // The buttons share the rows beside the list.
  const int step = CountButtons(kButtonKinds, options) > 4 ? 2 : 3;
  // With a step of 3, four buttons two rows high start at rows 3, 6, 9 and 12; a fifth at 15 would
  // run into the pane at row 16, hence the step of 2.
  InsertButtons(*this, kButtonKinds, options, {35, 3}, {11, 2}, {0, step});

  Info = new TFileInfoPane(TRect(1, 16, 48, 18));
  Insert(Info);

  // The name input takes the focus first, so that reading the list leaves the wildcard
  // standing in it.
  FileName->Select();
  // With fdNoLoadDir the list stays empty and the pane has no directory until ChangeTo runs.
  if (!(options & fdNoLoadDir)) ReadDirectory();
}

TFileDialog::~TFileDialog() = default;

void TFileDialog::ReadDirectory() {
  Info->Directory = Directory;
  Info->WildCard = WildCard;
  // Cleared before NewList, whose broadcast sets it again; an empty scan broadcasts nothing and
  // leaves it false.
  Info->HasEntry = false;
  FileList->NewList(ScanDirectory(Directory, WildCard));
  Info->DrawView();
}

void TFileDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmFileOpen:
      case cmFileReplace:
      case cmFileClear:
        // Valid can change the directory as a side effect, so it is asked only while the dialog is
        // modal.
        if (GetState(sfModal) && Valid(event.Message.Command)) EndModal(event.Message.Command);
        ClearEvent(event);
        break;
      default:
        break;
    }
  } else if (event.What == evBroadcast && event.Message.Command == cmFileDoubleClicked) {
    PostCommand(cmFileOpen);
    ClearEvent(event);
  }
}

std::string TFileDialog::OsName(const std::string& typed) const {
  // An entry picked from the list, edited or not, keeps the characters the name line cannot
  // spell in CP437 as they are, so it names its file exactly; a '?' typed is a wildcard.
  if (Trim(FileName->Data) == typed && FileName->KeepsCharacters()) {
    return Trim(FileName->Utf8Text());
  }
  // A name spelled as the list shows it (typed, or from the history) is that entry, even when
  // its name has characters the screen cannot show; anything else typed is CP437 text.
  const int i = FileList->Find(typed);
  if (i >= 0) return FileList->Entries[i].Name + (FileList->Entries[i].IsDir ? "/" : "");
  return sys::Cp437ToUtf8(typed);
}

void TFileDialog::ChangeTo(const std::string& dir, const std::string& wildCard) {
  Directory = dir;
  WildCard = wildCard;
  ReadDirectory();
  FileList->Select();
  // The list has the focus now, so the name follows its first entry.
  FileList->Focused = -1;
  // The broadcast from ReadDirectory may have met a selected name line, which ignores it.
  // Resetting Focused makes this call count as a move and broadcast again.
  FileList->FocusItem(0);
  if (FileList->Entries.empty()) {
    FileName->Data.clear();
    FileName->SelectAll(false);
  }
}

bool TFileDialog::Valid(uint16_t command) {
  if (command == cmValid) return true;
  if (!TDialog::Valid(command)) return false;
  if (command != cmFileOpen && command != cmFileReplace && command != cmOK) return true;

  const std::string typed = Trim(FileName->Data);
  if (typed.empty()) return false;
  const std::string name = OsName(typed);
  const std::string path = ExpandPath(Directory, name);

  if (HasWildcards(sys::BaseName(name))) {
    const std::string dir = name.find('/') == std::string::npos ? Directory : sys::DirName(path);
    if (!IsDirectory(dir)) {
      MessageBox("Invalid directory", {}, mfError | mfOKButton);
      return false;
    }
    ChangeTo(dir, sys::BaseName(name));
    return false;
  }
  if (name.back() == '/' || IsDirectory(path)) {
    if (!IsDirectory(path) || sys::Os().Access(path.c_str(), R_OK | X_OK) != 0) {
      MessageBox("Invalid directory", {}, mfError | mfOKButton);
      return false;
    }
    ChangeTo(path, WildCard);
    return false;
  }
  // A name the dialog accepts is offered again by its history.
  History->RecordHistory();
  return true;
}

std::string TFileDialog::GetFileName() const {
  const std::string typed = Trim(FileName->Data);
  const std::string name = OsName(typed);
  std::string path = ExpandPath(Directory, name);
  // With the wildcard "*.CKB", "foo" becomes "foo.CKB", while "foo." already counts as having an
  // extension and stays as it is.
  if (!typed.empty() && typed.back() != '/' && !HasExtension(path)) {
    path += WildcardExtension(WildCard);
  }
  return path;
}
