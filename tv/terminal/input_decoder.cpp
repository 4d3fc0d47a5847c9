#include "tv/terminal/input_decoder.h"

namespace {

constexpr char kEsc = '\x1b';

// Whether a read that starts with `first` begins a key of its own after `pending`, which
// waits for the rest of its sequence. No terminal sends a key's bytes in two writes with an
// ESC starting the second, so an ESC there is always a new key; so is a byte above ASCII
// after a lone ESC (an eighth-bit Alt key, or a typed character). Other bytes may be the
// rest of a sequence that a slow link cut in two.
bool StartsNewKey(std::string_view pending, char first) {
  if (pending.empty()) return false;
  if (first == kEsc) return true;
  return pending == "\x1b" && static_cast<uint8_t>(first) >= 0x80;
}

}  // namespace

TInputToken TInputDecoder::Split(std::string_view bytes, bool timedOut) const {
  return table_ ? table_->Next(bytes, timedOut) : NextInputToken(bytes, timedOut);
}

void TInputDecoder::Decode(bool timedOut) {
  while (!pending_.empty()) {
    TInputToken t = Split(pending_, timedOut);
    if (t.kind == TInputToken::kIncomplete) return;
    if (t.length == 0 || t.length > pending_.size()) t.length = pending_.size();
    pending_.erase(0, t.length);
    ready_.push_back(t);
  }
}

void TInputDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  // What waited is complete as it stands: the new read is another key.
  if (StartsNewKey(pending_, bytes.front())) Decode(true);
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  Decode(false);
}

bool TInputDecoder::Next(int64_t nowMs, TInputToken& token) {
  if (ready_.empty() && !pending_.empty() && nowMs >= DeadlineMs()) Decode(true);
  if (ready_.empty()) return false;
  token = ready_.front();
  ready_.pop_front();
  return true;
}

int64_t TInputDecoder::DeadlineMs() const {
  if (pending_.empty()) return -1;
  return lastByteMs_ + IncompleteTimeoutMs(pending_);
}
