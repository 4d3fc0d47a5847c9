#include "cardtrans/card_trans_view.h"

#include <algorithm>

#include "app/commands.h"
#include "app/message_boxes.h"
#include "cards/card_dialog.h"
#include "common/convert.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/desktop.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

// Columns a register line may be scrolled over.
constexpr int32_t kLineWidth = 132;

// The commands that act on the focused transaction.
TCommandSet TransRecordCommands() {
  return {cmEditCardTrans, cmDeleteCardTrans, cmPrintCardTrans};
}

TCommandSet CardRegisterCommands() {
  TCommandSet set = TransRecordCommands();
  set.Enable(cmAddCardTrans);
  return set;
}

}  // namespace

TCardTransView::TCardTransView(const std::string& fileName, bool create, const TRect& bounds,
                               TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TScroller(bounds, hScrollBar, vScrollBar), FileName(fileName) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  DisableCommands({cmOpenCardTrans, cmNewCardTrans});

  const std::string cardName = CardFileName();
  int code = CardFile.Init(cardName, false);
  if (code != sys::kIoOk) code = CardFile.Init(cardName, true);
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  cardOpened_ = code == sys::kIoOk;
  if (!cardOpened_) {
    ReportError(static_cast<uint8_t>(code & 0xFF));
    OpenFailed = true;
  }

  code = TransFile.Init(fileName, create);
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  transOpened_ = code == sys::kIoOk;
  if (!transOpened_) {
    ReportError(static_cast<uint8_t>(code & 0xFF));
    OpenFailed = true;
    return;
  }
  SetLimit(kLineWidth, TransCount() - 1);
}

TCardTransView::~TCardTransView() {
  const int pending = sys::FetchIOResult();
  int code = sys::kIoOk;
  if (cardOpened_) code = CardFile.Done();
  if (transOpened_) {
    const int transCode = TransFile.Done();
    if (code == sys::kIoOk) code = transCode;
  }
  sys::SetIOResult(pending);
  if (code != sys::kIoOk) {
    LastIOError = static_cast<int16_t>(code);
    ReportError(static_cast<uint8_t>(code & 0xFF));
  }
  // No register of cards is left to act on.
  DisableCommands(CardRegisterCommands());
  EnableCommands({cmOpenCardTrans, cmNewCardTrans});
}

int32_t TCardTransView::TransCount() {
  return transOpened_ ? TransFile.Count() : 0;
}

int32_t TCardTransView::CardCount() {
  return cardOpened_ ? CardFile.Count() : 0;
}

std::string TCardTransView::FormatLine(const TCardTransRec& rec) {
  std::string line;
  line.reserve(90);
  const bool deleted = rec.CardNo == DeletedCard;
  bool haveCard = false;
  TCardRec card;
  if (deleted) {
    line += "DELETED      |";
  } else {
    // A card file emptied behind the program's back leaves the name blank.
    haveCard = CardCount() > 0;
    if (haveCard) CardFile.Read(rec.CardNo, card);
    line += FitWidth(haveCard ? card.BankName.View() : std::string_view(), 10);
    line += IntStr(rec.CardNo, 3);
    line += '|';
  }
  line += CardTransTypeName(rec.TransType);
  line += '|';
  line += IntStr(rec.Month, 2);
  line += '/';
  line += IntStr(rec.Day, 2);
  line += '/';
  line += IntStr(rec.Year, 4);
  line += '|';
  line += FitWidth(rec.Description.View(), 20);
  line += "| $";
  line += AmountStr(rec.Amount, 9);
  line += "| $";
  line += AmountStr(rec.Running, 9);
  if (haveCard) line += card.CreditLimit.IsZero() ? " Balance" : " Available";
  return line;
}

void TCardTransView::Draw() {
  // Reopened at every drawing, so records written through other file objects are seen.
  // A file that cannot be reopened shows as empty; whatever outcome was pending stays.
  const int pending = sys::FetchIOResult();
  if (transOpened_) transOpened_ = TransFile.Reset() == sys::kIoOk;
  if (cardOpened_) cardOpened_ = CardFile.Reset() == sys::kIoOk;
  sys::SetIOResult(pending);

  const int32_t count = TransCount();
  const int32_t top = std::max<int32_t>(Delta.y - Size.y / 2, 0);
  const int32_t last = std::min<int32_t>(top + Size.y - 1, count - 1);
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const TAttr highlight = static_cast<TAttr>(GetColor(2));

  TDrawBuffer buf;
  for (int r = 0; r < Size.y; ++r) {
    const int32_t p = top + r;
    const TAttr color = p == Delta.y ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (p <= last) {
      TCardTransRec rec;
      TransFile.Read(p, rec);
      const std::string line = FormatLine(rec);
      if (Delta.x >= 0 && static_cast<size_t>(Delta.x) < line.size())
        buf.MoveStr(0, std::string_view(line).substr(Delta.x, Size.x), color);
    }
    WriteLine(0, r, Size.x, 1, buf);
  }
  // The extra Size.y - 1 lines let the last transaction reach the middle row.
  SetLimit(kLineWidth, count + Size.y - 1);
}

void TCardTransView::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  if (event.What == evMouseDown) {
    const int32_t top = std::max<int32_t>(Delta.y - Size.y / 2, 0);
    const int row = MakeLocal(event.Mouse.Where).y;
    // The vertical bar clamps the position, so a click below the last line picks it.
    ScrollTo(Delta.x, top + row);
    ClearEvent(event);
    return;
  }
  if (event.What == evBroadcast && event.Message.Command == cmCardListChanged) {
    if (GetState(sfActive)) UpdateCommands();
    return;
  }
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAddCardTrans:
      AddTransaction();
      break;
    case cmEditCardTrans:
      EditTransaction();
      break;
    case cmDeleteCardTrans:
      DeleteTransaction();
      break;
    case cmPrintCardTrans:
      PrintTransactions();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

void TCardTransView::SetState(uint16_t aState, bool enable) {
  // The plain view behaviour: the scroll bars stay visible when the window is inactive.
  TView::SetState(aState, enable);
  // The framework sets sfActive before sfFocused: the second call withdraws what the
  // files do not allow.
  if (GetState(sfActive)) {
    if (TransCount() == 0) DisableCommands(TransRecordCommands());
    if (CardCount() == 0) DisableCommands(CardRegisterCommands());
  }
  if (aState & sfActive) {
    if (enable) {
      EnableCommands(CardRegisterCommands());
    } else {
      DisableCommands(CardRegisterCommands());
    }
  }
}

void TCardTransView::UpdateCommands() {
  EnableCommands(CardRegisterCommands());
  if (TransCount() == 0) DisableCommands(TransRecordCommands());
  if (CardCount() == 0) DisableCommands(CardRegisterCommands());
}

void TCardTransView::DeleteTransaction() {
  if (TransCount() == 0) return;
  const uint16_t reply = MessageBox(
      "\x03"
      "Are you sure you want to delete record # %d",
      {Delta.y}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
  if (reply != cmYes) return;
  TransFile.Delete(Delta.y);
  const int32_t count = TransFile.Count();
  if (Delta.y >= count) Delta.y = count - 1;
  if (Delta.y < 0) Delta.y = 0;
  if (count == 0) DisableCommands(TransRecordCommands());
  RedrawAll();
}

void TCardTransView::RedrawAll() {
  DrawView();
  TProgram::DeskTop->Redraw();
}
