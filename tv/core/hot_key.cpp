/*
 * Finds the letter a tilde marks in a title and compares typed characters with it, ignoring ASCII
 * case.
 */
#include "tv/core/hot_key.h"

#include <cstdint>

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

char HotKey(std::string_view title) {
  size_t p = title.find('~');
  // A tilde at the end, or followed by another, marks nothing.
  if (p == std::string_view::npos || p + 1 >= title.size() || title[p + 1] == '~') return 0;
  return UpperAscii(title[p + 1]);
}

bool IsPlainHotKey(char hot, uint16_t keyCode) {
  if (hot == 0 || (keyCode >> 8) != 0) return false;
  return UpperAscii(static_cast<char>(keyCode & 0xFF)) == hot;
}
