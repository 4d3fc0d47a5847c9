#include "tv/terminal/terminal_keys.h"

#include <array>

#include "sys/cp437.h"
#include "sys/utf8.h"
#include "tv/core/event.h"

namespace {

constexpr uint8_t kEscByte = 0x1B;

// PC keyboard codes the framework's table leaves out; views ignore what they do not know.
enum : uint16_t {
  kKbShiftIns = 0x0500,
  kKbShiftDel = 0x0700,
  kKbCtrlIns = 0x0400,
  kKbCtrlDel = 0x0600,
  kKbCtrlUp = 0x8D00,
  kKbCtrlDown = 0x9100,
  kKbAltUp = 0x9800,
  kKbAltDown = 0xA000,
  kKbAltLeft = 0x9B00,
  kKbAltRight = 0x9D00,
  kKbAltHome = 0x9700,
  kKbAltEnd = 0x9F00,
  kKbAltPgUp = 0x9900,
  kKbAltPgDn = 0xA100,
  kKbAltIns = 0xA200,
  kKbAltDel = 0xA300,
  kKbAltMinus = 0x8200,
  kKbAltEqual = 0x8300,
};

// The keys whose modified forms the terminal reports with a modifier parameter.
enum class Base : uint8_t {
  kNone,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct Mods {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
Mods ModsFromParam(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

struct Codes {
  uint16_t plain, shift, ctrl, alt;
};

Codes CodesOf(Base base) {
  switch (base) {
    case Base::kUp:
      return {kbUp, kbShiftUp, kKbCtrlUp, kKbAltUp};
    case Base::kDown:
      return {kbDown, kbShiftDown, kKbCtrlDown, kKbAltDown};
    case Base::kLeft:
      return {kbLeft, kbShiftLeft, kbCtrlLeft, kKbAltLeft};
    case Base::kRight:
      return {kbRight, kbShiftRight, kbCtrlRight, kKbAltRight};
    case Base::kHome:
      return {kbHome, kbHome, kbCtrlHome, kKbAltHome};
    case Base::kEnd:
      return {kbEnd, kbEnd, kbCtrlEnd, kKbAltEnd};
    case Base::kPgUp:
      return {kbPgUp, kbPgUp, kbCtrlPgUp, kKbAltPgUp};
    case Base::kPgDn:
      return {kbPgDn, kbPgDn, kbCtrlPgDn, kKbAltPgDn};
    case Base::kIns:
      return {kbIns, kKbShiftIns, kKbCtrlIns, kKbAltIns};
    case Base::kDel:
      return {kbDel, kKbShiftDel, kKbCtrlDel, kKbAltDel};
    case Base::kF11:
      return {kbF11, 0x8700, 0x8900, 0x8B00};
    case Base::kF12:
      return {kbF12, 0x8800, 0x8A00, 0x8C00};
    case Base::kNone:
      return {kbNoKey, kbNoKey, kbNoKey, kbNoKey};
    default: {
      const auto i = static_cast<uint16_t>(static_cast<int>(base) - static_cast<int>(Base::kF1));
      const auto step = static_cast<uint16_t>(i << 8);
      return {static_cast<uint16_t>(kbF1 + step), static_cast<uint16_t>(kbShiftF1 + step),
              static_cast<uint16_t>(kbCtrlF1 + step), static_cast<uint16_t>(kbAltF1 + step)};
    }
  }
}

// The framework has one code per key and modifier; with several modifiers Ctrl counts
// first, then Alt, then Shift.
uint16_t KeyCode(Base base, Mods mods) {
  const Codes c = CodesOf(base);
  if (mods.ctrl) return c.ctrl;
  if (mods.alt) return c.alt;
  if (mods.shift) return c.shift;
  return c.plain;
}

Base FKey(int n) {
  return static_cast<Base>(static_cast<int>(Base::kF1) + n - 1);
}

// CSI number ~ (VT220, xterm, rxvt, linux console).
struct TildeEntry {
  int number;
  Base base;
  bool shift;
};
constexpr TildeEntry kTildeKeys[] = {
    {1, Base::kHome, false},
    {7, Base::kHome, false},
    {2, Base::kIns, false},
    {3, Base::kDel, false},
    {4, Base::kEnd, false},
    {8, Base::kEnd, false},
    {5, Base::kPgUp, false},
    {6, Base::kPgDn, false},
    {11, Base::kF1, false},
    {12, Base::kF2, false},
    {13, Base::kF3, false},
    {14, Base::kF4, false},
    {15, Base::kF5, false},
    {17, Base::kF6, false},
    {18, Base::kF7, false},
    {19, Base::kF8, false},
    {20, Base::kF9, false},
    {21, Base::kF10, false},
    {23, Base::kF11, false},
    {24, Base::kF12, false},
    // The linux console and rxvt send Shift-F3..F10 as F13..F20 (Shift-F1 and F2 coincide
    // with F11 and F12 there).
    {25, Base::kF3, true},
    {26, Base::kF4, true},
    {28, Base::kF5, true},
    {29, Base::kF6, true},
    {31, Base::kF7, true},
    {32, Base::kF8, true},
    {33, Base::kF9, true},
    {34, Base::kF10, true},
};

Base TildeKey(int number, Mods& mods) {
  for (const TildeEntry& e : kTildeKeys) {
    if (e.number != number) continue;
    mods.shift = mods.shift || e.shift;
    return e.base;
  }
  return Base::kNone;
}

Base LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return Base::kUp;
    case 'B':
      return Base::kDown;
    case 'C':
      return Base::kRight;
    case 'D':
      return Base::kLeft;
    case 'H':
      return Base::kHome;
    case 'F':
      return Base::kEnd;
    case 'P':
      return Base::kF1;
    case 'Q':
      return Base::kF2;
    case 'R':
      return Base::kF3;
    case 'S':
      return Base::kF4;
    default:
      return Base::kNone;
  }
}

uint16_t KeyForByte(uint8_t b) {
  switch (b) {
    case 0x0D:
      return kbEnter;
    case 0x0A:
      return kbCtrlEnter;
    case 0x09:
      return kbTab;
    case 0x08:
    case 0x7F:
      return kbBack;
    case kEscByte:
      return kbEsc;
    case 0x00:
      return kbNoKey;
    default:
      return CharKey(b);
  }
}

// A typed character: its CP437 byte, or nothing when the code page lacks it. Glyphs that
// share their byte with a control key (☺ is 0x01, Ctrl-A) would be read as that key, so
// they are refused as well.
uint16_t KeyForChar(char32_t cp) {
  if (cp < 0x80) return KeyForByte(static_cast<uint8_t>(cp));
  const int b = sys::UnicodeToCp437(cp);
  if (b < 0x20) return kbNoKey;
  return CharKey(static_cast<uint8_t>(b));
}

// A character with modifiers, as xterm's modifyOtherKeys (CSI 27;m;c~) and the
// CSI c;m u form report it.
uint16_t ModifiedChar(int code, Mods mods) {
  if (code < 0) return kbNoKey;
  if (code == 9) return mods.shift ? kbShiftTab : kbTab;
  if (code == 13) return mods.ctrl ? kbCtrlEnter : kbEnter;
  if (code == 27) return kbEsc;
  if (code == 8 || code == 127) return mods.ctrl ? kbCtrlBack : mods.alt ? kbAltBack : kbBack;
  if (mods.alt) return code < 0x80 ? AltKeyFor(static_cast<uint8_t>(code)) : uint16_t{kbNoKey};
  if (mods.ctrl) {
    if (code >= 'a' && code <= 'z') return CharKey(static_cast<uint8_t>(code - 'a' + 1));
    if (code >= 'A' && code <= 'Z') return CharKey(static_cast<uint8_t>(code - 'A' + 1));
    return kbNoKey;
  }
  return KeyForChar(static_cast<char32_t>(code));
}

// Up to four numeric parameters; `count` says how many were written out.
struct Params {
  std::array<int, 4> v{-1, -1, -1, -1};
  int count = 0;
  int Get(int i, int fallback) const { return i < count && v[i] >= 0 ? v[i] : fallback; }
};

// Parses "n;n;n" (sub-parameters after ':' are skipped). False on anything else.
bool ParseParams(std::string_view s, Params& p) {
  if (s.empty()) return true;
  int index = 0;
  bool inSub = false;
  p.count = 1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (inSub) continue;
      int& v = p.v[static_cast<size_t>(index)];
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (v > 100000) return false;
    } else if (c == ';') {
      inSub = false;
      if (++index >= static_cast<int>(p.v.size())) return false;
      p.count = index + 1;
    } else if (c == ':') {
      inSub = true;
    } else {
      return false;
    }
  }
  return true;
}

