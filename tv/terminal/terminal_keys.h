#pragma once
// Turning the bytes a terminal sends into the framework's key codes and mouse reports.
// Pure byte work, no terminal needed: the ncurses driver reads, this decides.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A mouse report in the terminal's own terms (X10 or SGR encoding); cells counted from 0.
struct TMouseReport {
  int code = 0;          // button number with the motion (32) and wheel (64) bits
  bool release = false;  // SGR 'm', or X10 button code 3
  int x = 0;
  int y = 0;
};

// The next thing at the front of the input: a key, a mouse report, bytes that mean
// nothing to us, or the start of a sequence whose rest has not arrived yet.
struct TInputToken {
  enum Kind : uint8_t { kIncomplete, kKey, kMouse, kIgnored };
  Kind kind = kIncomplete;
  size_t length = 0;
  uint16_t key = 0;
  TMouseReport mouse;
};

// Splits one token off `bytes` (not empty). With `timedOut` the terminal has sent nothing
// more for a while, so nothing is incomplete any more: a lone ESC is the Esc key and
// ESC + letter is Alt + letter.
TInputToken NextInputToken(std::string_view bytes, bool timedOut);

// How long to wait for the rest of an incomplete token: short after a lone ESC (so that Esc
// reacts at once), longer inside an escape sequence (so that a slow link does not split it).
int IncompleteTimeoutMs(std::string_view pending);

// Key sequences from the terminal description (terminfo) that the built-in decoding does not
// know, consulted before it.
class TKeySequenceTable {
 public:
  void Add(std::string sequence, uint16_t key);
  TInputToken Next(std::string_view bytes, bool timedOut) const;
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string sequence;
    uint16_t key;
  };
  std::vector<Entry> entries_;
};

// Alt + letter, digit or space as the framework codes it; kbNoKey for other characters.
uint16_t AltKeyFor(uint8_t ch);

// Decodes one escape sequence or character the terminal sent (bytes as read: the xterm,
// rxvt, screen/tmux and linux console forms; the terminal description covers the rest)
// into a key code; kbNoKey when unknown or refused. Exposed for tests.
uint16_t DecodeKeySequence(std::string_view bytes);
