#include "sys/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sys/utf8.h"

namespace sys {
namespace {

// The glyphs of the IBM PC: control bytes show as the pictures the PC drew for them.
// 0x00 keeps U+0000 so that every byte has its own code point.
constexpr std::array<char16_t, 256> kGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

struct Reverse {
  char16_t code;
  uint8_t byte;
};

// Characters outside the table that users type for the same letter: the Greek beta, mu and
// the ohm, summation and element-of signs look and mean the same as the PC's glyphs.
constexpr std::array<Reverse, 5> kAliases = {{
    {0x03B2, 0xE1},  // β as ß
    {0x03BC, 0xE6},  // μ as µ
    {0x2126, 0xEA},  // Ω (ohm) as Ω
    {0x2208, 0xEE},  // ∈ as ε
    {0x2211, 0xE4},  // ∑ as Σ
}};

// The upper half, the 31 control pictures and the house at 0x7F, plus the aliases.
constexpr size_t kReverseSize = 128 + 31 + 1 + kAliases.size();

// Non-ASCII code points sorted for binary search: the glyphs of the control bytes and the
// upper half, plus the aliases.
constexpr std::array<Reverse, kReverseSize> BuildReverse() {
  std::array<Reverse, kReverseSize> r{};
  size_t n = 0;
  for (int b = 0; b < 256; ++b) {
    if (kGlyphs[b] >= 0x80) r[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
  }
  for (const Reverse& a : kAliases) r[n++] = a;
  // Insertion sort: constexpr-friendly and run once at compile time.
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0 && r[j - 1].code > r[j].code; --j) std::swap(r[j - 1], r[j]);
  }
  return r;
}

// Every byte but 0x20..0x7E maps to a character above 0x7F, and all differ.
constexpr size_t CountNonAscii() {
  size_t n = 0;
  for (int b = 0; b < 256; ++b) n += kGlyphs[b] >= 0x80 ? 1 : 0;
  return n;
}
static_assert(CountNonAscii() == kReverseSize - kAliases.size(),
              "every glyph outside printable ASCII must be non-ASCII");

constexpr std::array<Reverse, kReverseSize> kReverse = BuildReverse();

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  return kGlyphs[byte];
}

int UnicodeToCp437(char32_t ch) {
  // ASCII maps to itself; the C0 controls and DEL too, so that texts carrying line breaks
  // or the centring mark convert as they are.
  if (ch < 0x80) return static_cast<int>(ch);
  if (ch > 0xFFFF) return -1;
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ch,
                                   [](const Reverse& r, char32_t c) { return r.code < c; });
  if (it == kReverse.end() || it->code != ch) return -1;
  return it->byte;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    // NUL is no glyph: the PC showed it blank, and text files must not carry it.
    AppendUtf8(out, b == 0 ? U' ' : kGlyphs[b]);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  return MapUtf8(utf8, [](std::string& out, char32_t cp, std::string_view) {
    const int b = UnicodeToCp437(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  });
}

std::string TerminalText(std::string_view utf8) {
  return MapUtf8(utf8, [](std::string& out, char32_t cp, std::string_view bytes) {
    if (cp == 0) {
      out += ' ';  // the PC drew it blank
    } else if (cp < 0x20 || cp == 0x7F) {
      AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(cp)));  // its glyph, as on screen
    } else if (cp >= 0x80 && cp < 0xA0) {
      out += '?';  // the terminal's eight-bit commands (CSI among them) have no glyph
    } else {
      out.append(bytes);
    }
  });
}

}  // namespace sys