// A key with its modifiers; Alt also when the sequence came after an extra ESC.
uint16_t ModifiedKey(Base base, Mods mods, bool alt) {
  if (base == Base::kNone) return kbNoKey;
  mods.alt = mods.alt || alt;
  return KeyCode(base, mods);
}

// Linux console F1..F5: ESC [ [ A..E.
uint16_t LinuxConsoleFKey(std::string_view body, bool alt) {
  if (body.size() != 2 || body[1] < 'A' || body[1] > 'E') return kbNoKey;
  return KeyCode(FKey(body[1] - 'A' + 1), {false, alt, false});
}

// CSI number;m ~, xterm's CSI 27;m;c ~, and rxvt's endings ^ (Ctrl), $ (Shift), @ (both).
uint16_t TildeSequence(uint8_t final, const Params& p, bool alt) {
  if (p.Get(0, -1) == 27) return ModifiedChar(p.Get(2, -1), ModsFromParam(p.Get(1, 1)));
  Mods mods = ModsFromParam(p.Get(1, 1));
  const Base base = TildeKey(p.Get(0, -1), mods);
  if (final == '^' || final == '@') mods.ctrl = true;
  if (final == '$' || final == '@') mods.shift = true;
  return ModifiedKey(base, mods, alt);
}

// The body of CSI (after ESC [): parameters and one final byte.
uint16_t DecodeCsi(std::string_view body, bool alt) {
  if (body.empty()) return kbNoKey;
  if (body[0] == '[') return LinuxConsoleFKey(body, alt);
  const auto final = static_cast<uint8_t>(body.back());
  Params p;
  if (!ParseParams(body.substr(0, body.size() - 1), p)) return kbNoKey;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      return TildeSequence(final, p, alt);
    case 'u':
      return ModifiedChar(p.Get(0, -1), ModsFromParam(p.Get(1, 1)));
    case 'Z':
      return kbShiftTab;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift + arrow
      return ModifiedKey(LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), {true, false, false},
                         alt);
    default:
      // CSI 1;m X, and the older CSI m X.
      return ModifiedKey(LetterKey(final), ModsFromParam(p.count >= 2 ? p.Get(1, 1) : p.Get(0, 1)),
                         alt);
  }
}

