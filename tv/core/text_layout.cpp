#include "tv/core/text_layout.h"

namespace {

constexpr char kCentre = 3;
constexpr char kBreak = 13;
constexpr char kLineFeed = 10;

// End of the part of [p, paraEnd) that goes on one line of `width` columns.
size_t WrapPoint(std::string_view text, size_t p, size_t paraEnd, size_t width) {
  if (paraEnd - p <= width) return paraEnd;
  const size_t limit = p + width;
  if (text[limit] == ' ') {
    size_t end = limit;
    while (end > p && text[end - 1] == ' ') --end;
    return end > p ? end : limit;
  }
  for (size_t s = limit; s > p; --s) {
    if (text[s - 1] != ' ') continue;
    size_t end = s - 1;
    while (end > p && text[end - 1] == ' ') --end;
    if (end > p) return end;
  }
  return limit;  // one word wider than the box: cut it
}

// Where the next line starts after one that ends at `end`: past the blanks of a wrap, or
// past the paragraph's break (and a line feed after it), which starts a new paragraph.
size_t NextLineStart(std::string_view text, size_t end, size_t paraEnd, bool& paraStart) {
  size_t p = end;
  // Wrapped: the blanks at the break belong to neither line.
  while (p < paraEnd && text[p] == ' ') ++p;
  if (p == paraEnd && p < text.size()) {
    ++p;
    if (p < text.size() && text[p] == kLineFeed) ++p;
    paraStart = true;
  }
  return p;
}

}  // namespace

std::vector<TTextLine> LayoutText(std::string_view text, int width, int maxLines) {
  std::vector<TTextLine> lines;
  if (width <= 0) return lines;
  const size_t w = static_cast<size_t>(width);
  size_t p = 0;
  bool paraStart = true;
  bool centre = false;
  while (p < text.size() && static_cast<int>(lines.size()) < maxLines) {
    if (paraStart) {
      centre = text[p] == kCentre;
      if (centre) ++p;
      paraStart = false;
    }
    size_t paraEnd = text.find(kBreak, p);
    if (paraEnd == std::string_view::npos) paraEnd = text.size();

    const size_t end = WrapPoint(text, p, paraEnd, w);
    TTextLine line;
    line.Text = std::string(text.substr(p, end - p));
    const int len = static_cast<int>(line.Text.size());
    line.Indent = centre && len < width ? (width - len) / 2 : 0;
    lines.push_back(std::move(line));
    p = NextLineStart(text, end, paraEnd, paraStart);
  }
  return lines;
}
