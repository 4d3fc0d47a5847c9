// One row of cells built before it is written; everything clips to the buffer.
#include "tv/core/view.h"

void TDrawBuffer::MoveChar(int indent, uint8_t c, TAttr attr, int count) {
  for (int i = indent < 0 ? 0 : indent; i < indent + count && i < kMaxWidth; ++i) {
    if (c != 0) cells_[i].Char = c;
    if (attr != 0) cells_[i].Attr = attr;
  }
}

void TDrawBuffer::MoveStr(int indent, std::string_view str, TAttr attr) {
  for (size_t k = 0; k < str.size(); ++k) {
    const long i = indent + static_cast<long>(k);
    if (i < 0) continue;
    if (i >= kMaxWidth) break;
    cells_[i].Char = static_cast<uint8_t>(str[k]);
    if (attr != 0) cells_[i].Attr = attr;
  }
}

void TDrawBuffer::MoveCStr(int indent, std::string_view str, uint16_t attrs) {
  bool hot = false;
  long i = indent;
  for (char ch : str) {
    if (ch == '~') {
      hot = !hot;
      continue;
    }
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      cells_[i].Char = static_cast<uint8_t>(ch);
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
  if (indent >= 0 && indent < kMaxWidth) cells_[indent].Char = c;
}

void TDrawBuffer::PutAttribute(int indent, TAttr attr) {
  if (indent >= 0 && indent < kMaxWidth) cells_[indent].Attr = attr;
}

int CStrLen(std::string_view s) {
  int n = 0;
  for (char ch : s)
    if (ch != '~') ++n;
  return n;
}
