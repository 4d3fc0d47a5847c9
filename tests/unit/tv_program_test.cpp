// The program: layout at any screen size, the end of a test script, the Retry/Cancel
// prompt, colours, and data bytes shown as glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/unit/tv_harness.h"
#include "tv/controls/scroll_bar.h"
#include "tv/menus/menus.h"
#include "tv/menus/status_line.h"

namespace {

// A window keeps its bounds while they fit the desktop; on a smaller one it is moved and
// shrunk inside (no smaller than a window can be), and it goes back to its bounds when the
// screen grows again. (Windows used to keep their bounds whatever the size, and so could be
// left off the screen.)
TEST(ProgramLayout, ResizeKeepsBarsOnTheEdgesAndWindowsOnTheDesktop) {
  TvHarness h;
  const TRect own(5, 3, 45, 13);
  TWindow* w = h.OpenWindow(own, "Kept", 1);
  auto layout = [&](int width, int height, TRect bounds) {
    EXPECT_EQ(TProgram::Screen().Width(), width);
    EXPECT_EQ(TProgram::MenuBar->GetBounds(), TRect(0, 0, width, std::min(1, height)));
    EXPECT_EQ(TProgram::StatusLine->GetBounds(), TRect(0, std::max(0, height - 1), width, height));
    EXPECT_EQ(TProgram::DeskTop->Size.y, std::max(0, height - 2));
    EXPECT_EQ(w->GetBounds(), bounds) << width << "x" << height;
  };
  h.driver->ResizeTo(60, 20).Then([&] { layout(60, 20, own); });
  h.driver->ResizeTo(40, 10).Then([&] {
    layout(40, 10, TRect(0, 0, 40, 8));
    EXPECT_EQ(h.driver->RowText(9).substr(0, 12), " Alt-X Exit ");
    EXPECT_NE(h.driver->CharAt(0, 1), 0xB0);  // the window's frame, not the background
  });
  h.driver->ResizeTo(44, 20).Then([&] { layout(44, 20, TRect(4, 3, 44, 13)); });
  for (TPoint s : {TPoint{1, 1}, {10, 3}, {2, 2}, {0, 0}})
    h.driver->ResizeTo(s.x, s.y).Then([&layout, s] { layout(s.x, s.y, TRect(0, 0, 16, 6)); });
  h.driver->ResizeTo(132, 43).Then([&] {
    layout(132, 43, own);
    EXPECT_EQ(h.driver->CharAt(131, 41), 0xB0);
    EXPECT_NE(h.driver->Find("Kept").x, -1);
  });
  h.driver->Command(cmZoom).Command(cmResize).Key(kbShiftDown).Key(kbEnter);  // still usable
  h.Run();
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 132, 41));  // zoomed, then not allowed to grow more
}

TEST(ProgramLayout, AWindowMovedWhileTheScreenIsSmallKeepsWhereItWasPut) {
  TvHarness h;
  TWindow* w = h.OpenWindow(TRect(5, 3, 45, 13), "Moved", 1);
  h.driver->ResizeTo(30, 12)
      .Then([&] { EXPECT_EQ(w->GetBounds(), TRect(0, 0, 30, 10)); })
      // Moved by hand: these are its bounds now, kept when the screen grows.
      .Command(cmResize)
      .Key(kbShiftUp)
      .Key(kbShiftLeft)
      .Key(kbEnter)
      .Then([&] { EXPECT_EQ(w->GetBounds(), TRect(0, 0, 29, 9)); })
      .ResizeTo(80, 25)
      .Then([&] { EXPECT_EQ(w->GetBounds(), TRect(0, 0, 29, 9)); });
  h.Run();
}

// Tile is called on a desktop of 0 rows (1x1) and then 1 row (10x3). reachedEnd is needed because
// checks in a callback that never ran would pass unnoticed.
TEST(ProgramLayout, ATinyScreenFromTheStartRunsTheWholeScriptAndKeepsTheWindow) {
  for (TPoint s : {TPoint{1, 1}, {10, 3}}) {
    TvHarness h(s.x, s.y);
    TWindow* w = h.OpenWindow(TRect(0, 0, 30, 10), "Tiny", 1);
    bool reachedEnd = false;
    h.driver->Key(kbAlt1).Key(kbF10).Key(kbEsc).Command(cmNext).Then([&] {
      TProgram::DeskTop->Tile(TProgram::DeskTop->GetExtent());
      reachedEnd = true;
      EXPECT_EQ(TProgram::Screen().Width(), s.x);
      EXPECT_EQ(TProgram::DeskTop->Size.y, std::max(0, s.y - 2));
      EXPECT_EQ(w->Owner, TProgram::DeskTop) << "the window is still on the desktop";
    });
    h.Run();
    EXPECT_TRUE(reachedEnd) << s.x << "x" << s.y << ": the script stopped early";
  }
}