// The body of SS3 (after ESC O): an optional modifier and one final byte.
uint16_t DecodeSs3(std::string_view body, bool alt) {
  if (body.empty()) return kbNoKey;
  const auto final = static_cast<uint8_t>(body.back());
  Params p;
  if (!ParseParams(body.substr(0, body.size() - 1), p)) return kbNoKey;
  Mods mods = ModsFromParam(p.count >= 2 ? p.Get(1, 1) : p.Get(0, 1));
  mods.alt = mods.alt || alt;
  // The keypad in application mode sends its keys as SS3 too.
  static constexpr std::string_view kKeypadFinals = "pqrstuvwxyjklmnoX";
  static constexpr std::string_view kKeypadChars = "0123456789*+,-./=";
  if (final == 'M') return kbEnter;
  if (const size_t i = kKeypadFinals.find(static_cast<char>(final)); i != std::string_view::npos) {
    return CharKey(static_cast<uint8_t>(kKeypadChars[i]));
  }
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl + arrow
    mods.ctrl = true;
    return KeyCode(LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), mods);
  }
  return KeyCode(LetterKey(final), mods);
}

uint16_t DecodeEscape(std::string_view s, bool alt) {
  // s[0] is ESC.
  if (s.size() == 1) return kbEsc;
  const auto b1 = static_cast<uint8_t>(s[1]);
  if (s.size() == 2) {
    if (b1 == '\t') return kbShiftTab;  // the linux console's Shift-Tab
    if (b1 == kEscByte) return kbEsc;
    return alt ? uint16_t{kbNoKey} : AltKeyFor(b1);
  }
  if (b1 == '[') return DecodeCsi(s.substr(2), alt);
  if (b1 == 'O') return DecodeSs3(s.substr(2), alt);
  // ESC before a whole sequence: Alt with that key (rxvt and others send Alt-F1 so).
  if (b1 == kEscByte && !alt) return DecodeEscape(s.substr(1), true);
  return kbNoKey;  // Alt with a character beyond ASCII: no such key
}

// Ends of sequences, as byte ranges.
bool IsCsiFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsCsiParam(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsCsiIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}

constexpr size_t kMaxSequence = 64;

TInputToken Token(TInputToken::Kind kind, size_t length, uint16_t key = kbNoKey) {
  TInputToken t;
  t.kind = kind;
  t.length = length;
  t.key = key;
  if (kind == TInputToken::kKey && key == kbNoKey) t.kind = TInputToken::kIgnored;
  return t;
}

