#include "cards/card_dialog.h"

#include <algorithm>

#include "common/convert.h"
#include "common/entry_fields.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/controls/controls.h"
#include "ui/commands.h"
#include "ui/message_boxes.h"

namespace {

// The list is wide enough for a whole row: bank 20, blank, description 20, " $" and the
// limit in 7 columns.
constexpr int kRowWidth = 50;
const TRect kListWindowBounds(2, 1, 2 + kRowWidth + 2, 17);
constexpr int kDescWidth = 20;
constexpr int kLimitWidth = 7;
// A limit wider than its column takes columns from the description, which keeps this many;
// only a limit wider still shows fewer decimals.
constexpr int kMinDescWidth = 8;

std::string CardRowText(const TCardRec& card) {
  std::string limit;
  if (!card.CreditLimit.IsZero()) {
    limit = AmountStr(card.CreditLimit, kLimitWidth);
    if (limit.size() > static_cast<std::size_t>(kLimitWidth)) {
      limit = FittedAmountText(card.CreditLimit, kLimitWidth + kDescWidth - kMinDescWidth);
      limit.erase(0, limit.find_first_not_of(' '));
    }
  }
  const int descWidth = kDescWidth - std::max(static_cast<int>(limit.size()) - kLimitWidth, 0);
  std::string row = FitWidth(card.BankName.View(), 20);
  row += ' ';
  row += FitWidth(card.Description.View(), descWidth);
  if (card.CreditLimit.IsZero()) {
    row += "  NONE";
  } else {
    row += " $";
    row += limit;
  }
  return row;
}

}  // namespace

TCardListViewer::TCardListViewer(const TRect& bounds, TScrollBar* hScrollBar,
                                 TScrollBar* vScrollBar, TCardFile* cardFile)
    : TCentredRows(bounds, hScrollBar, vScrollBar), CardFile(cardFile) {
  Selected = 0;
  Reopen();
  SetLimit(kRowWidth, CardCount() - 1);
}

void TCardListViewer::Reopen() {
  // The outcome is not the caller's business: whatever was pending stays pending.
  const sys::KeepIOResult keep;
  fileOpen_ = CardFile->Reset() == sys::kIoOk;
}

int32_t TCardListViewer::CardCount() {
  return fileOpen_ ? CardFile->Count() : 0;
}

void TCardListViewer::Draw() {
  // Reopened at every drawing so the list shows what other file objects wrote. A file that
  // cannot be reopened (the dialog could neither open nor create it) shows as empty.
  Reopen();
  const int32_t count = CardCount();
  const int rows = Size.y;
  const int32_t first = FirstShown();
  const int32_t last = std::min<int32_t>(first + rows - 1, count - 1);
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const TAttr highlight = static_cast<TAttr>(GetColor(2));

  TDrawBuffer buf;
  for (int r = 0; r < rows; ++r) {
    const int32_t i = first + r;
    const TAttr color = i == Delta.y ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (i <= last) {
      TCardRec card;
      CardFile->Read(i, card);
      buf.MoveStr(0, CardRowText(card), color);
    }
    WriteLine(0, r, Size.x, 1, buf);
  }
  // The bar then ranges over the cards; a position past a deleted last card is pulled back.
  SetLimit(kRowWidth, count + rows - 1);
  Selected = Delta.y;
}

// The highlighted card in the middle, the first at the top.
int32_t TCardListViewer::FirstShown() const {
  return std::max<int32_t>(Delta.y - Size.y / 2, 0);
}

void TCardListViewer::HandleEvent(TEvent& event) {
  TCentredRows::HandleEvent(event);
  Selected = Delta.y;
}

// Widened to show the cents, the list would cast its shadow on the buttons beside it: the
// window has none.
TCardListWindow::TCardListWindow(const TRect& bounds, TCardFile* cardFile) : TRowsWindow(bounds) {
  List = new TCardListViewer(Interior(), nullptr, Bar, cardFile);
  Insert(List);
}

TCardDialog::TCardDialog() : TDialog(TRect(5, 2, 75, 21), "Card Add/Edit") {
  const std::string name = CardFileName();
  if (CardFile.Init(name, false) != sys::kIoOk) CardFile.Init(name, true);
  cardOpen_ = IOResultOk(name);
  if (!cardOpen_) {
    OpenFailed = true;
    cancelPending_ = true;
  }
  Flags &= static_cast<uint8_t>(~(wfClose | wfZoom));

  Insert(new TButton(TRect(55, 1, 65, 3), "~O~K", cmOK, bfDefault));
  Insert(new TButton(TRect(55, 4, 65, 6), "~A~dd", cmCardAdd, bfNormal));
  Insert(new TButton(TRect(55, 7, 65, 9), "~E~dit", cmCardEdit, bfNormal));
  Insert(new TButton(TRect(55, 10, 65, 12), "~P~rint", cmCardPrint, bfNormal));
  Insert(new TButton(TRect(55, 13, 65, 15), "~D~elete", cmCardDelete, bfNormal));
  Insert(new TButton(TRect(55, 16, 65, 18), "~C~ancel", cmCancel, bfNormal));
  ListWindow = new TCardListWindow(kListWindowBounds, &CardFile);
  Insert(ListWindow);
}

TCardDialog::~TCardDialog() {
  // The list reads through CardFile: take it down first.
  if (ListWindow != nullptr) Destroy(ListWindow);
  ListWindow = nullptr;
  if (cardOpen_) {
    const sys::KeepIOResult keep;
    CardFile.Done();
  }
}

void TCardDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmCardAdd:
        AddCard();
        ClearEvent(event);
        break;
      case cmCardDelete:
        DeleteCard();
        ClearEvent(event);
        break;
      case cmCardEdit:
        EditCard();
        ClearEvent(event);
        break;
      case cmCardPrint:
        PrintCards();
        ClearEvent(event);
        break;
      default:
        break;
    }
  }
  if (cancelPending_) {
    // The card file could be neither opened nor created: close as if Cancel was pressed.
    // Queued, not handled at once: the first event may come before the modal loop starts.
    cancelPending_ = false;
    OpenFailed = false;
    TEvent cancel;
    cancel.What = evCommand;
    cancel.Message.Command = cmCancel;
    PutEvent(cancel);
  }
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  OpenFailed = false;
}

void TCardDialog::RedrawList() {
  DrawView();
}
