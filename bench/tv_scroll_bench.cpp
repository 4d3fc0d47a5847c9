// One Down key in the front window of nine register-like windows of 32,767 lines:
// dispatch, the redraw it causes and the flush to the driver.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "tv/controls/scroll_bar.h"
#include "tv/drivers/headless_driver.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/window.h"

namespace {

// Builds nine nested windows, each with a scroller tied to two scroll bars, in an application
// whose Run is not called: the loop hands key events straight to HandleEvent and flushes the
// screen itself. A key moves a bar, the scroller takes its Delta from the bars, and Draw formats
// the rows around it.
constexpr int32_t kLines = 32767;

// Formats one line per row around the current line, as the register views do.
class RegisterLike : public TScroller {
 public:
  using TScroller::TScroller;
  void SetState(uint16_t aState, bool enable) override { TView::SetState(aState, enable); }
  void Draw() override {
    const int32_t top = std::max(0, Delta.y - Size.y / 2);
    for (int y = 0; y < Size.y; ++y) {
      const int32_t p = top + y;
      TDrawBuffer b;
      const TAttr attr = static_cast<TAttr>(GetColor(p == Delta.y ? 2 : 1));
      b.MoveChar(0, ' ', attr, Size.x);
      if (p < kLines) {
        char line[96];
        std::snprintf(line, sizeof line, "|%4d|PURCH |%2d/%2d/%4d|%-20s| $%9.2f| $%9.2f Paid",
                      p % 10000, 7, 4, 1992, "Groceries", -25.0, 975.0 - p);
        b.MoveStr(0, line + std::min<int>(Delta.x, 90), attr);
      }
      WriteLine(0, y, Size.x, 1, b);
    }
    // The height is added because the scroll range is the limit less the height: with 5 rows,
    // 32,771 - 5 lets Delta.y reach 32,766, the last line.
    SetLimit(132, kLines + Size.y - 1);
  }
};

class BenchApp : public TApplication {
 public:
  explicit BenchApp(std::unique_ptr<TDriver> d) : TApplication(std::move(d)) { InitProgram(); }
};

void BM_DownKeyWithNineWindows(benchmark::State& state) {
  BenchApp app(std::make_unique<THeadlessDriver>(80, 25));
  for (int n = 1; n <= 9; ++n) {
    // Each window lies one cell inside the one before; the ninth spans (8, 8) to (72, 15), which
    // leaves its view 62 x 5.
    auto* w =
        new TWindow(TRect(n - 1, n - 1, 81 - n, 24 - n), "Checkbook", static_cast<int16_t>(n));
    TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = w->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect inner = w->GetExtent();
    inner.Grow(-1, -1);
    auto* view = new RegisterLike(inner, h, v);
    view->SetLimit(132, kLines - 1);
    w->Insert(view);
    TProgram::DeskTop->Insert(w);
  }
  TEvent down;
  down.What = evKeyDown;
  down.KeyDown.KeyCode = kbDown;
  TEvent up = down;
  up.KeyDown.KeyCode = kbUp;
  bool forwards = true;
  for (auto _ : state) {
    // A fresh copy each time, as handling an event may clear it. Down and Up alternate, so the
    // position never runs to the end of the register, where a key would change nothing.
    TEvent e = forwards ? down : up;
    forwards = !forwards;
    app.HandleEvent(e);
    TProgram::FlushScreen();
  }
}
BENCHMARK(BM_DownKeyWithNineWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