// "n;n;n" of an SGR mouse report (ESC [ < b ; x ; y M|m).
TInputToken SgrMouse(std::string_view seq) {
  Params p;
  const std::string_view params = seq.substr(3, seq.size() - 4);
  TInputToken t = Token(TInputToken::kIgnored, seq.size());
  if (!ParseParams(params, p) || p.count != 3) return t;
  if (p.Get(0, -1) < 0 || p.Get(1, 0) < 1 || p.Get(2, 0) < 1) return t;
  t.kind = TInputToken::kMouse;
  t.mouse.code = p.Get(0, 0);
  t.mouse.release = seq.back() == 'm';
  t.mouse.x = p.Get(1, 1) - 1;
  t.mouse.y = p.Get(2, 1) - 1;
  return t;
}

// ESC [ M b x y, each byte offset by 32.
TInputToken X10Mouse(std::string_view seq) {
  TInputToken t = Token(TInputToken::kMouse, 6);
  const auto b = static_cast<uint8_t>(seq[3]);
  const auto x = static_cast<uint8_t>(seq[4]);
  const auto y = static_cast<uint8_t>(seq[5]);
  if (b < 32 || x < 33 || y < 33) return Token(TInputToken::kIgnored, 6);
  const int code = b - 32;
  // X10 says only "released" (button number 3), not which button; wheel and motion codes
  // are never releases.
  t.mouse.release = (code & 3) == 3 && (code & (32 | 64)) == 0;
  t.mouse.code = code;
  t.mouse.x = x - 33;
  t.mouse.y = y - 33;
  return t;
}

// A CSI or SS3 sequence starting at `start` (just past ESC [ or ESC O).
TInputToken EscapeSequence(std::string_view bytes, size_t start, bool csi, bool timedOut) {
  size_t i = start;
  while (i < bytes.size() && i < kMaxSequence) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // rxvt ends Shift + key with '$', otherwise an intermediate byte.
    if (IsCsiFinal(b) || (csi && b == '$' && i > start)) {
      const std::string_view seq = bytes.substr(0, i + 1);
      if (csi && seq.size() >= 4 && seq[2] == '<' && (b == 'M' || b == 'm')) return SgrMouse(seq);
      return Token(TInputToken::kKey, i + 1, DecodeKeySequence(seq));
    }
    if (!IsCsiParam(b) && !IsCsiIntermediate(b)) {
      // Broken off by something else: drop what came so far, keep that byte.
      return Token(TInputToken::kIgnored, i);
    }
    ++i;
  }
  if (i >= kMaxSequence) return Token(TInputToken::kIgnored, i);
  return timedOut ? Token(TInputToken::kIgnored, bytes.size()) : Token(TInputToken::kIncomplete, 0);
}

TInputToken CharacterToken(std::string_view bytes, size_t start, bool timedOut) {
  const auto lead = static_cast<uint8_t>(bytes[start]);
  const size_t len = sys::Utf8SequenceLength(lead);
  size_t have = 1;
  while (have < len && start + have < bytes.size() &&
         sys::IsUtf8Continuation(static_cast<uint8_t>(bytes[start + have]))) {
    ++have;
  }
  if (len > 1 && have < len && start + have == bytes.size() && !timedOut) {
    return Token(TInputToken::kIncomplete, 0);
  }
  if (len == 0 || have < len) {
    // Not UTF-8: a terminal that sends Alt as the eighth bit. After an ESC that is two keys,
    // Esc and then the Alt key, as typed.
    if (start > 0) return Token(TInputToken::kKey, start, kbEsc);
    return Token(TInputToken::kKey, 1, AltKeyFor(lead & 0x7F));
  }
  return Token(TInputToken::kKey, start + len, DecodeKeySequence(bytes.substr(0, start + len)));
}

// What bytes that stop short of a whole token are: `whole` once the terminal has gone quiet,
// until then the start of something still arriving.
TInputToken CutShort(bool timedOut, TInputToken whole) {
  return timedOut ? whole : Token(TInputToken::kIncomplete, 0);
}

// ESC [ or ESC O and what follows.
TInputToken IntroducedSequence(std::string_view bytes, bool timedOut) {
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  // Alt + '[' or Alt + 'O' when nothing follows.
  if (bytes.size() == 2) return CutShort(timedOut, Token(TInputToken::kKey, 2, AltKeyFor(b1)));
  const auto b2 = static_cast<uint8_t>(bytes[2]);
  if (b1 == '[' && b2 == '[') {  // linux console F1..F5
    if (bytes.size() < 4) return CutShort(timedOut, Token(TInputToken::kIgnored, 3));
    return Token(TInputToken::kKey, 4, DecodeKeySequence(bytes.substr(0, 4)));
  }
  if (b1 == '[' && b2 == 'M') {  // X10 mouse report: three raw bytes follow
    if (bytes.size() < 6) return CutShort(timedOut, Token(TInputToken::kIgnored, bytes.size()));
    return X10Mouse(bytes);
  }
  return EscapeSequence(bytes, 2, b1 == '[', timedOut);
}

