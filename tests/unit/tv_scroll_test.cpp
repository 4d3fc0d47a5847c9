// Scroll bars (clamping, 32-bit ranges, keys, mouse) and the scroller they drive.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "tests/unit/tv_harness.h"
#include "tv/controls/scroll_bar.h"

namespace {

// Checks a scroll bar on its own by calling SetParams and HandleEvent directly, then a scroller
// and its two bars in a window, driven mostly by scripted input. A key, wheel turn or click
// changes a bar's Value, the scroller's Delta follows it, and Draw paints from Delta. Draw also
// sets the limit, which sets the bar's Max and may clamp Value, so a change can also run back from
// drawing to the bars.
struct ParamsCase {
  int32_t value, min, max;
  int32_t expectValue, expectMax;
  friend void PrintTo(const ParamsCase& c, std::ostream* os) {
    *os << "value " << c.value << " in " << c.min << ".." << c.max;
  }
};

class ScrollBarParams : public ::testing::TestWithParam<ParamsCase> {};

// An inverted range is mended by raising Max, and Value must fit the result: for 5 in 10..3, Max
// becomes 10 and Value goes up to 10 as well.
TEST_P(ScrollBarParams, ValueIsClampedIntoTheRangeAndMaxNeverBelowMin) {
  TScrollBar bar(TRect(0, 0, 1, 10));
  const ParamsCase& c = GetParam();
  bar.SetParams(c.value, c.min, c.max, 9, 1);
  EXPECT_EQ(bar.Value, c.expectValue);
  EXPECT_EQ(bar.Max, c.expectMax);
  EXPECT_EQ(bar.Min, c.min);
}

INSTANTIATE_TEST_SUITE_P(
    Clamping, ScrollBarParams,
    ::testing::Values(ParamsCase{5, 0, 10, 5, 10}, ParamsCase{-3, 0, 10, 0, 10},
                      ParamsCase{50, 0, 10, 10, 10}, ParamsCase{5, 10, 3, 10, 10},
                      ParamsCase{99999, 0, 100000, 99999, 100000},
                      ParamsCase{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX}));

struct KeyCase {
  bool vertical;
  int32_t start;
  uint16_t key;
  int32_t expected;
  friend void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << (c.vertical ? "vertical" : "horizontal") << " at " << c.start << ", key 0x" << std::hex
        << c.key << std::dec;
  }
};

class ScrollBarKeys : public ::testing::TestWithParam<KeyCase> {};

// Arrows step by 1 and pages by 13, stopped at the ends: 99990 + 13 gives 100000 and 7 - 13 gives
// 0. The key counts as used even when Value cannot move, as with kbUp at 0.
TEST_P(ScrollBarKeys, KeysStepWithinA32BitRange) {
  const KeyCase& c = GetParam();
  TScrollBar bar(c.vertical ? TRect(0, 0, 1, 10) : TRect(0, 0, 10, 1));
  bar.SetParams(c.start, 0, 100000, 13, 1);
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.KeyCode = c.key;
  bar.HandleEvent(e);
  EXPECT_EQ(bar.Value, c.expected);
  EXPECT_EQ(e.What, evNothing);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ScrollBarKeys,
    ::testing::Values(KeyCase{true, 0, kbDown, 1}, KeyCase{true, 0, kbUp, 0},
                      KeyCase{true, 50000, kbPgDn, 50013}, KeyCase{true, 99990, kbPgDn, 100000},
                      KeyCase{true, 7, kbPgUp, 0}, KeyCase{true, 3, kbCtrlPgDn, 100000},
                      KeyCase{true, 99999, kbCtrlPgUp, 0}, KeyCase{false, 10, kbRight, 11},
                      KeyCase{false, 10, kbLeft, 9}, KeyCase{false, 10, kbCtrlRight, 23},
                      KeyCase{false, 10, kbHome, 0}, KeyCase{false, 10, kbEnd, 100000}));

TEST(ScrollBarKeys, OtherOrientationKeysAndHiddenBarsAreLeftAlone) {
  TScrollBar bar(TRect(0, 0, 1, 10));
  bar.SetParams(5, 0, 10, 3, 1);
  // A key the bar does not use must stay evKeyDown, so that another view, such as a horizontal
  // bar, can still take it.
  for (uint16_t key : {kbLeft, kbHome, kbEnter}) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.KeyCode = key;
    bar.HandleEvent(e);
    EXPECT_EQ(e.What, evKeyDown);
  }
  bar.Hide();
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.KeyCode = kbDown;
  bar.HandleEvent(e);
  EXPECT_EQ(bar.Value, 5);
}

