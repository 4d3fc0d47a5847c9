/*
 * Turns one-byte DOS attributes into curses attribute bits and a colour pair number.
 * TColorMap::Reset sets the mode and forgets earlier pairs; Style then answers from a cache
 * indexed by the attribute. On a miss it maps the attribute through MonoAttrs or ColorsOf, and in
 * the colour modes may define a new curses pair, so curses colours must be started by then.
 */
#include "tv/drivers/terminal_colors.h"

#include <curses.h>

int CursesColor(int dosColor) {
  // DOS: black, blue, green, cyan, red, magenta, brown, light grey; then the bright ones.
  static constexpr std::array<int, 8> kBase = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};
  // Bit 3 is the bright bit and is added back unchanged: 9 gives COLOR_BLUE + 8, which is 12.
  return kBase[static_cast<size_t>(dosColor & 7)] + (dosColor & 8);
}

uint32_t MonoAttrs(TAttr attr) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  const bool lightBg = bg == 7 || bg >= 9;
  uint32_t a = lightBg ? A_REVERSE : A_NORMAL;
  if (fg >= 9) {
    a |= A_BOLD;
  } else if (fg == 8 || (fg == 0 && !lightBg)) {
    a |= A_DIM;
  }
  // Matches blue ink in both strengths: 0x01 is underlined, 0x09 bold and underlined.
  if ((fg & 7) == 1 && bg == 0) a |= A_UNDERLINE;
  return a;
}

TColorMap::Colors TColorMap::ColorsOf(TAttr attr, TColorMode mode) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  if (mode == TColorMode::kColors8) {
    return {CursesColor(fg & 7), CursesColor(bg & 7), (fg & 8) ? static_cast<uint32_t>(A_BOLD) : 0};
  }
  return {CursesColor(fg), CursesColor(bg), 0};
}

void TColorMap::Reset(TColorMode mode, int maxPairs) {
  mode_ = mode;
  maxPairs_ = maxPairs;
  nextPair_ = 1;
  pairOf_.fill(0);
  cached_.fill(false);
}

TCellStyle TColorMap::Style(TAttr attr) {
  if (cached_[attr]) return cache_[attr];
  TCellStyle style;
  if (mode_ == TColorMode::kMono) {
    style.attrs = MonoAttrs(attr);
  } else {
    const Colors c = ColorsOf(attr, mode_);
    style.attrs = c.attrs;
    // Indexed by mapped colours, so attributes that look alike share a pair: with 8 colours, 0x17
    // and 0x1F both use entry 7 * 16 + 4 = 116.
    int16_t& pair = pairOf_[static_cast<size_t>(c.fg) * 16 + static_cast<size_t>(c.bg)];
    if (pair == 0 && nextPair_ < maxPairs_ && init_extended_pair(nextPair_, c.fg, c.bg) == OK) {
      pair = static_cast<int16_t>(nextPair_++);
    }
    // Out of pairs: the terminal's default colours, still readable.
    style.pair = pair;
  }
  cache_[attr] = style;
  cached_[attr] = true;
  return style;
}
