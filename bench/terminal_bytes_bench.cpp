// What one screen update costs on a real terminal: the ncurses driver writes into a
// pseudo-terminal (xterm-256color, 80 x 25) showing a register window, and the highlight
// moves down one row. Reports the bytes sent for that update next to the floor (the bytes
// any driver needs to repaint the two rows that changed), and times the Flush.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "sys/cp437.h"
#include "tv/drivers/ncurses_driver.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr uint8_t kMenuAttr = 0x70;
constexpr uint8_t kDesktopAttr = 0x17;
constexpr uint8_t kFrameAttr = 0x1F;
constexpr uint8_t kTextAttr = 0x1E;
constexpr uint8_t kHighlightAttr = 0x30;
constexpr std::string_view kMarker = "\x02tw-bench-marker\x03";

class PtyScreen {
 public:
  PtyScreen() {
    winsize ws{};
    ws.ws_row = kHeight;
    ws.ws_col = kWidth;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    driver_ = std::make_unique<TNcursesDriver>(slave_, slave_, "xterm-256color");
    Drain();
  }
  ~PtyScreen() {
    driver_.reset();
    Drain();
    close(master_);
    close(slave_);
  }
  TNcursesDriver& Driver() { return *driver_; }

  // The bytes the terminal received since the last call.
  size_t Drain() {
    if (write(slave_, kMarker.data(), kMarker.size()) < 0) return 0;
    std::string got;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[8192];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      const size_t at = got.find(kMarker);
      if (at != std::string::npos) return at;
    }
    return got.size();
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<TNcursesDriver> driver_;
};

void PutText(TScreenBuffer& s, int x, int y, std::string_view cp437, uint8_t attr) {
  for (char c : cp437) {
    if (x < kWidth) s.At(x++, y) = {static_cast<uint8_t>(c), attr};
  }
}

// The register rows sit inside a double frame at columns 1..78 of rows 2..21.
constexpr int kFirstRow = 3;
constexpr int kRows = 18;

void SetRowAttr(TScreenBuffer& s, int row, uint8_t attr) {
  for (int x = 2; x < kWidth - 2; ++x) s.At(x, kFirstRow + row).Attr = attr;
}

void DrawRegister(TScreenBuffer& s) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) s.At(x, y) = {0xB1, kDesktopAttr};  // ▒
  }
  for (int x = 0; x < kWidth; ++x) {
    s.At(x, 0) = {' ', kMenuAttr};
    s.At(x, kHeight - 1) = {' ', kMenuAttr};
  }
  PutText(s, 1, 0, " \xF0  Checkbook  Credit Card  Window", kMenuAttr);
  PutText(s, 1, kHeight - 1, " F1 Help  F2 Open CB  F3 Open CC  F7 Add CB Rec  F10 Menu",
          kMenuAttr);
  const int top = 1, bottom = 22;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 1; x < kWidth - 1; ++x) s.At(x, y) = {' ', kTextAttr};
    s.At(1, y) = {0xBA, kFrameAttr};
    s.At(kWidth - 2, y) = {0xBA, kFrameAttr};
  }
  for (int x = 2; x < kWidth - 2; ++x) {
    s.At(x, top) = {0xCD, kFrameAttr};
    s.At(x, bottom) = {0xCD, kFrameAttr};
  }
  s.At(1, top) = {0xC9, kFrameAttr};
  s.At(kWidth - 2, top) = {0xBB, kFrameAttr};
  s.At(1, bottom) = {0xC8, kFrameAttr};
  s.At(kWidth - 2, bottom) = {0xBC, kFrameAttr};
  PutText(s, 30, top, " HOUSEHLD.CKB ", kFrameAttr);
  PutText(s, 2, top + 1, " Date       Num  Description             Amount   Balance  Clr",
          kTextAttr);
  for (int r = 0; r < kRows; ++r) {
    char line[80];
    std::snprintf(line, sizeof line, " %2d/%2d/1992 %4d  %-20.20s %9.2f %9.2f   %c", 1 + r % 12,
                  1 + (r * 7) % 28, 101 + r, r % 3 ? "Grocery Store" : "Electric Company",
                  -12.5 * (r + 1), 1500.0 - 12.5 * (r + 1) * (r + 2) / 2, r % 2 ? '\xFB' : ' ');
    PutText(s, 2, kFirstRow + r, line, kTextAttr);
  }
}

// Cursor addressing, one colour change and the glyphs of both whole rows.
size_t FloorBytes(const TScreenBuffer& s, int rowA, int rowB) {
  size_t bytes = 0;
  for (int row : {rowA, rowB}) {
    const int y = kFirstRow + row;
    bytes += std::snprintf(nullptr, 0, "\x1b[%d;%dH", y + 1, 1);
    bytes += std::string_view("\x1b[30;46m").size();
    for (int x = 0; x < kWidth; ++x) {
      bytes += sys::Cp437ToUtf8(std::string(1, static_cast<char>(s.At(x, y).Char))).size();
    }
  }
  return bytes;
}

void BM_HighlightMovesDownOneRow(benchmark::State& state) {
  PtyScreen pty;
  TScreenBuffer screen;
  screen.Resize(kWidth, kHeight);
  DrawRegister(screen);
  int row = 4;
  SetRowAttr(screen, row, kHighlightAttr);
  pty.Driver().Flush(screen);
  pty.Drain();

  // One measured move for the byte count.
  SetRowAttr(screen, row, kTextAttr);
  SetRowAttr(screen, row + 1, kHighlightAttr);
  pty.Driver().Flush(screen);
  const size_t bytes = pty.Drain();
  const size_t floor = FloorBytes(screen, row, row + 1);
  ++row;

  for (auto _ : state) {
    // Down one row, wrapping back to the top of the register.
    const int next = row + 1 < kRows ? row + 1 : 0;
    SetRowAttr(screen, row, kTextAttr);
    SetRowAttr(screen, next, kHighlightAttr);
    row = next;
    pty.Driver().Flush(screen);
    state.PauseTiming();
    pty.Drain();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["floor_bytes"] = static_cast<double>(floor);
  state.counters["bytes_per_floor"] = static_cast<double>(bytes) / static_cast<double>(floor);
}
BENCHMARK(BM_HighlightMovesDownOneRow)->Unit(benchmark::kMicrosecond);

// A register window opens on the empty desktop and closes again: most of the screen changes.
void BM_WindowOpensAndCloses(benchmark::State& state) {
  PtyScreen pty;
  std::array<TScreenBuffer, 2> screens;
  for (TScreenBuffer& s : screens) {
    s.Resize(kWidth, kHeight);
    DrawRegister(s);
  }
  for (int y = 1; y < kHeight - 1; ++y) {
    for (int x = 0; x < kWidth; ++x) screens[0].At(x, y) = {0xB1, kDesktopAttr};
  }
  pty.Driver().Flush(screens[0]);
  pty.Drain();
  pty.Driver().Flush(screens[1]);
  const size_t openBytes = pty.Drain();
  size_t i = 0;
  for (auto _ : state) {
    pty.Driver().Flush(screens[i++ % 2]);
    state.PauseTiming();
    pty.Drain();
    state.ResumeTiming();
  }
  state.counters["open_bytes"] = static_cast<double>(openBytes);
}
BENCHMARK(BM_WindowOpensAndCloses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
