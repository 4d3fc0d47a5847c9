/*
 * Shows fixed text laid out by LayoutText to the view's size, one row at a time.
 */
#include "tv/controls/controls.h"
#include "tv/core/text_layout.h"

namespace {

constexpr char kStaticTextPalette[] = "\x06";

}  // namespace

TStaticText::TStaticText(const TRect& bounds, std::string_view text) : TView(bounds), Text(text) {
  GrowMode |= gfGrowHiX;
}

TPalette TStaticText::GetPalette() const {
  return TPalette(kStaticTextPalette, sizeof(kStaticTextPalette) - 1);
}

void TStaticText::Draw() {
  const TAttr color = static_cast<TAttr>(GetColor(1));
  const std::vector<TTextLine> lines = LayoutText(Text, Size.x, Size.y);
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    // The buffer is reused, so blanking it removes the previous row's text and also clears rows
    // below the last line.
    b.MoveChar(0, ' ', color, Size.x);
    if (y < static_cast<int>(lines.size())) {
      b.MoveStr(lines[y].Indent, lines[y].Text, color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
}
