// What the terminal shows: each CP437 byte's glyph in the locale's character set, the cells
// of the picture that changed since the last flush, and the cursor.
#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

#include "sys/cp437.h"
#include "tv/core/wide_cells.h"
#include "tv/drivers/narrow_glyphs.h"
// Last: it brings curses, which defines many short macros.
#include "tv/drivers/ncurses_impl.h"

void TNcursesDriver::Impl::SetUpGlyphs() {
  glyphAttrs.fill(0);
  if (!utf8) {
    const auto representable = [](char32_t ch) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      const auto wc = static_cast<wchar_t>(ch);
      return std::wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1) && wcwidth(wc) == 1;
    };
    for (int b = 0; b < 256; ++b) {
      const TNarrowGlyph g = NarrowGlyph(static_cast<uint8_t>(b), representable);
      glyphs[static_cast<size_t>(b)] = static_cast<wchar_t>(g.Char);
      glyphAttrs[static_cast<size_t>(b)] = g.Acs ? A_ALTCHARSET : 0;
    }
    return;
  }
  for (int b = 0; b < 256; ++b) {
    auto wc = static_cast<wchar_t>(b == 0 ? U' ' : sys::Cp437ToUnicode(static_cast<uint8_t>(b)));
    // A locale that cannot show a glyph in one cell gets a stand-in, never a control byte.
    if (wcwidth(wc) != 1) wc = L'?';
    glyphs[static_cast<size_t>(b)] = wc;
  }
}

namespace {

// A character of a path is shown when the locale gives it the cells it was laid out in and
// it fits on the terminal's line; else it shows as '?' (in each of its cells).
bool ShowsWhole(char32_t code, int x) {
  const int cells = CharCells(code);
  return wcwidth(static_cast<wchar_t>(code)) == cells && x + cells <= COLS;
}

}  // namespace

void TNcursesDriver::Impl::Put(int x, int y, const TScreenCell& cell, const TScreenCell* left) {
  wchar_t wc = L'?';
  attr_t glyphAttr = 0;
  if (cell.Code == 0) {
    wc = glyphs[cell.Char];
    glyphAttr = glyphAttrs[cell.Char];
  } else if (cell.Code == kWideTail) {
    // The wide character on its left already covers it.
    if (left != nullptr && left->Code != 0 && left->Code != kWideTail &&
        ShowsWhole(left->Code, x - 1))
      return;
  } else if (ShowsWhole(cell.Code, x)) {
    wc = static_cast<wchar_t>(cell.Code);
  }
  const TCellStyle style = colors.Style(cell.Attr);
  const wchar_t text[2] = {wc, L'\0'};
  int pair = style.pair;
  cchar_t cc{};
  setcchar(&cc, text, static_cast<attr_t>(style.attrs) | glyphAttr, 0, &pair);
  mvwadd_wch(stdscr, y, x, &cc);  // the bottom-right cell reports ERR but is written
}

// Redraws the last picture on a cleared terminal (start, resume).
void TNcursesDriver::Impl::Repaint() {
  werase(stdscr);
  const int rows = std::min(shownHeight, LINES);
  const int cols = std::min(shownWidth, COLS);
  for (int y = 0; y < rows; ++y) {
    const TScreenCell* row = &shown[static_cast<size_t>(y) * static_cast<size_t>(shownWidth)];
    for (int x = 0; x < cols; ++x) Put(x, y, row[x], x > 0 ? &row[x - 1] : nullptr);
  }
  clearok(curscr, TRUE);
  Update();
}

// Writes the cells that differ from what the terminal shows; all of them after a change of
// size or when a repaint is due.
void TNcursesDriver::Impl::PutChanged(const TScreenBuffer& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  bool all = repaintAll;
  if (width != shownWidth || height != shownHeight) {
    shown.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TScreenCell{});
    shownWidth = width;
    shownHeight = height;
    all = true;
  }
  if (all && (width < COLS || height < LINES)) werase(stdscr);  // nothing old beyond the picture
  const int rows = std::min(height, LINES);
  const int cols = std::min(width, COLS);
  std::vector<TScreenCell> row(static_cast<size_t>(width));
  for (int y = 0; y < rows; ++y) {
    TScreenCell* shownRow = &shown[static_cast<size_t>(y) * static_cast<size_t>(width)];
    std::copy_n(&picture.At(0, y), width, row.begin());
    MendWideCells(row.data(), width);
    for (int x = 0; x < cols; ++x) {
      const TScreenCell& cell = row[static_cast<size_t>(x)];
      if (!all && cell == shownRow[x]) continue;
      Put(x, y, cell, x > 0 ? &row[static_cast<size_t>(x) - 1] : nullptr);
      shownRow[x] = cell;
    }
  }
  repaintAll = false;
}

// Hiding goes before the update, showing after it, so the cursor never flashes elsewhere.
void TNcursesDriver::Impl::ApplyCursorBeforeUpdate() {
  const bool visible = wantedShape != 0 && cursorPos.x < COLS && cursorPos.y < LINES;
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) {
    wmove(stdscr, cursorPos.y, cursorPos.x);
  } else if (cursorShape != 0) {
    curs_set(0);
    cursorShape = 0;
  }
}

void TNcursesDriver::Impl::ApplyCursorAfterUpdate() {
  const bool visible = wantedShape != 0 && cursorPos.x < COLS && cursorPos.y < LINES;
  if (!visible || wantedShape == cursorShape) return;
  // A terminal without a block cursor shows the normal one.
  if (curs_set(wantedShape) == ERR && wantedShape == 2) curs_set(1);
  cursorShape = wantedShape;
}

void TNcursesDriver::Impl::Update() {
  ApplyCursorBeforeUpdate();
  wnoutrefresh(stdscr);
  doupdate();
  ApplyCursorAfterUpdate();
}
