/*
 * Edits one line of text held in Data, with a cursor, a selection and a window of visible text
 * that starts at FirstPos. HandleEvent sends keys through HandleKey, which tries cursor moves
 * first and then editing, and afterwards scrolls and redraws once for whatever changed. A
 * completion is stored as ordinary text in Data with its added part selected; offering_ and typed_
 * remember what is needed to take it back.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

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

// Where a cursor key takes the cursor in `s` from `pos`.
int CharLeft(std::string_view, int pos) {
  return pos > 0 ? pos - 1 : pos;
}
int CharRight(std::string_view s, int pos) {
  return pos < static_cast<int>(s.size()) ? pos + 1 : pos;
}
bool BlankAt(std::string_view s, int i) {
  return IsBlank(s[static_cast<size_t>(i)]);
}
// Skips blanks to the left, then the word before them: in "ab cd  " position 7 goes to 5 and then
// to 3, the start of "cd".
int WordLeft(std::string_view s, int pos) {
  while (pos > 0 && BlankAt(s, pos - 1)) --pos;
  while (pos > 0 && !BlankAt(s, pos - 1)) --pos;
  return pos;
}
// Leaves the current word, then the blanks after it: in "ab cd" position 0 goes to 2 and then to
// 3.
int WordRight(std::string_view s, int pos) {
  const int len = static_cast<int>(s.size());
  while (pos < len && !BlankAt(s, pos)) ++pos;
  while (pos < len && BlankAt(s, pos)) ++pos;
  return pos;
}
int LineStart(std::string_view, int) {
  return 0;
}
int LineEnd(std::string_view s, int) {
  return static_cast<int>(s.size());
}

struct TCursorMove {
  uint16_t key;
  int (*target)(std::string_view s, int pos);
};
constexpr TCursorMove kCursorMoves[] = {
    {kbLeft, CharLeft},        {kbShiftLeft, CharLeft}, {kbRight, CharRight},
    {kbShiftRight, CharRight}, {kbCtrlLeft, WordLeft},  {kbCtrlRight, WordRight},
    {kbHome, LineStart},       {kbEnd, LineEnd},
};

}  // namespace

TInputLine::TInputLine(const TRect& bounds, int maxLen)
    : TView(bounds), MaxLen(std::max(maxLen, 0)) {
  State |= sfCursorVis;
  Options |= ofSelectable | ofFirstClick;
}

TPalette TInputLine::GetPalette() const {
  return TPalette(kInputLinePalette, sizeof(kInputLinePalette) - 1);
}

// The first and last columns are kept for the scroll arrows.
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
  // substr throws when its start lies past the end of the text.
  if (FirstPos < static_cast<int>(Data.size())) {
    b.MoveStr(1, std::string_view(Data).substr(FirstPos, TextWidth()), color);
  }
  if (CanScroll(-1)) b.MoveChar(0, kLeftArrow, arrows, 1);
  if (CanScroll(1)) b.MoveChar(Size.x - 1, kRightArrow, arrows, 1);
  if (GetState(sfSelected)) {
    // Both ends are offsets into the visible text, and the + 1 below skips the arrow column. With
    // FirstPos 4, a width of 10 and a selection of 2 to 20, l is 0 and r is 10, so columns 1 to 10
    // are coloured.
    const int l = std::max(SelStart - FirstPos, 0);
    const int r = std::min(SelEnd - FirstPos, TextWidth());
    if (l < r) b.MoveChar(l + 1, 0, static_cast<TAttr>(GetColor(3)), r - l);
  }
  WriteLine(0, 0, Size.x, Size.y, b);
  SetCursor(CurPos - FirstPos + 1, 0);
}

void TInputLine::SelectAll(bool enable) {
  // Data already holds the offered text, so dropping the flag is what accepts it.
  offering_ = false;
  SelStart = 0;
  SelEnd = enable ? static_cast<int>(Data.size()) : 0;
  CurPos = SelEnd;
  // Shows the end of a long text: 30 characters in a width of 10 start at 20.
  FirstPos = std::max(CurPos - TextWidth(), 0);
  DrawView();
}

void TInputLine::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Losing either state clears the selection and returns the cursor and the view to the start.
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
  // A value of another type leaves the text alone but still uses up its place, so the next control
  // reads its own.
  ++pos;
  SelectAll(true);
}

// Scrolls just far enough to show the cursor: with a width of 10, cursor 15 and FirstPos 0, it
// becomes 5.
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
  // Data and the selection are public and can be changed separately, so the range is fitted to the
  // text before erasing.
  const int a = std::clamp(SelStart, 0, len);
  const int b = std::clamp(SelEnd, a, len);
  Data.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  CurPos = a;
  SelStart = SelEnd = 0;
}

void TInputLine::InsertChar(char c) {
  DeleteSelection();
  // With sfCursorIns set, typing replaces the character at the cursor, which works even in a full
  // line. An insertion into a full line is dropped.
  const bool overwrite = GetState(sfCursorIns);
  if (overwrite && CurPos < static_cast<int>(Data.size())) {
    Data[static_cast<size_t>(CurPos++)] = c;
  } else if (static_cast<int>(Data.size()) < MaxLen) {
    Data.insert(Data.begin() + CurPos, c);
    ++CurPos;
  }
}

// Column 1 shows the character at FirstPos, so with FirstPos 5 a click in column 3 gives index 7.
// Clicks beyond the text give its nearest end.
int TInputLine::MouseDelta(const TEvent& event) const {
  const TPoint p = MakeLocal(event.Mouse.Where);
  return std::clamp(p.x - 1 + FirstPos, 0, static_cast<int>(Data.size()));
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!GetState(sfSelected)) return;
  if (event.What == evMouseDown) {
    offering_ = false;
    if (event.Mouse.Double) {
      SelectAll(true);
    } else {
      TrackSelection(event);
    }
    ClearEvent(event);
  } else if (event.What == evKeyDown && HandleKey(event.KeyDown.KeyCode)) {
    AdjustFirstPos();
    DrawView();
    ClearEvent(event);
  }
}

// Dragging selects; holding the pointer at either edge scrolls the text under it.
void TInputLine::TrackSelection(TEvent& event) {
  // An index into the text, not a column, so it stays on the same character while the view
  // scrolls.
  const int anchor = MouseDelta(event);
  do {
    const TPoint p = MakeLocal(event.Mouse.Where);
    // Scrolling comes before CurPos is computed, so the selection reaches the text that has just
    // come into view.
    if (p.x < 1 && CanScroll(-1)) --FirstPos;
    if (p.x >= Size.x - 1 && CanScroll(1)) ++FirstPos;
    CurPos = MouseDelta(event);
    SelStart = std::min(anchor, CurPos);
    SelEnd = std::max(anchor, CurPos);
    AdjustFirstPos();
    DrawView();
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

// False for a key the line does not take.
bool TInputLine::HandleKey(uint16_t key) {
  // Any key but typing on ends an offer; Backspace takes it back.
  const bool offered = std::exchange(offering_, false);
  const bool extend = key == kbShiftLeft || key == kbShiftRight;
  // Shift+arrows grow or shrink the selection from its far end.
  int anchor = CurPos;
  // With 2 to 5 selected and the cursor at 5, Shift+Left anchors at 2 and leaves 2 to 4; with the
  // cursor at 2 it anchors at 5 and gives 1 to 5.
  if (extend && HasSelection()) anchor = CurPos == SelStart ? SelEnd : SelStart;
  bool keepSelection = extend;

  if (const auto target = CursorTarget(key)) {
    CurPos = *target;
  } else if (key == kbIns) {
    SetState(sfCursorIns, !GetState(sfCursorIns));
    keepSelection = true;
  } else if (!EditKey(key, offered)) {
    // A key not taken here must not end the offer, so the flag is put back.
    offering_ = offered;
    return false;
  }

  if (extend) {
    SelStart = std::min(anchor, CurPos);
    SelEnd = std::max(anchor, CurPos);
  } else if (!keepSelection && !offering_) {
    // offering_ is set again when typing has just brought a new offer, whose selection must
    // survive.
    SelStart = SelEnd = 0;
  }
  return true;
}

std::optional<int> TInputLine::CursorTarget(uint16_t key) const {
  for (const TCursorMove& m : kCursorMoves) {
    if (m.key == key) return m.target(Data, CurPos);
  }
  return std::nullopt;
}

// Deleting and typing; false for a key that is neither. `offered`: a completion was shown.
bool TInputLine::EditKey(uint16_t key, bool offered) {
  const int len = static_cast<int>(Data.size());
  switch (key) {
    case kbBack:
      if (offered) {
        // Completion is not asked here; otherwise the offer just refused could come straight back.
        Data = typed_;
        CurPos = static_cast<int>(Data.size());
      } else if (HasSelection()) {
        DeleteSelection();
      } else if (CurPos > 0) {
        Data.erase(static_cast<size_t>(--CurPos), 1);
        // Keep a character of context before the cursor in view.
        if (FirstPos > 0) --FirstPos;
      }
      return true;
    case kbDel:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CurPos < len) {
        Data.erase(static_cast<size_t>(CurPos), 1);
      }
      return true;
    // Needs its own case, since the default branch rejects codes below 0x20.
    case kbCtrlY:
      Data.clear();
      CurPos = 0;
      return true;
    default:
      // Typed characters come as CP437 bytes with no scan code.
      if ((key >> 8) != 0 || (key & 0xFF) < 0x20) return false;
      TypeChar(static_cast<char>(key & 0xFF), offered);
      return true;
  }
}

// Example: "ab" was typed and "ABcd" offered. Typing c replaces the selected "cd", giving "ABc";
// being one longer than typed_, it becomes "abc" before the next offer.
void TInputLine::TypeChar(char c, bool offered) {
  InsertChar(c);  // an offer is selected, so this replaces it
  if (!Completion || CurPos != static_cast<int>(Data.size())) return;
  // The offered letters typed over keep the case the user typed them in.
  if (offered && typed_.size() + 1 == Data.size()) Data = typed_ + c;
  OfferCompletion();
}

void TInputLine::OfferCompletion() {
  std::string full = Completion(Data);
  // Cut before the length test, so a completion that adds nothing within MaxLen is not offered.
  if (full.size() > static_cast<size_t>(MaxLen)) full.resize(static_cast<size_t>(MaxLen));
  if (full.size() <= Data.size()) return;
  typed_ = Data;
  Data = std::move(full);
  // For "ab" completed to "abcd" the cursor stays at 2 and 2 to 4 is selected, so the next
  // character typed replaces the added part.
  SelStart = CurPos = static_cast<int>(typed_.size());
  SelEnd = static_cast<int>(Data.size());
  offering_ = true;
}
