/*
 * Opens a graph beside a register and manages the numbered window around it. OpenGraphWindow finds
 * the register through the current window's interior, picks a number and builds the window, whose
 * view opens the files itself. The result comes back in OpenFailed, which decides between
 * inserting and deleting the window.
 */
#include "app/graph_window.h"

#include "app/account_window.h"
#include "app/graph_view.h"
#include "cardtrans/card_trans_view.h"
#include "checkbook/check_register_view.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/io_result.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"

namespace {

bool ValidNumber(int n) {
  return n >= 1 && n < static_cast<int>(WindowInUse.size());
}

}  // namespace

TGraphWindow::TGraphWindow(bool cardRegister, const std::string& fileName, int16_t number)
    : TWindow(AccountWindowBounds(number), "Graph", number), fileName_(fileName) {
  if (ValidNumber(number)) WindowInUse[number] = true;
  Options |= ofTileable | ofCentered;
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  Interior = new TGraphView(interior, cardRegister, fileName);
  Insert(Interior);
}

TGraphWindow::~TGraphWindow() {
  if (ValidNumber(Number)) WindowInUse[Number] = false;
}

std::string TGraphWindow::GetTitle(int maxSize) const {
  if (maxSize <= 0) return {};
  return FitPathTitle("Graph  ", sys::ValidUtf8(fileName_), maxSize);
}

void OpenGraphWindow() {
  // The cast also gives null when the desktop has no current window.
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
  int number = 0;
  // The loop stops at the lowest free number: with 1 and 2 taken it gives 3.
  for (int n = 1; n <= 9 && number == 0; ++n) {
    if (!WindowInUse[n]) number = n;
  }
  if (number == 0) return;
  auto* window = new TGraphWindow(cardRegister, fileName, static_cast<int16_t>(number));
  if (OpenFailed) {
    delete window;
  } else {
    TProgram::DeskTop->Insert(window);
  }
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  // Cleared on both paths, or the next window opened would be discarded for this failure.
  OpenFailed = false;
}
