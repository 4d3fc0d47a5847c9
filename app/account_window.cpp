#include "app/account_window.h"

#include "app/ledger_app.h"
#include "cardtrans/card_trans_view.h"
#include "checkbook/check_register_view.h"
#include "common/globals.h"
#include "tv/controls/scroll_bar.h"

namespace {

bool ValidNumber(int n) {
  return n >= 1 && n < static_cast<int>(WindowInUse.size());
}

TScroller* MakeRegisterView(uint8_t kind, const std::string& fileName, bool create,
                            const TRect& bounds, TScrollBar* h, TScrollBar* v) {
  switch (kind) {
    case akCheckbook:
      return new TCheckRegisterView(fileName, create, bounds, h, v);
    case akCardTrans:
      return new TCardTransView(fileName, create, bounds, h, v);
    default:
      return nullptr;
  }
}

}  // namespace

TRect AccountWindowBounds(int n) {
  return TRect(n - 1, n - 1, 81 - n, 24 - n);
}

TAccountWindow::TAccountWindow(uint8_t kind, const std::string& fileName, bool create,
                               const TRect& bounds, std::string_view title, int16_t number)
    : TWindow(bounds, title, number) {
  if (ValidNumber(number)) WindowInUse[number] = true;
  Options |= ofFramed | ofTileable | ofCentered;
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  InitInterior(kind, fileName, create, interior);
}

TAccountWindow::~TAccountWindow() {
  if (ValidNumber(Number)) WindowInUse[Number] = false;
}

void TAccountWindow::InitInterior(uint8_t kind, const std::string& fileName, bool create,
                                  const TRect& bounds) {
  TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  Interior = MakeRegisterView(kind, fileName, create, bounds, h, v);
  if (Interior == nullptr) {
    // A kind without a view cannot be shown: discard the window like a failed open.
    OpenFailed = true;
    return;
  }
  Insert(Interior);
}