// Shows "line N" per row, the row of Delta.y highlighted, like the register views; its
// Draw sets the limit from `count`, which may pull Delta back.
class LineView : public TScroller {
 public:
  LineView(const TRect& r, TScrollBar* h, TScrollBar* v) : TScroller(r, h, v) {
    GrowMode = gfGrowHiX | gfGrowHiY;
  }
  // TScroller's version is what shows and hides the bars; going past it to TView leaves them as
  // they are.
  void SetState(uint16_t aState, bool enable) override {
    if (plainState)
      TView::SetState(aState, enable);
    else
      TScroller::SetState(aState, enable);
  }
  void Draw() override {
    ++draws;
    for (int y = 0; y < Size.y; ++y) {
      const int32_t line = Delta.y + y;
      TDrawBuffer b;
      const TAttr attr = static_cast<TAttr>(GetColor(line == Delta.y ? 2 : 1));
      b.MoveChar(0, ' ', attr, Size.x);
      if (line < count) b.MoveStr(0, "line " + std::to_string(line), attr);
      WriteLine(0, y, Size.x, 1, b);
    }
    // Set after the rows are painted, so if the new limit moves Delta those rows are stale and the
    // view must be drawn once more.
    SetLimit(132, count);
  }
  int32_t count = 0;
  int draws = 0;
  bool plainState = false;
};

class ScrollerTest : public ::testing::Test {
 protected:
  // The bars come first because the view takes them in its constructor, and the limit is set
  // before Insert so that their ranges are known before the view is in the window.
  ScrollerTest() {
    win = h.OpenWindow(TRect(0, 0, 40, 12), "Lines", 1);
    vbar = win->StandardScrollBar(sbVertical | sbHandleKeyboard);
    hbar = win->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    view = new LineView(TRect(1, 1, 39, 11), hbar, vbar);
    view->count = 100000;
    view->SetLimit(132, view->count);
    win->Insert(view);
  }
  TvHarness h;
  TWindow* win;
  TScrollBar* vbar;
  TScrollBar* hbar;
  LineView* view;
};

// The 40 x 12 window holds a view of 38 x 10, so the last top line is 100000 - 10 and a page is 9,
// one line less than the view.
TEST_F(ScrollerTest, StandardScrollBarsSitOnTheFrame) {
  EXPECT_EQ(vbar->GetBounds(), TRect(39, 1, 40, 11));
  EXPECT_EQ(hbar->GetBounds(), TRect(2, 11, 38, 12));
  EXPECT_TRUE(vbar->Options & ofPostProcess);
  EXPECT_EQ(vbar->Max, 100000 - 10);
  EXPECT_EQ(vbar->PgStep, 9);
  EXPECT_EQ(hbar->Max, 132 - 38);
}

TEST_F(ScrollerTest, DeltaFollowsTheBarFromKeysWheelAndMouse) {
  std::vector<int32_t> seen;
  auto note = [&] { seen.push_back(view->Delta.y); };
  h.driver->Keys({kbDown, kbDown, kbDown}).Then(note);
  h.driver->Key(kbPgDn).Then(note);
  h.driver->Key(kbCtrlPgDn).Then(note);
  // One wheel step moves three lines: 99990 becomes 99987, then 99984.
  h.driver->Wheel(20, 5, -1).Then(note);                  // over the view
  h.driver->Wheel(0, 5, -1).Then(note);                   // over the window frame
  h.driver->Key(kbCtrlPgUp).Click(39, 2 + 1).Then(note);  // the bar's up arrow... at 0
  h.driver->Click(39, 10 + 1).Then(note);                 // its down arrow
  // The bar covers screen rows 2 to 11. At value 1 of 99990 the thumb is still in row 3, the first
  // cell under the up arrow; row 10, the last cell above the down arrow, stands for Max.
  h.driver->MouseDown(39, 2 + 1).MouseMove(39, 9 + 1).MouseUp(39, 9 + 1).Then(note);  // thumb
  h.driver->Then([&] {
    EXPECT_NE(h.driver->Find("line 99990").x, -1) << h.Screen();
    EXPECT_EQ(h.driver->AttrAt(1, 2), 0x30);  // the current line in the highlight colour
    EXPECT_EQ(h.driver->AttrAt(1, 3), 0x1E);
  });
  h.Run();
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 12, 99990, 99987, 99984, 0, 1, 99990}));
}

TEST_F(ScrollerTest, ScrollToMovesBothBarsAndALimitInDrawPullsDeltaBack) {
  view->ScrollTo(5, 40000);
  EXPECT_EQ(hbar->Value, 5);
  EXPECT_EQ(view->Delta.y, 40000);
  EXPECT_EQ(view->Delta.x, 5);
  view->count = 10;  // the register shrank under the view
  view->draws = 0;
  // With 10 lines in 10 rows Max becomes 0, so the bar's 40000 is clamped to 0 and Delta follows.
  view->DrawView();
  EXPECT_EQ(view->Delta.y, 0);
  EXPECT_LE(view->draws, 2);  // drawn again once, not recursively
  // No event loop runs here, so the drawing has to be sent to the driver by hand.
  TProgram::FlushScreen();
  EXPECT_NE(h.driver->Find("line 0").x, -1) << h.Screen();
}

TEST_F(ScrollerTest, BarsHideWithTheWindowUnlessTheViewKeepsThePlainState) {
  h.OpenWindow(TRect(40, 0, 80, 12), "Other", 2);
  EXPECT_FALSE(vbar->GetState(sfVisible));
  win->Select();
  EXPECT_TRUE(vbar->GetState(sfVisible));
  view->plainState = true;
  TProgram::DeskTop->SelectNext(false);
  EXPECT_FALSE(win->GetState(sfActive));
  EXPECT_TRUE(vbar->GetState(sfVisible));
}

}  // namespace
