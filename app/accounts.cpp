// New and Open for both kinds of register: a window number, a file, a window.
#include <memory>
#include <string>
#include <vector>

#include "app/account_window.h"
#include "app/ledger_app.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/check_file.h"
#include "sys/cp437.h"
#include "sys/dos.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "tv/dialogs/file_dialog.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"

namespace {

// The lowest free window number, or 0 when all nine are taken.
int FreeWindowNumber() {
  for (int n = 1; n <= 9; ++n) {
    if (!WindowInUse[n]) return n;
  }
  return 0;
}

// Shows a window whose view opened its file, or discards it unseen; the window shown.
TAccountWindow* PlaceWindow(TAccountWindow* window) {
  if (window != nullptr) {
    if (!OpenFailed) {
      InsertOnDesktop(window);
    } else {
      delete window;
      window = nullptr;
    }
  }
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  OpenFailed = false;
  return window;
}

// New over a register that holds records empties it only when the user says so; No is the
// default, as a typed name may find an existing file in another case.
bool ReplaceRegister(const std::string& fileName) {
  const long long size = sys::FileSize(fileName);
  if (size <= 0) return true;
  const std::string name = sys::BaseName(fileName);
  const auto records = static_cast<int32_t>(size / static_cast<long long>(TCheckRec::kSize));
  // A few bytes short of a record are still bytes to lose: asked too, as an empty file.
  const char* question = records == 0   ? "%s is empty. Replace it with an empty register?"
                         : records == 1 ? "%s holds %d record. Replace it with an empty register?"
                                        : "%s holds %d records. Replace it with an empty register?";
  std::vector<TFormatArg> params{sys::Utf8ToCp437(name)};
  if (records > 0) params.emplace_back(records);
  return MessageBox(question, params, mfConfirmation | mfYesNoCancel | mfDefaultNo) == cmYes;
}

void StartAccount(uint8_t kind, bool create) {
  const int n = FreeWindowNumber();
  if (n == 0) return;
  const TRect bounds = AccountWindowBounds(n);

  if (kind == akCheckbook) {
    auto dialog = std::make_unique<TFileDialog>(
        "*.CKB", create ? "New Checkbook" : "Open Checkbook", "", fdOKButton | fdOpenButton, 0);
    const uint16_t reply = TProgram::DeskTop->ExecView(dialog.get());
    if (reply != cmFileOpen && reply != cmOK) return;
    // "home" means HOME.CKB when that is the one file of the name, as on DOS.
    const std::string fileName = sys::ResolveNameIgnoringCase(dialog->GetFileName());
    if (create && !ReplaceRegister(fileName)) return;
    PlaceWindow(new TAccountWindow(kind, fileName, create, bounds,
                                   AccountTitlePrefix(kind) + sys::Utf8ToCp437(fileName),
                                   static_cast<int16_t>(n)));
    return;
  }

  if (create && MessageBox("\x03"
                           "Are you sure you want to create a new Transaction File?",
                           {}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton) != cmYes)
    return;
  const std::string fileName = CardTransFileName();
  PlaceWindow(new TAccountWindow(kind, fileName, create, bounds,
                                 AccountTitlePrefix(kind) + sys::Utf8ToCp437(fileName),
                                 static_cast<int16_t>(n)));
}

}  // namespace

void TLedgerApp::NewAccount(uint8_t kind) {
  StartAccount(kind, true);
}

void TLedgerApp::OpenAccount(uint8_t kind) {
  StartAccount(kind, false);
}

TAccountWindow* OpenAccountWindow(uint8_t kind, const std::string& fileName) {
  const int n = FreeWindowNumber();
  if (n == 0) return nullptr;
  return PlaceWindow(new TAccountWindow(kind, fileName, false, AccountWindowBounds(n),
                                        AccountTitlePrefix(kind) + sys::Utf8ToCp437(fileName),
                                        static_cast<int16_t>(n)));
}