// ESC ESC [ ...: Alt with a key sequence; otherwise the first ESC is the Esc key.
TInputToken EscThenSequence(std::string_view bytes, bool timedOut) {
  if (bytes.size() < 3 || (bytes[2] != '[' && bytes[2] != 'O')) {
    if (bytes.size() == 2) return CutShort(timedOut, Token(TInputToken::kKey, 1, kbEsc));
    return Token(TInputToken::kKey, 1, kbEsc);
  }
  TInputToken inner = NextInputToken(bytes.substr(1), timedOut);
  if (inner.kind == TInputToken::kIncomplete) return inner;
  if (inner.kind == TInputToken::kMouse) {
    inner.length += 1;
    return inner;
  }
  return Token(TInputToken::kKey, inner.length + 1,
               DecodeKeySequence(bytes.substr(0, inner.length + 1)));
}

}  // namespace

uint16_t AltKeyFor(uint8_t ch) {
  // Scan codes of the letter keys, A to Z.
  static constexpr std::array<uint8_t, 26> kLetterScan = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return static_cast<uint16_t>(kLetterScan[ch - 'A'] << 8);
  if (ch >= '1' && ch <= '9') return static_cast<uint16_t>(kbAlt1 + ((ch - '1') << 8));
  if (ch == '0') return kbAlt0;
  if (ch == ' ') return kbAltSpace;
  if (ch == 0x7F || ch == 0x08) return kbAltBack;  // ESC before DEL or BS
  if (ch == '-') return kKbAltMinus;
  if (ch == '=') return kKbAltEqual;
  return kbNoKey;
}

uint16_t DecodeKeySequence(std::string_view bytes) {
  if (bytes.empty()) return kbNoKey;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 == kEscByte) return DecodeEscape(bytes, false);
  if (bytes.size() == 1 && b0 < 0x80) return KeyForByte(b0);
  char32_t cp = 0;
  if (sys::DecodeUtf8(bytes, 0, cp) == bytes.size()) return KeyForChar(cp);
  if (bytes.size() == 1) return AltKeyFor(b0 & 0x7F);  // eighth-bit Alt
  return kbNoKey;
}

TInputToken NextInputToken(std::string_view bytes, bool timedOut) {
  if (bytes.empty()) return Token(TInputToken::kIncomplete, 0);
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 != kEscByte) {
    if (b0 < 0x80) return Token(TInputToken::kKey, 1, KeyForByte(b0));
    return CharacterToken(bytes, 0, timedOut);
  }
  if (bytes.size() == 1) return CutShort(timedOut, Token(TInputToken::kKey, 1, kbEsc));
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  if (b1 == '[' || b1 == 'O') return IntroducedSequence(bytes, timedOut);
  if (b1 == kEscByte) return EscThenSequence(bytes, timedOut);
  if (b1 < 0x80) return Token(TInputToken::kKey, 2, DecodeKeySequence(bytes.substr(0, 2)));
  return CharacterToken(bytes, 1, timedOut);
}

int IncompleteTimeoutMs(std::string_view pending) {
  // A lone ESC, or one lone byte that may be an eighth-bit Alt, must not keep the user
  // waiting; a started sequence comes from the terminal and deserves patience.
  return pending.size() <= 1 ? 25 : 150;
}

void TKeySequenceTable::Add(std::string sequence, uint16_t key) {
  if (sequence.empty() || key == kbNoKey) return;
  for (Entry& e : entries_) {
    if (e.sequence == sequence) {
      e.key = key;
      return;
    }
  }
  entries_.push_back({std::move(sequence), key});
}

TInputToken TKeySequenceTable::Next(std::string_view bytes, bool timedOut) const {
  bool prefix = false;
  for (const Entry& e : entries_) {
    if (bytes.starts_with(e.sequence)) return Token(TInputToken::kKey, e.sequence.size(), e.key);
    if (!timedOut && std::string_view(e.sequence).starts_with(bytes)) prefix = true;
  }
  if (prefix) return Token(TInputToken::kIncomplete, 0);
  return NextInputToken(bytes, timedOut);
}