TEST(HeadlessDriver, EndOfScriptQuitsTheEventLoopAndEscapesAModalLoopWithAFailure) {
  TvHarness h;
  std::string failure;
  THeadlessDriver::FailureHook = [&](const std::string& m) { failure = m; };
  auto* dialog = new TWindow(TRect(10, 5, 40, 12), "Waiting", wnNoNumber);
  uint16_t result = 0;
  h.driver->Command(cmResize).Key(kbEnter).Then([&] {
    result = TProgram::DeskTop->ExecView(dialog);  // waits on an empty script
  });
  h.Run();  // and then the program ends
  delete dialog;
  EXPECT_EQ(result, cmCancel);  // a plain window does not end on Esc: the loop is ended for it
  EXPECT_NE(failure.find("waits for input after the script ended"), std::string::npos);
  EXPECT_NE(failure.find("Waiting"), std::string::npos);  // with the screen
}

// Ends its modal run on Esc, as dialogs do.
class EscWindow : public TWindow {
 public:
  EscWindow() : TWindow(TRect(10, 5, 40, 12), "Box", wnNoNumber) {}
  void HandleEvent(TEvent& event) override {
    // The base class goes first: a key it uses no longer arrives as evKeyDown, so only an unused
    // Esc ends the run.
    TWindow::HandleEvent(event);
    if (event.What == evKeyDown && event.KeyDown.KeyCode == kbEsc) EndModal(cmCancel);
  }
};

// Nothing is queued and Run is not called, so ExecView itself meets the empty script. The box ends
// its own run on the Esc, and the failure is reported once, not on each request for input.
TEST(HeadlessDriver, ABoxBeforeRunIsSentEscNotQuit) {
  TvHarness h;
  int failures = 0;
  THeadlessDriver::FailureHook = [&](const std::string&) { ++failures; };
  EscWindow box;
  EXPECT_EQ(TProgram::DeskTop->ExecView(&box), cmCancel);
  EXPECT_EQ(failures, 1);
}

struct PromptCase {
  uint16_t key;
  bool retry;
  friend void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << "key 0x" << std::hex << c.key << std::dec;
  }
};

class CriticalError : public ::testing::TestWithParam<PromptCase> {};

TEST_P(CriticalError, RetryOrCancelOnTheStatusLine) {
  TvHarness h;
  std::string shown;
  // The row is read before the key is sent, because the key ends the prompt and the old status
  // line comes back. The prompt reads the script itself, without Run.
  h.driver->Then([&] { shown = h.driver->RowText(24); }).Key(GetParam().key);
  EXPECT_EQ(TProgram::CriticalErrorPrompt("Printer not ready"), GetParam().retry);
  EXPECT_NE(shown.find("Printer not ready"), std::string::npos);
  EXPECT_NE(shown.find("Retry"), std::string::npos);
  EXPECT_NE(shown.find("Cancel"), std::string::npos);
  EXPECT_NE(h.driver->RowText(24).find("Alt-X Exit"), std::string::npos);  // restored
}

INSTANTIATE_TEST_SUITE_P(Keys, CriticalError,
                         ::testing::Values(PromptCase{kbEnter, true}, PromptCase{'r', true},
                                           PromptCase{'R', true}, PromptCase{kbEsc, false},
                                           PromptCase{'c', false}));

class MonoDriver : public THeadlessDriver {
 public:
  bool HasColors() override { return false; }
};

TEST(Palette, ColoursMapThroughTheChainAndMonochromeIsReadable) {
  {
    // The block destroys this application before the monochrome one is made, since both use
    // TProgram's static views.
    TvHarness h;
    TWindow* w = h.OpenWindow(TRect(0, 0, 40, 10), "Blue", 1);
    TScroller* s = new TScroller(TRect(1, 1, 39, 9), nullptr, nullptr);
    w->Insert(s);
    EXPECT_EQ(s->GetColor(1), 0x1E);  // yellow on blue
    // Two indexes in one call: low byte 1 gives the 0x1E, high byte 2 gives the 0x30 above it.
    EXPECT_EQ(s->GetColor(0x0201), 0x301E);
    EXPECT_EQ(TProgram::MenuBar->GetColor(1), 0x70);
    EXPECT_EQ(s->GetColor(9), 0xCF);  // beyond the scroller's palette
    // A window nested in another window takes its colours from its own palette.
    auto* inner = new TWindow(TRect(2, 2, 20, 8), "", wnNoNumber);
    inner->Palette = wpCyanWindow;
    w->Insert(inner);
    EXPECT_EQ(inner->Frame->GetColor(3), 0x3F);
  }
  THeadlessDriver::FailureHook = nullptr;
  TvTestApp mono(std::make_unique<MonoDriver>());
  EXPECT_EQ(TProgram::MenuBar->GetColor(1), 0x70);
  EXPECT_EQ(TProgram::MenuBar->GetColor(2), 0x78);
}

// Writes raw data bytes, as a register line with odd bytes in a description would.
class BytesView : public TView {
 public:
  using TView::TView;
  // The length is given because the text holds a zero byte, where a string built from the bare
  // literal would end.
  void Draw() override { WriteStr(0, 0, std::string("\x07\x1B\x00\xFF~", 5), 1); }
};

TEST(Drawing, DataBytesAreGlyphsNotControls) {
  TvHarness h;
  TWindow* w = h.OpenWindow(TRect(0, 0, 40, 10), "Bytes", 1);
  w->Insert(new BytesView(TRect(1, 1, 10, 2)));
  h.driver->Then([&] { EXPECT_EQ(h.driver->Text(1, 2, 5), std::string("\x07\x1B\x00\xFF~", 5)); });
  h.Run();
}

}  // namespace
