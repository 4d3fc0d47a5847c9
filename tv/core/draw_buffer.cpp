// One row of cells built before it is written; everything clips to the buffer.
#include <algorithm>

#include "sys/cp437.h"
#include "sys/utf8.h"
#include "tv/core/view.h"
#include "tv/core/wide_cells.h"

// Fills a row of cells with repeated characters, strings, ready-made cells or UTF-8 text, skipping
// positions left of cell 0 and stopping at kMaxWidth. In MoveChar, MoveStr and MoveUtf8 an
// attribute of 0 keeps the colour already in the cell, so a row can be coloured first and lettered
// later. Writing a CP437 character resets Code to 0; MoveUtf8 stores a code point there for wide
// or narrow characters that CP437 lacks.
void TDrawBuffer::MoveChar(int indent, uint8_t c, TAttr attr, int count) {
  for (int i = indent < 0 ? 0 : indent; i < indent + count && i < kMaxWidth; ++i) {
    if (c != 0) cells_[i] = {c, cells_[i].Attr, 0};
    if (attr != 0) cells_[i].Attr = attr;
  }
}

void TDrawBuffer::MoveStr(int indent, std::string_view str, TAttr attr) {
  for (size_t k = 0; k < str.size(); ++k) {
    const long i = indent + static_cast<long>(k);
    if (i < 0) continue;
    if (i >= kMaxWidth) break;
    cells_[i].Char = static_cast<uint8_t>(str[k]);
    cells_[i].Code = 0;
    if (attr != 0) cells_[i].Attr = attr;
  }
}

void TDrawBuffer::MoveCStr(int indent, std::string_view str, uint16_t attrs) {
  bool hot = false;
  long i = indent;
  for (char ch : str) {
    if (ch == '~') {
      // The marker switches colour and takes no cell: "~F~ile" fills four cells, the first
      // coloured by the high byte of attrs.
      hot = !hot;
      continue;
    }
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      cells_[i].Char = static_cast<uint8_t>(ch);
      cells_[i].Code = 0;
      cells_[i].Attr = static_cast<TAttr>(hot ? attrs >> 8 : attrs & 0xFF);
    }
    ++i;
  }
}

void TDrawBuffer::MoveBuf(int indent, const TScreenCell* cells, int count) {
  for (int k = 0; k < count; ++k) {
    const int i = indent + k;
    if (i < 0) continue;
    if (i >= kMaxWidth) break;
    cells_[i] = cells[k];
  }
}

void TDrawBuffer::PutChar(int indent, uint8_t c) {
  if (indent >= 0 && indent < kMaxWidth) cells_[indent] = {c, cells_[indent].Attr, 0};
}

void TDrawBuffer::PutAttribute(int indent, TAttr attr) {
  if (indent >= 0 && indent < kMaxWidth) cells_[indent].Attr = attr;
}

int TDrawBuffer::MoveUtf8(int indent, std::string_view utf8, TAttr attr, int maxCells) {
  int used = 0;
  const auto put = [&](uint8_t c, char32_t code) {
    // Counts clipped cells too, so text starting left of the row keeps its alignment.
    const int i = indent + used++;
    if (i < 0 || i >= kMaxWidth) return;
    cells_[i] = {c, attr != 0 ? attr : cells_[i].Attr, code};
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = sys::DecodeUtf8(utf8, pos, cp);
    // An undecodable byte yields one '?' and is stepped over, so the loop still advances.
    pos += std::max<std::size_t>(len, 1);
    const int byte = len == 0 ? '?' : sys::UnicodeToCp437(cp);
    const int cells = byte >= 0 ? 1 : CharCells(cp);
    const int need = std::max(cells, 1);
    // A double-width character is placed whole or not at all: with maxCells 5 and 4 used, it ends
    // the text and 4 is returned.
    if (used + need > maxCells || indent + used + need > kMaxWidth) break;
    if (byte >= 0) {
      put(static_cast<uint8_t>(byte), 0);
    } else if (cells == 0) {
      put('?', 0);  // no glyph of its own (a control or a combining mark)
    } else {
      put('?', cp);
      if (cells == 2) put('?', kWideTail);
    }
  }
  return used;
}

// Gives the number of cells MoveCStr needs for the same text.
int CStrLen(std::string_view s) {
  int n = 0;
  for (char ch : s)
    if (ch != '~') ++n;
  return n;
}
