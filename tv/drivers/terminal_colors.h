#pragma once
// DOS screen attributes (foreground in the low nibble, background in the high nibble, 16
// colours each) as curses attributes and colour pairs.
#include <array>
#include <cstdint>

using TAttr = uint8_t;

// What one attribute looks like on the terminal.
struct TCellStyle {
  uint32_t attrs = 0;  // curses A_* bits
  int pair = 0;        // curses colour pair
  friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

enum class TColorMode : uint8_t {
  kMono,      // no colours: reverse, bold and dim
  kColors8,   // 8 colours: bold for bright foregrounds, bright backgrounds drop to normal
  kColors16,  // 16 colours or more
};

// The curses colour number of a DOS colour 0..15 (DOS counts blue before red).
int CursesColor(int dosColor);

// The style of an attribute without colours: A_REVERSE on a light background, A_BOLD for
// a bright foreground, A_DIM for dark grey or black ink, A_UNDERLINE for the monochrome
// adapter's underline (blue on black).
uint32_t MonoAttrs(TAttr attr);

// Colour pairs are made on first use: a screen needs few of the 256 combinations, and some
// terminals offer only 64 pairs.
class TColorMap {
 public:
  // `maxPairs` is what the terminal offers (COLOR_PAIRS); pair 0 is never redefined.
  void Reset(TColorMode mode, int maxPairs);
  TColorMode Mode() const { return mode_; }
  TCellStyle Style(TAttr attr);

  // Foreground, background (curses numbers) and extra attributes of a colour attribute.
  struct Colors {
    int fg;
    int bg;
    uint32_t attrs;
  };
  static Colors ColorsOf(TAttr attr, TColorMode mode);

 private:
  TColorMode mode_ = TColorMode::kMono;
  int maxPairs_ = 0;
  int nextPair_ = 1;
  std::array<int16_t, 256> pairOf_{};  // by (fg, bg) of the mapped colours; 0 = not yet
  std::array<TCellStyle, 256> cache_{};
  std::array<bool, 256> cached_{};
};
