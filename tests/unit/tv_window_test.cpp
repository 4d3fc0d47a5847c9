// Windows on the desktop: selection by number, moving, resizing, zooming, closing,
// tiling, cascading, and what the screen shows where windows overlap.
#include <gtest/gtest.h>

#include <vector>

#include "sys/cp437.h"
#include "tests/unit/tv_harness.h"

namespace {

// The desktop starts on screen row 1: window bounds are one row higher than the screen.
constexpr int kDeskTop = 1;

// Gives each test a fresh application. A test opens windows, queues input on h.driver, and h.Run()
// then plays it. Checks on a state in the middle belong in a Then step; code after Run sees the
// final state. The steps capture locals by reference, so those locals must live until Run returns.
class WindowTest : public ::testing::Test {
 protected:
  TvHarness h;
};

// The window opened last is in front, so Alt-1 has to bring w1 forward from the back: it becomes
// both the current and the first view. No window has number 7, so Alt-7 must leave that unchanged.
TEST_F(WindowTest, AltDigitSelectsTheWindowWithThatNumber) {
  TWindow* w1 = h.OpenWindow(TRect(0, 0, 40, 10), "One", 1);
  h.OpenWindow(TRect(5, 5, 45, 15), "Two", 2);
  TWindow* w3 = h.OpenWindow(TRect(10, 8, 50, 18), "Three", 3);
  h.driver->Key(kbAlt1).Then([&] {
    EXPECT_EQ(TProgram::DeskTop->Current, w1);
    EXPECT_EQ(TProgram::DeskTop->First(), w1);
    EXPECT_TRUE(w1->GetState(sfActive));
    EXPECT_FALSE(w3->GetState(sfActive));
  });
  h.driver->Key(kbAlt7).Then([&] { EXPECT_EQ(TProgram::DeskTop->Current, w1); });
  h.Run();
}

struct DragCase {
  const char* name;
  // These are screen positions while the expected bounds count from the desktop, hence the
  // kDeskTop added to the rows in the table.
  TPoint from, to;  // screen positions
  TRect expected;
  friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class WindowDrag : public WindowTest, public ::testing::WithParamInterface<DragCase> {};

// The window follows the distance the mouse travels: from (20, 5) to (25, 8) is 5 right and 3
// down, so (10, 5) becomes (15, 8). The right and bottom bounds are exclusive, so the corner to
// grab is the cell (49, 14), not (50, 15).
TEST_P(WindowDrag, MouseMovesByTheTopLineAndResizesByTheCorner) {
  TWindow* w = h.OpenWindow(TRect(10, 5, 50, 15), "Drag", 1);
  const DragCase& c = GetParam();
  h.driver->MouseDown(c.from.x, c.from.y).MouseMove(c.to.x, c.to.y).MouseUp(c.to.x, c.to.y);
  h.Run();
  EXPECT_EQ(w->GetBounds(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, WindowDrag,
    ::testing::Values(
        DragCase{"move", {20, 5 + kDeskTop}, {25, 8 + kDeskTop}, TRect(15, 8, 55, 18)},
        DragCase{
            "move no higher than the desktop", {20, 5 + kDeskTop}, {20, 0}, TRect(10, 0, 50, 10)},
        DragCase{"grow", {49, 14 + kDeskTop}, {54, 16 + kDeskTop}, TRect(10, 5, 55, 17)},
        DragCase{"no smaller than 16 x 6", {49, 14 + kDeskTop}, {12, 6}, TRect(10, 5, 26, 11)}));

struct KeyDragCase {
  const char* name;
  // Typed after cmResize has started the move. The last key must be Enter, which keeps the new
  // bounds, or Esc, which puts the old ones back.
  std::vector<uint16_t> keys;
  TRect expected;
  friend void PrintTo(const KeyDragCase& c, std::ostream* os) { *os << c.name; }
};

class WindowKeyboardDrag : public WindowTest, public ::testing::WithParamInterface<KeyDragCase> {};

// In the "accept" case two Rights and a Down move the window to (12, 6, 52, 16); the shifted
// arrows then move only the right and bottom edges, giving (12, 6, 53, 17). Home and PgUp move the
// window without changing its 40 x 10 size.
TEST_P(WindowKeyboardDrag, ResizeCommandMovesWithArrowsAndGrowsWithShiftArrows) {
  TWindow* w = h.OpenWindow(TRect(10, 5, 50, 15), "Keys", 1);
  h.driver->Command(cmResize);
  for (uint16_t k : GetParam().keys) h.driver->Key(k);
  h.Run();
  EXPECT_EQ(w->GetBounds(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, WindowKeyboardDrag,
    ::testing::Values(
        KeyDragCase{"accept",
                    {kbRight, kbRight, kbDown, kbShiftRight, kbShiftDown, kbEnter},
                    TRect(12, 6, 53, 17)},
        KeyDragCase{"Esc restores", {kbRight, kbDown, kbShiftLeft, kbEsc}, TRect(10, 5, 50, 15)},
        KeyDragCase{
            "Home and PgUp go to the edges", {kbHome, kbPgUp, kbEnter}, TRect(0, 0, 40, 10)}));

TEST_F(WindowTest, ZoomTogglesBetweenTheDesktopAndTheFormerBounds) {
  TWindow* w = h.OpenWindow(TRect(10, 5, 50, 15), "Zoom", 1);
  const TRect desk = TProgram::DeskTop->GetExtent();
  std::vector<TRect> seen;
  // Records the bounds after each of the four toggles, so that one comparison at the end checks
  // the whole sequence.
  auto note = [&] { seen.push_back(w->GetBounds()); };
  h.driver->Command(cmZoom).Then(note).Command(cmZoom).Then(note);
  h.driver->DoubleClick(30, 5 + kDeskTop).Then(note);  // on the title
  // Zoomed, the window's top line is on the first desktop row, so the click goes to kDeskTop and
  // not to the row used for the double click. The arrow of "[↑]" is 4 columns before the right
  // bound: 80 - 4 = 76.
  h.driver->Click(desk.b.x - 4, kDeskTop).Then(note);  // the zoom icon of the zoomed window
  h.Run();
  EXPECT_EQ(seen, (std::vector<TRect>{desk, TRect(10, 5, 50, 15), desk, TRect(10, 5, 50, 15)}));
}

TEST_F(WindowTest, CloseIconDestroysTheWindowAndSelectsTheNextOne) {
  TWindow* w1 = h.OpenWindow(TRect(0, 0, 40, 10), "One", 1);
  h.OpenWindow(TRect(10, 5, 50, 15), "Two", 2);
  EXPECT_TRUE(TView::CommandEnabled(cmClose));
  // The icon's square is 3 columns in from the window's left edge, 10 + 3 = 13.
  h.driver->Then([&] { EXPECT_EQ(h.driver->CharAt(13, 5 + kDeskTop), 0xFE); });  // "[■]"
  h.driver->Click(13, 5 + kDeskTop).Then([&] {
    EXPECT_EQ(TProgram::DeskTop->Current, w1);
    EXPECT_TRUE(w1->GetState(sfActive | sfSelected));
    // Find gives x as -1 when the text is nowhere on the screen.
    EXPECT_EQ(h.driver->Find("Two").x, -1);
  });
  h.driver->Key(kbAltF3);  // nothing turns it into cmClose here: use the command
  h.driver->Command(cmClose).Then([&] {
    EXPECT_EQ(TProgram::DeskTop->Current, nullptr);
    EXPECT_FALSE(TView::CommandEnabled(cmClose));  // window commands go with the last window
    EXPECT_FALSE(TView::CommandEnabled(cmNext));
  });
  h.Run();
  EXPECT_EQ(TProgram::DeskTop->Children().size(), 1u);  // the background
}

// From front to back the windows start as 2, 1, 0. Each cmNext brings the rearmost forward, giving
// 0, 2, 1, then 1, 0, 2, then 2, 1, 0 again. cmPrev sends window 2 to the back, which leaves
// window 1 in front.
TEST_F(WindowTest, NextBringsEachWindowForwardInTurnAndPrevSendsTheFrontOneBack) {
  TWindow* w[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = h.OpenWindow(TRect(i, i, 40 + i, 10 + i), "W", static_cast<int16_t>(i + 1));
    w[i]->Options |= ofTileable;
  }
  std::vector<TView*> fronts;
  auto note = [&] { fronts.push_back(TProgram::DeskTop->Current); };
  h.driver->Command(cmNext).Then(note).Command(cmNext).Then(note).Command(cmNext).Then(note);
  h.driver->Command(cmPrev).Then(note);
  h.Run();
  EXPECT_EQ(fronts, (std::vector<TView*>{w[0], w[1], w[2], w[1]}));
}

TEST_F(WindowTest, TileAndCascadeArrangeTheTileableWindows) {
  std::vector<TWindow*> w;
  for (int i = 0; i < 3; ++i) {
    w.push_back(h.OpenWindow(TRect(i, i, 40 + i, 10 + i), "W", static_cast<int16_t>(i + 1)));
    w.back()->Options |= ofTileable;
  }
  TWindow* loose = h.OpenWindow(TRect(30, 3, 60, 13), "Not tileable", 4);
  // Put in front on purpose: tiling goes from front to back, and this window must neither take a
  // place in the grid nor be moved.
  loose->MakeFirst();
  ASSERT_EQ(TProgram::DeskTop->GetExtent(), TRect(0, 0, 80, 23));

  h.app->Tile();
  // Front to back, the tileable windows take the rows of a one-column grid.
  EXPECT_EQ(w[2]->GetBounds(), TRect(0, 0, 80, 7));
  // 23 rows do not divide evenly by three, so the windows get 7, 8 and 8 rows, with none left
  // uncovered.
  EXPECT_EQ(w[1]->GetBounds(), TRect(0, 7, 80, 15));
  EXPECT_EQ(w[0]->GetBounds(), TRect(0, 15, 80, 23));
  EXPECT_EQ(loose->GetBounds(), TRect(30, 3, 60, 13));

  h.app->Cascade();
  EXPECT_EQ(w[0]->GetBounds(), TRect(0, 0, 80, 23));  // the back one fills the area
  // Each window further forward starts one column and one row later, while all of them keep the
  // bottom right corner of the desktop.
  EXPECT_EQ(w[1]->GetBounds(), TRect(1, 1, 80, 23));
  EXPECT_EQ(w[2]->GetBounds(), TRect(2, 2, 80, 23));
  EXPECT_EQ(loose->GetBounds(), TRect(30, 3, 60, 13));
}

// Two checks work together here: no pair of windows overlaps, and their areas add up to the
// desktop's. For windows inside the desktop, that leaves no gap. The counts include 5 and 7, which
// cannot fill a regular grid of several rows and columns.
TEST(DesktopTile, GridsForMoreWindowsCoverTheAreaWithoutOverlap) {
  for (int n : {1, 2, 4, 5, 6, 7, 9}) {
    TvHarness h(120, 62);  // a 120 x 60 desktop
    std::vector<TWindow*> w;
    for (int i = 0; i < n; ++i) {
      w.push_back(h.OpenWindow(TRect(0, 0, 20, 8), "W", static_cast<int16_t>(i + 1)));
      w.back()->Options |= ofTileable;
    }
    h.app->Tile();
    long area = 0;
    for (int i = 0; i < n; ++i) {
      const TRect a = w[i]->GetBounds();
      area += static_cast<long>(a.Width()) * a.Height();
      for (int j = i + 1; j < n; ++j) {
        // Intersect changes the rectangle it is called on, so it works on a copy and leaves a
        // intact for the next pair.
        TRect both = a;
        both.Intersect(w[j]->GetBounds());
        EXPECT_TRUE(both.Empty()) << n << " windows: " << i << " and " << j << " overlap";
      }
    }
    EXPECT_EQ(area, 120L * 60) << n << " windows";
  }
}

TEST_F(WindowTest, OverlappedWindowDrawsOnlyWhereItShowsAndTheFrontOneCastsAShadow) {
  TWindow* back = h.OpenWindow(TRect(0, 0, 40, 10), "Back", 1);
  h.OpenWindow(TRect(10, 5, 50, 15), "Front", 2);
  h.driver->Then([&] {
    // The snapshot is taken with both windows drawn. The flush after DrawView must come before the
    // comparison, so that anything painted wrongly would be on the screen by then.
    const auto before = h.Screen();
    back->DrawView();  // must not paint over the front window
    TProgram::FlushScreen();
    EXPECT_EQ(h.Screen(), before);
    // The back window's right border shows above the front window, not inside it.
    EXPECT_EQ(h.driver->CharAt(39, 4 + kDeskTop), 0xB3);
    // Column 39 is also inside the front window, which covers columns 10 to 49 and desktop rows 5
    // to 14. On row 7 its blank interior must hide the border that shows on row 4.
    EXPECT_EQ(h.driver->CharAt(39, 7 + kDeskTop), ' ');
    EXPECT_EQ(h.driver->AttrAt(39, 7 + kDeskTop), 0x1F);  // the active blue interior
    // Shadow: two columns to the right, one row below, darkening what is there.
    EXPECT_EQ(h.driver->CharAt(50, 8 + kDeskTop), 0xB0);
    EXPECT_EQ(h.driver->AttrAt(50, 8 + kDeskTop), 0x08);
    // The front window's last cell is (49, 14), so the far corner of its shadow is two columns and
    // one row further, at (51, 15). The next three checks probe cells just outside the shadow,
    // which must keep the background's colour 0x71.
    EXPECT_EQ(h.driver->AttrAt(51, 15 + kDeskTop), 0x08);
    EXPECT_EQ(h.driver->AttrAt(11, 15 + kDeskTop), 0x71);  // the shadow starts 2 columns in
    EXPECT_EQ(h.driver->AttrAt(52, 8 + kDeskTop), 0x71);
    EXPECT_EQ(h.driver->AttrAt(50, 5 + kDeskTop), 0x71);  // not on the top row
  });
  h.Run();
}

TEST_F(WindowTest, TitleIsCutToFitAndTheNumberShowsTopRight) {
  h.OpenWindow(TRect(0, 0, 30, 8), "A title much too long for this narrow window", 7);
  h.driver->Then([&] {
    const std::string top = h.driver->Text(0, kDeskTop, 30);
    EXPECT_NE(top.find(" A title "), std::string::npos) << h.driver->RowUtf8(kDeskTop);
    EXPECT_EQ(top.find("narrow"), std::string::npos);
    // With a zoom icon in the frame the number sits 7 columns before the right bound; without one
    // it moves to 3 columns before it, as the NumberWithoutZoom case below shows.
    EXPECT_EQ(top[30 - 7], '7');
  });
  h.Run();
}

struct TitleCase {
  const char* name;
  int width;
  uint8_t flags;
  int16_t number;
  const char* title;
  // Written as UTF-8 so the frame can be read in the source, and converted to CP437 before the
  // comparison, because the driver's text has one byte per column.
  const char* top;  // the frame's top row, as UTF-8
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class FrameTitle : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

// With no icons, a 30-wide frame has 30 - 2 corners - 2 blanks = 26 columns for the title, so the
// 27-character one loses its last letter. With both icons and a number, 15 characters remain:
// "Balance Checkbo".
TEST_P(FrameTitle, IsCutOnlyWhereItWouldMeetTheIconsOrTheNumber) {
  const TitleCase& c = GetParam();
  auto* w = new TWindow(TRect(0, 0, c.width, 8), c.title, c.number);
  // Set before the window is inserted, so the icons are already right when it is first drawn.
  w->Flags = c.flags;
  TProgram::DeskTop->Insert(w);
  h.driver->Then([&] {
    EXPECT_EQ(h.driver->Text(0, kDeskTop, c.width), sys::Utf8ToCp437(c.top))
        << h.driver->RowUtf8(kDeskTop);
  });
  h.Run();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FrameTitle,
    ::testing::Values(TitleCase{"CloseIconOnly", 30, wfMove | wfClose, wnNoNumber,
                                "ATM Service Charge", "╔═[■] ATM Service Charge ════╗"},
                      TitleCase{"NoIcons", 30, wfMove, wnNoNumber, "A title of twenty-six chars",
                                "╔ A title of twenty-six char ╗"},
                      TitleCase{"IconsAndNumber", 30, wfMove | wfClose | wfZoom, 7,
                                "Balance Checkbook Report", "╔═[■]═ Balance Checkbo 7═[↑]═╗"},
                      TitleCase{"NumberWithoutZoom", 30, wfMove | wfClose, 3,
                                "Balance Checkbook Report", "╔═[■] Balance Checkbook  ══3═╗"}),
    [](const ::testing::TestParamInfo<TitleCase>& testCase) {
      return std::string(testCase.param.name);
    });

}  // namespace
