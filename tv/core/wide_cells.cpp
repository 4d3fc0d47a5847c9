/*
 * Measures text in screen cells by looking characters up in two range tables, and repairs rows in
 * which a wide character lost one of its halves. Utf8TailCells measures ever longer endings with
 * Utf8Cells, so both agree on the width of a text. MendWideCells works on finished cells instead
 * and uses CharCells to recognise a head.
 */
#include "tv/core/wide_cells.h"

#include <algorithm>
#include <iterator>

#include "sys/cp437.h"
#include "sys/utf8.h"

namespace {

struct Range {
  char32_t first, last;
};

// East Asian Wide and Fullwidth blocks that terminals agree on; emoji are left out because
// terminals differ on them (they show as '?').
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

constexpr Range kZero[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},
    {0x0610, 0x061A}, {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFF}, {0xE0000, 0xE0FFF},
};

template <std::size_t N>
bool In(const Range (&ranges)[N], char32_t ch) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [ch](const Range& r) { return ch >= r.first && ch <= r.last; });
}

}  // namespace

// The zero-width table must be asked first because some of its ranges, such as 0x3099-0x309A, lie
// inside wide ones.
int CharCells(char32_t ch) {
  if (In(kZero, ch)) return 0;
  return In(kWide, ch) ? 2 : 1;
}

int Utf8Cells(std::string_view utf8) {
  int cells = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = sys::DecodeUtf8(utf8, pos, cp);
    pos += std::max<std::size_t>(len, 1);
    // A byte that does not decode and a character CP437 has take one cell each. So does a
    // combining mark, which CharCells alone would count as 0.
    cells += len == 0 || sys::UnicodeToCp437(cp) >= 0 ? 1 : std::max(CharCells(cp), 1);
  }
  return cells;
}

std::string Utf8TailCells(std::string_view utf8, int cells) {
  // Characters start at bytes that are not UTF-8 continuation bytes.
  std::size_t start = utf8.size();
  while (start > 0) {
    std::size_t prev = start - 1;
    // Steps back over at most four bytes, the longest UTF-8 character, so a run of stray
    // continuation bytes is not taken as one character.
    while (prev > 0 && sys::IsUtf8Continuation(static_cast<uint8_t>(utf8[prev])) &&
           start - prev < 4)
      --prev;
    if (Utf8Cells(utf8.substr(prev)) > cells) break;
    start = prev;
  }
  return std::string(utf8.substr(start));
}

void MendWideCells(TScreenCell* row, int width) {
  for (int x = 0; x < width; ++x) {
    TScreenCell& cell = row[x];
    if (cell.Code == 0) continue;
    if (cell.Code == kWideTail) {
      // Its head was drawn over.
      cell = {' ', cell.Attr, 0};
    } else if (CharCells(cell.Code) == 2) {
      if (x + 1 < width && row[x + 1].Code == kWideTail) {
        // The tail belongs to this head; stepping past it keeps the next turn from blanking it.
        ++x;
      } else {
        cell = {' ', cell.Attr, 0};
      }
    }
  }
}
