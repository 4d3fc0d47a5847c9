#include "app/ledger_app.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/extra_windows.h"
#include "app/graph_window.h"
#include "app/money_commands.h"
#include "app/spending_window.h"
#include "app/upcoming_window.h"
#include "common/globals.h"
#include "store/history.h"
#include "store/journal_recovery.h"
#include "sys/cp437.h"
#include "sys/dos.h"
#include "sys/folders.h"
#include "sys/io_result.h"
#include "tv/core/text_layout.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"
#include "ui/category_dialogs.h"
#include "ui/commands.h"
#include "ui/journal_boxes.h"

namespace {

constexpr char kMissingDirText[] =
    "The program cannot find the directory:  %s\r\r\x03"
    "This directory will be created.";
constexpr char kUnusableDirText[] =
    "Cannot use the data folder:  %s\r\r\x03"
    "It %s.";

// The warning's usual 40 x 12 box (also that of a given data folder that cannot be used), or, when
// a long path would push the last line out of it, a box grown wider and then taller (up to the
// desktop) and centred in the desktop.
TRect MissingDirBounds(const std::string& text) {
  // A message box's text has 3 columns on the left, 2 on the right, 2 rows above and 3 below.
  auto fits = [&text](int w, int h) {
    return LayoutText(text, w - 5, h - 4).size() <= static_cast<std::size_t>(h - 5);
  };
  const TRect usual(20, 3, 60, 15);
  if (fits(usual.Width(), usual.Height()) || TProgram::DeskTop == nullptr) return usual;
  const TPoint desk = TProgram::DeskTop->Size;
  int w = usual.Width();
  int h = usual.Height();
  while (!fits(w, h) && w < desk.x) w = std::min(w + 2, desk.x);
  while (!fits(w, h) && h < desk.y) ++h;
  const int x = std::max((desk.x - w) / 2, 0);
  const int y = std::max((desk.y - h) / 2, 0);
  return TRect(x, y, x + w, y + h);
}

}  // namespace

TLedgerApp::TLedgerApp(std::unique_ptr<TDriver> driver) : TApplication(std::move(driver)) {
  InitProgram();
  WindowInUse.fill(false);
  ReleaseAllExtraWindowNumbers();
  ShowAbout();
  CheckDataDir();
  if (!halted_) OfferDueEntries();
}

TLedgerApp::~TLedgerApp() {
  store::CloseHistory();
  // Failure to go back is not reported: the program is ending anyway.
  if (!StartDir.empty()) sys::ChDir(StartDir);
}

void TLedgerApp::CheckDataDir() {
  StartDir = sys::GetCurDir();
  if (sys::ChDir(DataDir) == sys::kIoOk) {
    // Journals live in the data directory; one left by a copy that was killed mid-change
    // is rolled back before any file is shown, and the user is told of it; one that is not
    // applied is shown with the choice to keep it or set it aside.
    std::vector<store::JournalOutcome> outcomes;
    store::RecoverJournals(DataDir, outcomes);
    ReportJournals(outcomes);
    ReportJournalFolder();
    OpenUndoHistory();
    return;
  }
  if (DataDirGiven) {
    // A folder named by --data or TALLYWICK_DATA is not made: the name may be mistyped or
    // the disk not mounted. Nothing has been changed; the program ends.
    std::string problem = sys::FolderProblem(DataDir);
    if (problem.empty()) problem = "cannot be entered";
    const std::vector<TFormatArg> given{sys::Utf8ToCp437(DataDir), problem};
    MessageBoxRect(MissingDirBounds(FormatStr(kUnusableDirText, given)), kUnusableDirText, given,
                   mfError | mfOKButton);
    halted_ = true;
    return;
  }
  // The path is UTF-8: shown as its characters, not as its bytes.
  const std::vector<TFormatArg> params{sys::Utf8ToCp437(DataDir)};
  MessageBoxRect(MissingDirBounds(FormatStr(kMissingDirText, params)), kMissingDirText, params,
                 mfWarning | mfOKButton);
  // The user's data folder may lack its parents too (~/.local/share on a new account).
  const int code = sys::MkDirWithParents(DataDir);
  if (code != sys::kIoOk) {
    FatalError(static_cast<int16_t>(code));
    return;
  }
  sys::ChDir(DataDir);
  OpenUndoHistory();
}

void TLedgerApp::OpenUndoHistory() {
  // Without it (another copy holds it, or it is not the user's own) the program works as
  // before, with Undo and Redo grey; another copy's history is never written.
  ReportUndoHistory(store::OpenHistory(DataDir));
  UpdateUndoItems();
}

void TLedgerApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAbout:
      ShowAbout();
      break;
    case cmKeys:
      ShowKeys();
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
    case cmCategories:
      RunCategoriesDialog(DataDir);
      DeskTop->Redraw();
      break;
    case cmBudget:
      RunBudgetDialog(DataDir);
      DeskTop->Redraw();
      break;
    case cmSpending:
      OpenSpendingWindow();
      break;
    case cmGraph:
      OpenGraphWindow();
      break;
    case cmUndo:
      UndoOrRedo(true);
      break;
    case cmScheduled:
      EditSchedules();
      break;
    case cmUpcoming:
      OpenUpcomingWindow();
      break;
    case cmCardDueDates:
      EditCardDueDates();
      break;
    case cmRedo:
      UndoOrRedo(false);
      break;
    default:
      return;
  }
  ClearEvent(event);
}
