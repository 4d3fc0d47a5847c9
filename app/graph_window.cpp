/*
 * Opens a window that graphs the register in the active account window, and wraps the view that
 * reads and draws it. The kind and file name come from the account's interior view. A number is
 * taken first, since it fixes the window's bounds, and the window's destructor gives it back.
 */
#include "app/graph_window.h"

#include "app/account_window.h"
#include "app/extra_windows.h"
#include "app/graph_view.h"
#include "cardtrans/card_trans_view.h"
#include "checkbook/check_register_view.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "sys/utf8.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"

TGraphWindow::TGraphWindow(bool cardRegister, const std::string& fileName, int16_t number)
    : TWindow(ExtraWindowBounds(number), "Graph", number), fileName_(fileName) {
  Options |= ofTileable | ofCentered;
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  Interior = new TGraphView(interior, cardRegister, fileName);
  Insert(Interior);
}

TGraphWindow::~TGraphWindow() {
  ReleaseExtraWindowNumber(Number);
}

std::string TGraphWindow::GetTitle(int maxSize) const {
  if (maxSize <= 0) return {};
  return FitPathTitle("Graph  ", sys::ValidUtf8(fileName_), maxSize);
}

void OpenGraphWindow() {
  auto* account = dynamic_cast<TAccountWindow*>(TProgram::DeskTop->Current);
  if (account == nullptr) return;
  bool cardRegister = false;
  std::string fileName;
  if (auto* checks = dynamic_cast<TCheckRegisterView*>(account->Interior)) {
    fileName = checks->FileName;
  } else if (auto* cards = dynamic_cast<TCardTransView*>(account->Interior)) {
    cardRegister = true;
    fileName = cards->FileName;
  } else {
    return;
  }
  const int16_t number = TakeExtraWindowNumber();
  if (number == 0) return;
  auto* window = new TGraphWindow(cardRegister, fileName, number);
  // The interior view's constructor sets OpenFailed when a file cannot be opened. Deleting the
  // window also returns its number, so a failed attempt uses none up. The flag is cleared below
  // for the next open.
  if (OpenFailed) {
    delete window;
  } else {
    InsertOnDesktop(window);
  }
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  OpenFailed = false;
}
