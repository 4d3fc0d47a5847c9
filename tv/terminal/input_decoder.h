#pragma once
// The terminal's input as keys, in the order and the grouping they were typed. A terminal
// writes each key's bytes at once, so the moment bytes arrive tells keys apart where the
// bytes alone do not: an Esc followed later by Alt-X (ESC, then ESC x) or by an arrow
// (ESC, then ESC [ A) is two keys, never one Alt sequence. Pure byte and clock work.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "tv/terminal/terminal_keys.h"

class TInputDecoder {
 public:
  // `table`, when given, holds the terminal description's own sequences; it must outlive
  // the decoder.
  explicit TInputDecoder(const TKeySequenceTable* table = nullptr) : table_(table) {}

  // The bytes of one read from the terminal, at `nowMs` (a monotonic clock).
  void Feed(std::string_view bytes, int64_t nowMs);
  // The next whole token at `nowMs`: a key, a mouse report or bytes that mean nothing.
  // False when nothing is whole yet.
  bool Next(int64_t nowMs, TInputToken& token);
  // When the bytes still waiting are taken as they are (a lone ESC becomes the Esc key);
  // -1 when nothing waits.
  int64_t DeadlineMs() const;

 private:
  TInputToken Split(std::string_view bytes, bool timedOut) const;
  // Moves every whole token of the waiting bytes to the ready ones.
  void Decode(bool timedOut);

  const TKeySequenceTable* table_;
  std::string pending_;  // bytes not yet split into tokens
  int64_t lastByteMs_ = 0;
  std::deque<TInputToken> ready_;
};
