// Whatever bytes a terminal (or a paste, or line noise) sends, the input decoding makes
// progress, stays inside the buffer and yields only sane events.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tv/terminal/input_decoder.h"
#include "tv/terminal/terminal_keys.h"
#include "tv/terminal/terminal_mouse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodeKeySequence(bytes);
  TMouseTracker mouse;
  int64_t now = 0;
  for (bool timedOut : {false, true}) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const TInputToken t = NextInputToken(rest, timedOut);
      if (t.kind == TInputToken::kIncomplete) {
        if (timedOut) std::abort();  // after the timeout nothing may wait any longer
        break;
      }
      if (t.length == 0 || t.length > rest.size()) std::abort();
      if (t.kind == TInputToken::kMouse) {
        TEvent e;
        if (mouse.Translate(t.mouse, now += 7, {80, 25}, e)) {
          if (e.Mouse.Where.x < 0 || e.Mouse.Where.x >= 80 || e.Mouse.Where.y < 0 ||
              e.Mouse.Where.y >= 25) {
            std::abort();
          }
        }
        mouse.Auto(now, e);
      }
      rest.remove_prefix(t.length);
    }
  }
  // The same bytes in reads of a few bytes each, some of them apart in time: once the
  // terminal has been quiet long enough, nothing is left waiting.
  TInputDecoder decoder;
  TInputToken t;
  for (size_t i = 0; i < size;) {
    const size_t n = 1 + data[i] % 7;
    decoder.Feed(bytes.substr(i, n), now);
    now += data[i] % 40;
    while (decoder.Next(now, t)) {
      if (t.kind == TInputToken::kIncomplete) std::abort();
    }
    i += n;
  }
  while (decoder.Next(now + 100000, t)) {
  }
  if (decoder.DeadlineMs() != -1) std::abort();
  return 0;
}
