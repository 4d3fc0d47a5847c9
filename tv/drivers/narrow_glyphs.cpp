#include "tv/drivers/narrow_glyphs.h"

#include <string_view>

#include "sys/cp437.h"

namespace {

// The stand-in of each glyph outside printable ASCII, 16 to a line with the glyphs they
// stand for, and its kind: ' ' a plain character, 'a' an ACS letter used where the
// character set lacks the glyph, 'L' an ACS letter always (box, block and shade glyphs: the
// frames, shadows and scroll bars). The double and mixed lines take the single ones, which
// is all the line-drawing set has; every shade is the checker board, which the VT100 set,
// and so nearly every terminal, has; the half blocks (button shadows) go blank.
constexpr std::string_view kLowChars =
    " oo*`**~ooooodd*"   // 0x00  ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "+,|!PS-|-.+,m--.";  // 0x10 ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
constexpr std::string_view kLowKinds =
    "    a  a        "
    "aa      aaaaL aa";
constexpr std::string_view kHighChars =
    "CueaaaaceeeiiiAA"   // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUc}YPf"   // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--//!<>"   // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "aaaxuuukkuxkjjjk"   // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "mvwtqnttmlvwtqnv"   // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "vwwmmllnnjl0    "   // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "asG{SsutFOOd8fen"   // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=gzy||/~f~.vn20 ";  // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
constexpr std::string_view kHighKinds =
    "                "
    "            a   "
    "                "
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLL    "
    "   a            "
    " aaa    aa    L ";

}  // namespace

TNarrowGlyph NarrowGlyph(uint8_t cp437, const std::function<bool(char32_t)>& representable) {
  if (cp437 >= 0x20 && cp437 < 0x7F) return {static_cast<char32_t>(cp437), false};
  char ch = '^';  // 0x7F ⌂
  char kind = ' ';
  if (cp437 < 0x20) {
    ch = kLowChars[cp437];
    kind = kLowKinds[cp437];
  } else if (cp437 >= 0x80) {
    ch = kHighChars[cp437 - 0x80u];
    kind = kHighKinds[cp437 - 0x80u];
  }
  if (kind == 'L') return {static_cast<char32_t>(ch), true};
  const char32_t own = sys::Cp437ToUnicode(cp437);
  if (cp437 != 0 && representable(own)) return {own, false};
  return {static_cast<char32_t>(ch), kind == 'a'};
}
