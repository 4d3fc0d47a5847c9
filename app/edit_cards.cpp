// F9: the card dialog for maintenance only.
#include <memory>

#include "app/ledger_app.h"
#include "cards/card_dialog.h"
#include "tv/windows/desktop.h"

void TLedgerApp::EditCards() {
  auto dialog = std::make_unique<TCardDialog>();
  DeskTop->ExecView(dialog.get());
  dialog.reset();
  // Every register line names its card: show the cards as they are now.
  DeskTop->DrawView();
  Message(DeskTop, evBroadcast, cmCardListChanged, nullptr);
}
