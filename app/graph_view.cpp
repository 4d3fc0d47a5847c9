#include "app/graph_view.h"

#include <algorithm>
#include <array>

#include "app/graph_ahead.h"
#include "cards/card_dialog.h"
#include "common/globals.h"
#include "sys/io_result.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"
#include "ui/graph_text.h"
#include "ui/message_boxes.h"
#include "ui/report_print.h"

TGraphView::TGraphView(const TRect& bounds, bool cardRegister, const std::string& fileName)
    : TView(bounds), cardRegister_(cardRegister), fileName_(fileName) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable;
  EventMask |= evBroadcast;
  if (!cardRegister_) {
    checkFile_.Init(fileName, false);
    checkOpen_ = IOResultOk(fileName);
    if (!checkOpen_) OpenFailed = true;
    return;
  }
  transFile_.Init(fileName, false);
  transOpen_ = IOResultOk(fileName);
  if (!transOpen_) {
    OpenFailed = true;
    return;
  }
  // The card register's window made the card file when it was missing.
  cardFile_.Init(CardFileName(), false);
  cardOpen_ = IOResultOk(CardFileName());
  if (!cardOpen_) OpenFailed = true;
}

TGraphView::~TGraphView() {
  const sys::KeepIOResult keep;  // a failed close of a file only read is not reported
  if (checkOpen_) checkFile_.Done();
  if (transOpen_) transFile_.Done();
  if (cardOpen_) cardFile_.Done();
  sys::FetchIOResult();
}

TPalette TGraphView::GetPalette() const {
  // By role (ui/graph_text.h) into the window's slots: text as a scroller's, the axis as the
  // passive frame, levels and money in as the frame's icons, the second level and money
  // out as the active frame. The monochrome scheme keeps the bars apart by their glyphs.
  return "\x06\x01\x03\x02\x03\x02";
}

std::vector<TGraphData> TGraphView::ReadGraphs() {
  if (!cardRegister_) {
    if (!checkOpen_) return {};
    return {CheckbookGraph(checkFile_.Count(), [this](int32_t first, int32_t n) {
      return checkFile_.ReadBytes(first, n);
    })};
  }
  {
    // Reopened, as the card register does, so records written through other file objects
    // are seen; a file that cannot be reopened shows as empty.
    const sys::KeepIOResult keep;
    if (transOpen_) transOpen_ = transFile_.Reset() == sys::kIoOk;
    if (cardOpen_) cardOpen_ = cardFile_.Reset() == sys::kIoOk;
  }
  if (!cardOpen_) return {};
  return CardGraphs(
      transOpen_ ? transFile_.Count() : 0,
      [this](int32_t first, int32_t n) { return transFile_.ReadBytes(first, n); },
      cardFile_.Count(),
      [this](int32_t first, int32_t n) { return cardFile_.ReadBytes(first, n); });
}

void TGraphView::Draw() {
  std::vector<TGraphData> graphs = ReadGraphs();
  AddScheduledMonths(graphs, cardRegister_, fileName_);
  TGraphData shown;
  std::string note;
  if (graphs.empty()) {
    shown.IsCard = cardRegister_;
  } else {
    card_ = std::min(card_, graphs.size() - 1);
    shown = std::move(graphs[card_]);
    if (graphs.size() > 1) {
      note += '(';
      note += std::to_string(card_ + 1);
      note += " of ";
      note += std::to_string(graphs.size());
      note += ", PgDn/PgUp)";
    }
  }
  const std::vector<TGraphRow> rows = GraphPicture(shown, Size.x, Size.y, note);
  std::array<TAttr, grOut + 1> colors{};
  for (std::size_t role = 0; role < colors.size(); ++role) {
    colors[role] = static_cast<TAttr>(GetColor(static_cast<uint16_t>(role + 1)));
  }
  TDrawBuffer buf;
  const int width = std::min(Size.x, TDrawBuffer::kMaxWidth);
  for (int y = 0; y < Size.y; ++y) {
    const TGraphRow& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const TGraphCell& cell = row[static_cast<std::size_t>(x)];
      buf.MoveChar(x, cell.Char, colors[std::min<std::size_t>(cell.Role, grOut)], 1);
    }
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void TGraphView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmCardListChanged) {
    DrawView();
    return;
  }
  if (event.What == evKeyDown && cardRegister_) {
    if (event.KeyDown.KeyCode == kbPgDn) {
      ++card_;  // Draw keeps it on the last card
    } else if (event.KeyDown.KeyCode == kbPgUp) {
      if (card_ > 0) --card_;
    } else {
      return;
    }
    DrawView();
    ClearEvent(event);
    return;
  }
  if (event.What == evCommand && event.Message.Command == PrintCommand()) {
    PrintGraph();
    ClearEvent(event);
  }
}

uint16_t TGraphView::PrintCommand() const {
  return cardRegister_ ? cmPrintCardTrans : cmPrintCheckbook;
}

void TGraphView::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if ((aState & sfActive) == 0) return;
  if (enable) {
    EnableCommand(PrintCommand());
  } else {
    DisableCommand(PrintCommand());
  }
}

void TGraphView::PrintGraph() {
  if (!PrinterReady()) return;
  auto notice = ShowPrintingNotice();
  TPrinterSink printer;
  WriteGraphReport(printer, cardRegister_ ? kCardGraphTitle : kCheckbookGraphTitle, fileName_,
                   ReadGraphs());
  HidePrintingNotice(std::move(notice));
}
