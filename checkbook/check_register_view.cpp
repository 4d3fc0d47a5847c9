#include "checkbook/check_register_view.h"

#include <algorithm>

#include "app/commands.h"
#include "app/message_boxes.h"
#include "common/convert.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/desktop.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {
// Columns a register line may be scrolled over.
constexpr int32_t kLineWidth = 132;
}  // namespace

TCommandSet CheckRecordCommands() {
  return {cmEditCheck, cmDeleteCheck, cmBalance, cmTogglePaid, cmPrintCheckbook};
}

TCommandSet CheckRegisterCommands() {
  TCommandSet set = CheckRecordCommands();
  set.Enable(cmAddCheck);
  return set;
}

TCheckRegisterView::TCheckRegisterView(const std::string& fileName, bool create,
                                       const TRect& bounds, TScrollBar* hScrollBar,
                                       TScrollBar* vScrollBar)
    : TScroller(bounds, hScrollBar, vScrollBar), FileName(fileName) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  CheckFile.Init(fileName, create);
  LastIOError = static_cast<int16_t>(sys::FetchIOResult());
  if (LastIOError != sys::kIoOk) {
    ReportError(static_cast<uint8_t>(LastIOError & 0xFF));
    OpenFailed = true;
    return;
  }
  open_ = true;
  SetLimit(kLineWidth, CheckFile.Count() - 1);
}

TCheckRegisterView::~TCheckRegisterView() {
  if (open_) {
    CheckFile.Done();
    sys::FetchIOResult();  // a failed close is not reported
  }
}

int32_t TCheckRegisterView::RecordCount() {
  return open_ ? CheckFile.Count() : 0;
}

std::string TCheckRegisterView::FormatLine(const TCheckRec& rec) {
  std::string line;
  line.reserve(80);
  line += '|';
  line += rec.CheckNum == 0 ? std::string(4, ' ') : IntStr(rec.CheckNum, 4);
  line += '|';
  line += CheckTypeName(rec.TransType);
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
  line += AmountStr(rec.Balance, 9);
  line += ' ';
  if (rec.Paid != 0) line += "Paid";
  return line;
}

void TCheckRegisterView::Draw() {
  const int32_t count = RecordCount();
  const int32_t top = std::max<int32_t>(Delta.y - Size.y / 2, 0);
  const int32_t last = std::min<int32_t>(top + Size.y - 1, count - 1);
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const TAttr highlight = static_cast<TAttr>(GetColor(2));

  TDrawBuffer buf;
  for (int i = 0; i < Size.y; ++i) {
    const int32_t p = top + i;
    const TAttr color = p == Delta.y ? highlight : normal;
    buf.MoveChar(0, ' ', color, Size.x);
    if (p <= last) {
      TCheckRec rec;
      CheckFile.Read(p, rec);
      const std::string line = FormatLine(rec);
      if (Delta.x >= 0 && static_cast<size_t>(Delta.x) < line.size())
        buf.MoveStr(0, std::string_view(line).substr(Delta.x, Size.x), color);
    }
    WriteLine(0, i, Size.x, 1, buf);
  }
  // The extra Size.y - 1 lines let the last record reach the middle row.
  SetLimit(kLineWidth, count + Size.y - 1);
}

void TCheckRegisterView::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  if (event.What == evMouseDown) {
    const int32_t top = std::max<int32_t>(Delta.y - Size.y / 2, 0);
    const int row = MakeLocal(event.Mouse.Where).y;
    // The vertical bar clamps the position, so a click below the last record picks it.
    ScrollTo(Delta.x, top + row);
    ClearEvent(event);
    return;
  }
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAddCheck:
      AddCheck();
      break;
    case cmEditCheck:
      EditCheck();
      break;
    case cmDeleteCheck:
      DeleteRecord();
      break;
    case cmBalance:
      BalanceCheckbook();
      break;
    case cmTogglePaid:
      TogglePaid();
      break;
    case cmPrintCheckbook:
      PrintCheckbook();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

void TCheckRegisterView::SetState(uint16_t aState, bool enable) {
  // The plain view behaviour: the scroll bars stay visible when the window is inactive.
  TView::SetState(aState, enable);
  // The framework sets sfActive before sfFocused, so an empty register ends up with only
  // Add enabled after the second call.
  if (GetState(sfActive) && RecordCount() == 0) DisableCommands(CheckRecordCommands());
  if (aState & sfActive) {
    if (enable) {
      EnableCommands(CheckRegisterCommands());
    } else {
      DisableCommands(CheckRegisterCommands());
    }
  }
}

void TCheckRegisterView::DeleteRecord() {
  if (RecordCount() == 0) return;
  const uint16_t reply = MessageBox(
      "\x03"
      "Are you sure you want to delete record # %d",
      {Delta.y}, mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
  if (reply != cmYes) return;
  CheckFile.Delete(Delta.y);
  const int32_t count = CheckFile.Count();
  if (Delta.y >= count) Delta.y = count - 1;
  if (Delta.y < 0) Delta.y = 0;
  if (count == 0) DisableCommands(CheckRecordCommands());
  RedrawAll();
}

void TCheckRegisterView::TogglePaid() {
  if (RecordCount() == 0) return;
  TCheckRec rec;
  CheckFile.Read(Delta.y, rec);
  rec.Paid = rec.Paid == 0 ? 1 : 0;
  CheckFile.Write(Delta.y, rec);
  RedrawAll();
}

void TCheckRegisterView::RedrawAll() {
  DrawView();
  TProgram::DeskTop->Redraw();
}
