#include "sys/printer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "sys/cp437.h"
#include "sys/io_result.h"
#include "sys/run_error.h"
#include "sys/utf8.h"

namespace sys {

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101;

// The UTF-8 of each CP437 byte, as Cp437ToUtf8 gives it (at most three bytes, all glyphs
// lying in the Basic Multilingual Plane), so converting a line is a copy per byte.
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};

const std::array<Utf8Glyph, 256>& Utf8Glyphs() {
  static const std::array<Utf8Glyph, 256> table = [] {
    std::array<Utf8Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const std::string utf8 = Cp437ToUtf8(std::string_view(&c, 1));
      Utf8Glyph& g = t[static_cast<std::size_t>(b)];
      g.size = static_cast<uint8_t>(std::min<std::size_t>(utf8.size(), sizeof g.bytes));
      std::memcpy(g.bytes, utf8.data(), g.size);
    }
    return t;
  }();
  return table;
}

// Writes the UTF-8 of CP437 `text` at `out`, which has room for three bytes per character;
// returns the end.
char* PutUtf8Of(char* out, std::string_view text) {
  const auto& glyphs = Utf8Glyphs();
  for (const char c : text) {
    const Utf8Glyph& g = glyphs[static_cast<unsigned char>(c)];
    std::memcpy(out, g.bytes, sizeof g.bytes);
    out += g.size;
  }
  return out;
}

constexpr std::string_view kLineEnd = "\r\n";
static_assert(kLineEnd.size() == Printer::kLineEndSize);

}  // namespace

// True when every byte is printable ASCII (0x20..0x7E), which is its own UTF-8. Report lines
// are long and nearly all plain, so they are tested 16 bytes at a time, the last 16 read
// where they end (overlapping what was tested already), and short ones 8 at a time.
bool IsPlainAscii(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  if (s.size() >= 16) {
    // Adding 0x60 takes 0x20..0x7E to the signed bytes -128..-34 and every other byte above.
    const __m128i shift = _mm_set1_epi8(0x60);
    const __m128i limit = _mm_set1_epi8(-33);
    const auto inside = [&](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
    };
    const char* const last = end - 16;
    __m128i all = inside(last);
    for (; p < last; p += 16) all = _mm_and_si128(all, inside(p));
    return _mm_movemask_epi8(all) == 0xFFFF;
  }
#endif
  uint64_t outside = 0;  // the top bit of a byte is set for a byte outside the range
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // Below 0x20: subtracting borrows into the top bit of a byte that had it clear. Above
    // 0x7E: adding 1 sets the top bit (0xFF carries on, but has the top bit already).
    outside |= ((w - 0x20 * kEachByte) & ~w) | (w + kEachByte) | w;
  }
  bool plain = (outside & 0x80 * kEachByte) == 0;
  for (; p != end; ++p) plain &= static_cast<unsigned char>(*p - 0x20) <= 0x5E;
  return plain;
}

char* Printer::ToUtf8InPlace(char* line, std::size_t size) {
  const std::string copy(line, size);  // the UTF-8 is longer than what it is made from
  return PutUtf8Of(line, copy);
}

Printer::~Printer() {
  // Every report flushes at its end, so this only matters for a run cut short; there is no
  // one left to ask, so a failure here just loses the rest (and a command gets nothing).
  waitHandler_ = nullptr;  // the screen that answered it is gone
  if (output_ && written_ < size_ && !cancelled_) output_->Write(buffer_.get(), size_, written_);
}

void Printer::MakeOutput(bool command) {
  output_ = command ? CommandOutput(path_, timeout_) : StreamOutput(path_, timeout_);
  output_->SetWait([this] { return KeepWaiting(); });
}

bool Printer::KeepWaiting() const {
  return !waitHandler_ || waitHandler_(sent_ + written_);
}

void Printer::Bind(std::string path) {
  Unbind();
  path_ = std::move(path);
  MakeOutput(false);
}

void Printer::BindCommand(std::string command) {
  Unbind();
  path_ = std::move(command);
  MakeOutput(true);
}

void Printer::Unbind() {
  if (size_ != 0) Flush();
  output_.reset();
}

void Printer::Reserve(std::size_t bytes) {
  if (capacity_ - size_ >= bytes) return;
  // A block and the longest line that can follow it, unless a line is longer still.
  const std::size_t capacity = std::max(kBlockSize + kBlockSize / 16, 2 * (size_ + bytes));
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(bigger.get(), buffer_.get(), size_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

void Printer::WriteLine(std::string_view cp437) {
  char* const line = BeginLine(cp437.size());
  if (!cp437.empty()) std::memcpy(line, cp437.data(), cp437.size());
  EndLine(line + cp437.size());
}

void Printer::WriteUtf8Line(std::string_view utf8) {
  const std::string text = ValidUtf8(utf8);
  Reserve(text.size() + kLineEnd.size());
  char* p = buffer_.get() + size_;
  // A line in the buffer, not a C string: no terminating zero belongs there.
  if (!text.empty())
    std::memcpy(p, text.data(), text.size());  // NOLINT(bugprone-not-null-terminated-result)
  std::memcpy(p + text.size(), kLineEnd.data(), kLineEnd.size());
  size_ += text.size() + kLineEnd.size();
  if (size_ >= kBlockSize) WritePending();
}

void Printer::WritePending() {
  if (!output_) MakeOutput(false);
  while (written_ < size_ && !cancelled_) {
    const PrinterFault fault = output_->Write(buffer_.get(), size_, written_);
    if (!fault) break;
    Fault(fault);
  }
  if (!cancelled_) sent_ += written_;
  ClearPending();
}

void Printer::ClearPending() {
  size_ = 0;
  written_ = 0;
}

void Printer::Flush() {
  WritePending();
  while (!cancelled_) {
    const PrinterFault fault = output_->EndReport();
    if (!fault) break;
    Fault(fault);
  }
  cancelled_ = false;
  sent_ = 0;
}

void Printer::Fault(const PrinterFault& fault) {
  if (fault.cancelled) {
    output_->Abandon();
    ClearPending();
    cancelled_ = true;
    return;
  }
  const std::string message =
      fault.prompt.empty() ? "Printer error: " + fault.message : fault.prompt;
  if (handler_ && handler_(message)) return;
  // Given up: the next report, in this run or a later one, must start on a line of its own.
  output_->Abandon();
  ClearPending();
  RunError(fault.code, fault.operation, path_);
}

Printer& Lpt1() {
  static Printer channel;
  return channel;
}

}  // namespace sys
