#include "app/ledger_app.h"

#include "app/commands.h"
#include "common/globals.h"
#include "sys/dos.h"
#include "sys/io_result.h"
#include "sys/transaction.h"
#include "tv/desktop.h"
#include "tv/msgbox.h"

TLedgerApp::TLedgerApp(std::unique_ptr<TDriver> driver) : TApplication(std::move(driver)) {
  InitProgram();
  WindowInUse.fill(false);
  ShowAbout();
  CheckDataDir();
}

TLedgerApp::~TLedgerApp() {
  // Failure to go back is not reported: the program is ending anyway.
  if (!StartDir.empty()) sys::ChDir(StartDir);
}

void TLedgerApp::CheckDataDir() {
  StartDir = sys::GetCurDir();
  if (sys::ChDir(DataDir) == sys::kIoOk) {
    // Journals live in the data directory; one left by a copy that was killed mid-change
    // is rolled back before any file is shown.
    sys::RecoverJournals(DataDir);
    return;
  }
  MessageBoxRect(TRect(20, 3, 60, 15),
                 "The program cannot find the directory:  %s\r\r\x03"
                 "This directory will be created.",
                 {DataDir}, mfWarning | mfOKButton);
  const int code = sys::MkDir(DataDir);
  if (code != sys::kIoOk) {
    FatalError(static_cast<int16_t>(code));
    return;
  }
  sys::ChDir(DataDir);
}

void TLedgerApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAbout:
      ShowAbout();
      break;
    case cmOpenCheckbook:
      OpenAccount(akCheckbook);
      break;
    case cmOpenCardTrans:
      OpenAccount(akCardTrans);
      break;
    case cmNewCheckbook:
      NewAccount(akCheckbook);
      break;
    case cmNewCardTrans:
      NewAccount(akCardTrans);
      break;
    case cmHelpNotice:
      ShowHelpNotice();
      break;
    case cmCards:
      EditCards();
      break;
    case cmTile:
      DeskTop->Tile(DeskTop->GetExtent());
      break;
    case cmCascade:
      DeskTop->Cascade(DeskTop->GetExtent());
      break;
    default:
      return;
  }
  ClearEvent(event);
}
