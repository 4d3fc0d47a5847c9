#include <algorithm>

#include "tv/controls/controls.h"

namespace {

// 1 passive, 2 active, 3 selected text, 4 scroll arrows.
constexpr char kInputLinePalette[] = "\x13\x13\x14\x15";

constexpr uint8_t kLeftArrow = 0x11;   // ◄
constexpr uint8_t kRightArrow = 0x10;  // ►
constexpr uint16_t kbCtrlY = 0x0019;   // clears the line

bool IsBlank(char c) {
  return c == ' ';
}

}  // namespace

TInputLine::TInputLine(const TRect& bounds, int maxLen)
    : TView(bounds), MaxLen(std::max(maxLen, 0)) {
  State |= sfCursorVis;
  Options |= ofSelectable | ofFirstClick;
}

TPalette TInputLine::GetPalette() const {
  return TPalette(kInputLinePalette, sizeof(kInputLinePalette) - 1);
}

int TInputLine::TextWidth() const {
  return std::max(Size.x - 2, 0);
}

bool TInputLine::CanScroll(int delta) const {
  if (delta < 0) return FirstPos > 0;
  return static_cast<int>(Data.size()) - FirstPos > TextWidth();
}

void TInputLine::Draw() {
  const TAttr color = static_cast<TAttr>(GetColor(GetState(sfFocused) ? 2 : 1));
  const TAttr arrows = static_cast<TAttr>(GetColor(4));
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, Size.x);
  if (FirstPos < static_cast<int>(Data.size())) {
    b.MoveStr(1, std::string_view(Data).substr(FirstPos, TextWidth()), color);
  }
  if (CanScroll(-1)) b.MoveChar(0, kLeftArrow, arrows, 1);
  if (CanScroll(1)) b.MoveChar(Size.x - 1, kRightArrow, arrows, 1);
  if (GetState(sfSelected)) {
    const int l = std::max(SelStart - FirstPos, 0);
    const int r = std::min(SelEnd - FirstPos, TextWidth());
    if (l < r) b.MoveChar(l + 1, 0, static_cast<TAttr>(GetColor(3)), r - l);
  }
  WriteLine(0, 0, Size.x, Size.y, b);
  SetCursor(CurPos - FirstPos + 1, 0);
}

void TInputLine::SelectAll(bool enable) {
  SelStart = 0;
  SelEnd = enable ? static_cast<int>(Data.size()) : 0;
  CurPos = SelEnd;
  FirstPos = std::max(CurPos - TextWidth(), 0);
  DrawView();
}

void TInputLine::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState == sfSelected || (aState == sfActive && GetState(sfSelected))) SelectAll(enable);
}

void TInputLine::GetData(TTransferRecord& rec) {
  rec.emplace_back(Data.substr(0, static_cast<size_t>(MaxLen)));
}

void TInputLine::SetData(const TTransferRecord& rec, size_t& pos) {
  if (pos >= rec.size()) return;
  if (const auto* s = std::get_if<std::string>(&rec[pos])) {
    Data = s->substr(0, static_cast<size_t>(MaxLen));
  }
  ++pos;
  SelectAll(true);
}

void TInputLine::AdjustFirstPos() {
  FirstPos = std::min(FirstPos, CurPos);
  FirstPos = std::max(FirstPos, CurPos - TextWidth());
  FirstPos = std::max(FirstPos, 0);
}

bool TInputLine::HasSelection() const {
  return SelStart < SelEnd;
}

void TInputLine::DeleteSelection() {
  if (!HasSelection()) return;
  const int len = static_cast<int>(Data.size());
  const int a = std::clamp(SelStart, 0, len);
  const int b = std::clamp(SelEnd, a, len);
  Data.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  CurPos = a;
  SelStart = SelEnd = 0;
}

void TInputLine::InsertChar(char c) {
  DeleteSelection();
  const bool overwrite = GetState(sfCursorIns);
  if (overwrite && CurPos < static_cast<int>(Data.size())) {
    Data[static_cast<size_t>(CurPos++)] = c;
  } else if (static_cast<int>(Data.size()) < MaxLen) {
    Data.insert(Data.begin() + CurPos, c);
    ++CurPos;
  }
}

int TInputLine::MouseDelta(const TEvent& event) const {
  const TPoint p = MakeLocal(event.Mouse.Where);
  return std::clamp(p.x - 1 + FirstPos, 0, static_cast<int>(Data.size()));
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!GetState(sfSelected)) return;
  if (event.What == evMouseDown) {
    if (event.Mouse.Double) {
      SelectAll(true);
      ClearEvent(event);
      return;
    }
    // Dragging selects; holding the pointer at either edge scrolls the text under it.
    const int anchor = MouseDelta(event);
    do {
      const TPoint p = MakeLocal(event.Mouse.Where);
      if (p.x < 1 && CanScroll(-1)) --FirstPos;
      if (p.x >= Size.x - 1 && CanScroll(1)) ++FirstPos;
      CurPos = MouseDelta(event);
      SelStart = std::min(anchor, CurPos);
      SelEnd = std::max(anchor, CurPos);
      AdjustFirstPos();
      DrawView();
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    ClearEvent(event);
    return;
  }
  if (event.What != evKeyDown) return;

  const uint16_t key = event.KeyDown.KeyCode;
  const int len = static_cast<int>(Data.size());
  const bool extend = key == kbShiftLeft || key == kbShiftRight;
  int anchor = CurPos;
  if (extend && HasSelection()) anchor = CurPos == SelStart ? SelEnd : SelStart;
  bool keepSelection = extend;

  switch (key) {
    case kbLeft:
    case kbShiftLeft:
      if (CurPos > 0) --CurPos;
      break;
    case kbRight:
    case kbShiftRight:
      if (CurPos < len) ++CurPos;
      break;
    case kbCtrlLeft:
      while (CurPos > 0 && IsBlank(Data[CurPos - 1])) --CurPos;
      while (CurPos > 0 && !IsBlank(Data[CurPos - 1])) --CurPos;
      break;
    case kbCtrlRight:
      while (CurPos < len && !IsBlank(Data[CurPos])) ++CurPos;
      while (CurPos < len && IsBlank(Data[CurPos])) ++CurPos;
      break;
    case kbHome:
      CurPos = 0;
      break;
    case kbEnd:
      CurPos = len;
      break;
    case kbBack:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CurPos > 0) {
        Data.erase(static_cast<size_t>(--CurPos), 1);
        // Keep a character of context before the cursor in view.
        if (FirstPos > 0) --FirstPos;
      }
      break;
    case kbDel:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CurPos < len) {
        Data.erase(static_cast<size_t>(CurPos), 1);
      }
      break;
    case kbIns:
      SetState(sfCursorIns, !GetState(sfCursorIns));
      keepSelection = true;
      break;
    case kbCtrlY:
      Data.clear();
      CurPos = 0;
      break;
    default:
      // Typed characters come as CP437 bytes with no scan code.
      if ((key >> 8) != 0 || (key & 0xFF) < 0x20) return;
      InsertChar(static_cast<char>(key & 0xFF));
      break;
  }
  if (extend) {
    SelStart = std::min(anchor, CurPos);
    SelEnd = std::max(anchor, CurPos);
  } else if (!keepSelection) {
    SelStart = SelEnd = 0;
  }
  AdjustFirstPos();
  DrawView();
  ClearEvent(event);
}
