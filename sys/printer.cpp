#include "sys/printer.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sys/cp437.h"
#include "sys/file_ops.h"
#include "sys/io_result.h"
#include "sys/run_error.h"

namespace sys {

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101;

// True when every byte is printable ASCII (0x20..0x7E), which is its own UTF-8. Eight bytes
// at a time: report lines are long and nearly all plain.
bool IsPlainAscii(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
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

// Appends the UTF-8 of CP437 `text` to `out`.
void AppendUtf8Of(std::string& out, std::string_view text) {
  const auto& glyphs = Utf8Glyphs();
  const std::size_t at = out.size();
  out.resize(at + 3 * text.size());
  char* p = out.data() + at;
  for (const char c : text) {
    const Utf8Glyph& g = glyphs[static_cast<unsigned char>(c)];
    std::memcpy(p, g.bytes, sizeof g.bytes);
    p += g.size;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

Printer::~Printer() {
  // Every report flushes at its end, so this only matters for a run cut short; there is no
  // one left to ask, so a failure here just loses the rest.
  if (!buffer_.empty() && (fd_ >= 0 || TryOpen() == 0)) TryWrite();
  CloseQuietly();
}

void Printer::Bind(std::string path) {
  if (!buffer_.empty()) Flush();
  CloseQuietly();
  path_ = std::move(path);
}

void Printer::WriteLine(std::string_view cp437) {
  if (buffer_.capacity() < kBlockSize + 256) buffer_.reserve(2 * kBlockSize);
  // Report lines are nearly all plain ASCII, which is its own UTF-8.
  if (IsPlainAscii(cp437)) {
    buffer_.append(cp437);
  } else {
    AppendUtf8Of(buffer_, cp437);
  }
  buffer_.append("\r\n");
  if (buffer_.size() >= kBlockSize) Flush();
}

void Printer::Flush() {
  if (buffer_.size() == written_) {
    buffer_.clear();
    written_ = 0;
    return;
  }
  for (;;) {
    if (fd_ < 0) {
      if (const int err = TryOpen(); err != 0) {
        Fault(err, CodeFromErrno(err), "open");
        continue;
      }
    }
    const int err = TryWrite();
    if (err == 0) break;
    Fault(err, kDeviceWriteFault, "write");
  }
  buffer_.clear();
  written_ = 0;
}

int Printer::TryOpen() {
  const int fd = Ops().Open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return errno != 0 ? errno : EIO;
  fd_ = fd;
  return 0;
}

int Printer::TryWrite() {
  while (written_ < buffer_.size()) {
    // The file is opened for appending, so the kernel puts every block at its end.
    const off_t end = Ops().FileSize(fd_);
    if (end < 0) return errno != 0 ? errno : EIO;
    const ssize_t put =
        Ops().PWrite(fd_, buffer_.data() + written_, buffer_.size() - written_, end);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno != 0 ? errno : EIO;
    if (put == 0) return ENOSPC;
    written_ += static_cast<std::size_t>(put);
  }
  return 0;
}

void Printer::Fault(int err, int code, std::string_view operation) {
  const std::string message = std::string("Printer error: ") + std::strerror(err);
  if (handler_ && handler_(message)) return;
  RunError(code, operation, path_);
}

void Printer::CloseQuietly() {
  if (fd_ >= 0) Ops().Close(fd_);
  fd_ = -1;
}

Printer& Lpt1() {
  static Printer channel;
  return channel;
}

}  // namespace sys
