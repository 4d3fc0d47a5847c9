/*
 * Edits a file name as CP437 text while remembering the original bytes behind each '?' that
 * replaced a character. Data can be changed by the base class or from outside, so Follow compares
 * it with the last text seen before kept_ and pieces_ are used. kept_ has one flag per byte of
 * that text, and pieces_ has one string per set flag, in the same order.
 */
#include "tv/dialogs/file_input_line.h"

#include <algorithm>

#include "sys/cp437.h"
#include "sys/utf8.h"
#include "tv/dialogs/directory_scan.h"

namespace {

constexpr uint8_t kLeftArrow = 0x11;   // ◄
constexpr uint8_t kRightArrow = 0x10;  // ►

}  // namespace

TFileInputLine::TFileInputLine(const TRect& bounds, int maxLen) : TInputLine(bounds, maxLen) {
  EventMask |= evBroadcast;
}

void TFileInputLine::HandleEvent(TEvent& event) {
  // Changes from outside are taken in before the event's own edit. Compared together, the two
  // would form one long stretch and lose the kept characters between them.
  Follow();
  TInputLine::HandleEvent(event);
  Follow();
  // While the line itself is selected, the user's text is not overwritten.
  if (event.What == evBroadcast && event.Message.Command == cmFileFocused &&
      event.Message.InfoPtr && !GetState(sfSelected)) {
    const auto* entry = static_cast<const TFileEntry*>(event.Message.InfoPtr);
    ShowEntry(entry->Name + (entry->IsDir ? "/" : ""), entry->Shown);
    CurPos = static_cast<int>(Data.size());
    SelStart = SelEnd = 0;
    // Scrolls so that the end of the name shows: with Size.x 28 and 40 characters, the text starts
    // at byte 14.
    FirstPos = std::max(CurPos - (Size.x - 2), 0);
    DrawView();
  }
}

void TFileInputLine::ShowEntry(const std::string& name, const std::string& shown) {
  Data = shown.substr(0, static_cast<size_t>(MaxLen));
  kept_.assign(Data.size(), false);
  pieces_.clear();
  // Walk the name as Utf8ToCp437 does: one byte of `shown` per character, one '?' per
  // character CP437 lacks and per byte that is not UTF-8.
  std::size_t pos = 0;
  // For a name of "a", one CJK character and ".txt", shown is "a?.txt": kept_[1] is set and
  // pieces_ holds that character's bytes. Text cut at MaxLen ends the walk early.
  for (std::size_t i = 0; i < Data.size() && pos < name.size(); ++i) {
    char32_t cp = 0;
    const std::size_t len = sys::DecodeUtf8(name, pos, cp);
    const std::size_t take = len == 0 ? 1 : len;
    if (len == 0 || sys::UnicodeToCp437(cp) < 0) {
      kept_[i] = true;
      pieces_.push_back(name.substr(pos, take));
    }
    pos += take;
  }
  followed_ = Data;
}

void TFileInputLine::Follow() {
  if (Data == followed_) return;
  const std::string& old = followed_;
  // The changed stretch: what lies between the common beginning and the common end.
  std::size_t head = 0;
  while (head < old.size() && head < Data.size() && old[head] == Data[head]) ++head;
  std::size_t tail = 0;
  // The end may not overlap the beginning, so a kept character is carried over once at most.
  while (tail < old.size() - head && tail < Data.size() - head &&
         old[old.size() - 1 - tail] == Data[Data.size() - 1 - tail]) {
    ++tail;
  }
  std::vector<bool> kept(Data.size(), false);
  std::vector<std::string> pieces;
  std::size_t piece = 0;
  // Deleting "y" from "x?y?z" leaves head 2 and tail 2, so the flag at 1 stays and the one at 3
  // moves to 2.
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (!kept_[i]) continue;
    if (i < head) {
      kept[i] = true;
      pieces.push_back(pieces_[piece]);
    } else if (i >= old.size() - tail) {
      kept[i - old.size() + Data.size()] = true;
      pieces.push_back(pieces_[piece]);
    }
    // Counts dropped characters too, which keeps the index in step with the old flags.
    ++piece;
  }
  kept_ = std::move(kept);
  pieces_ = std::move(pieces);
  followed_ = Data;
}

std::string TFileInputLine::Utf8Text() {
  Follow();
  std::string out;
  std::size_t piece = 0;
  for (std::size_t i = 0; i < Data.size(); ++i) {
    if (kept_[i]) {
      out += pieces_[piece++];
    } else {
      out += sys::Cp437ToUtf8(std::string_view(Data).substr(i, 1));
    }
  }
  return out;
}

void TFileInputLine::Draw() {
  Follow();
  if (pieces_.empty()) {
    TInputLine::Draw();
    return;
  }
  // Drawn from the first shown byte, each kept character as itself; a wide one takes two
  // cells, and what follows moves on by one.
  const TAttr color = static_cast<TAttr>(GetColor(GetState(sfFocused) ? 2 : 1));
  const TAttr selected = static_cast<TAttr>(GetColor(3));
  const bool selecting = GetState(sfSelected) && SelStart < SelEnd;
  const int width = Size.x - 2;
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, Size.x);
  const auto first = std::min<std::size_t>(static_cast<std::size_t>(FirstPos), kept_.size());
  // Characters scrolled off at the left have used up the first pieces.
  std::size_t piece = static_cast<std::size_t>(
      std::count(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(first), true));
  int cell = 1;
  int cursor = -1;
  for (std::size_t i = first; i < Data.size() && cell <= width; ++i) {
    const int at = static_cast<int>(i);
    if (at == CurPos) cursor = cell;
    const TAttr attr = selecting && at >= SelStart && at < SelEnd ? selected : color;
    if (kept_[i]) {
      // Moves on by at least one cell, even if the piece wrote none.
      cell +=
          std::max(b.MoveUtf8(cell, sys::ValidUtf8(pieces_[piece++]), attr, width + 1 - cell), 1);
    } else {
      b.MoveChar(cell++, static_cast<uint8_t>(Data[i]), attr, 1);
    }
  }
  // The cursor lies behind the last byte drawn, so it goes to the next cell, within the line.
  if (cursor < 0) cursor = std::min(cell, Size.x - 1);
  // The arrows go in last, in the edge columns that the text leaves free.
  if (CanScroll(-1)) b.MoveChar(0, kLeftArrow, static_cast<TAttr>(GetColor(4)), 1);
  if (CanScroll(1)) b.MoveChar(Size.x - 1, kRightArrow, static_cast<TAttr>(GetColor(4)), 1);
  WriteLine(0, 0, Size.x, Size.y, b);
  SetCursor(cursor, 0);
}
