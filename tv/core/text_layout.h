#pragma once
// Lays out fixed text in a box: character 3 at the start of a line centres that line (and
// the lines it wraps into), character 13 starts a new line (a line feed right after it is
// skipped), and a line wider than the box wraps at the last blank that fits, or is cut
// when a single word is wider than the box.
#include <string>
#include <string_view>
#include <vector>

struct TTextLine {
  std::string Text;
  int Indent = 0;
  friend bool operator==(const TTextLine&, const TTextLine&) = default;
};

std::vector<TTextLine> LayoutText(std::string_view text, int width, int maxLines);
