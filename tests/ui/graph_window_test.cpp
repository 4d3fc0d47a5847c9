// The graph window as a user meets it: Window > Graph on a checkbook and on the card register,
// drawn cell by cell as the pure picture says, redrawn after a change made in another window,
// following the screen's size, and printed.
#include "app/graph_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/account_window.h"
#include "app/extra_windows.h"
#include "app/graph_view.h"
#include "cards/card_dialog.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/printer.h"
#include "tests/support/app_harness.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/tv_harness.h"
#include "tv/core/palette.h"
#include "tv/menus/status_line.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "ui/commands.h"
#include "ui/graph_text.h"
#include "ui/report_print.h"

namespace tw_test {
namespace {

std::string Fixture(std::string_view name) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/fixtures/reports/" + std::string(name),
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class GraphWindowTest : public AppTest {
 protected:
  void SetUp() override {
    OpenPrinter();  // this test's data directory
    WriteChecks("HOME.CKB", WithRunningBalances({
                                MakeCheck(0, 6, {1992, 1, 5}, "Salary", 500),
                                MakeCheck(0, 6, {1992, 3, 15}, "Refund", 100),
                                MakeCheck(101, 1, {1992, 1, 20}, "Rent", -120),
                                MakeCheck(102, 1, {1992, 3, 2}, "Car", -200),
                                MakeCheck(0, 1, {1992, 4, 1}, "Tax", -400),
                            }));
    WriteCards({MakeCard("Gold", "Visa", 1000), MakeCard("Store", "", 0)});
    WriteCardTrans({
        MakeCardTrans(0, ttPurchase, {1992, 1, 3}, "TV", -200, 800),
        MakeCardTrans(0, ttPayment, {1992, 2, 3}, "Pay", 50, 850),
        MakeCardTrans(1, ttPurchase, {1992, 1, 9}, "Shoes", 200, 200),
    });
  }
  void TearDown() override {
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().Bind("");
  }
  THeadlessDriver& OpenHomeGraph() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbAltW).Type("g");
  }
  THeadlessDriver& OpenCardGraph() { return Script().Key(kbEnter).Key(kbF3).Key(kbAltW).Type("g"); }

  TGraphWindow* GraphWindow() {
    for (TWindow* w : Windows()) {
      if (auto* g = dynamic_cast<TGraphWindow*>(w)) return g;
    }
    return nullptr;
  }
  // The rows of the view above the status line: a window larger than the desktop is cut there.
  static int VisibleRows(const TView& view) {
    return std::min(view.Size.y, TProgram::StatusLine->Origin.y - view.MakeGlobal({0, 0}).y);
  }
  // The view's rows as the screen shows them (CP437).
  std::vector<std::string> Shown(const TView& view) {
    const TPoint at = view.MakeGlobal({0, 0});
    std::vector<std::string> rows;
    for (int y = 0; y < VisibleRows(view); ++y) rows.push_back(Text(at.x, at.y + y, view.Size.x));
    return rows;
  }
  // What the picture of the register's files now says for the view's size.
  std::vector<std::string> Expected(TGraphView& view, std::string_view note = {}) {
    std::vector<TGraphData> graphs = view.ReadGraphs();
    std::vector<std::string> rows =
        GraphPictureLines(graphs.at(view.CardShown()), view.Size.x, view.Size.y, note);
    rows.resize(static_cast<std::size_t>(VisibleRows(view)));
    return rows;
  }
  static std::string Utf8(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += sys::Cp437ToUtf8(r) + "\n";
    return s;
  }
  void ExpectPictureShown(std::string_view note = {}) {
    TGraphWindow* w = GraphWindow();
    ASSERT_NE(w, nullptr) << Dump();
    const std::vector<std::string> want = Expected(*w->Interior, note);
    EXPECT_EQ(Utf8(Shown(*w->Interior)), Utf8(want)) << Dump();
  }
  std::string Printed() { return FileExists("LPT1.TXT") ? ReadBytes("LPT1.TXT") : ""; }
};

TEST_F(GraphWindowTest, GraphIsGreyUntilARegisterIsActive) {
  Script()
      .Key(kbEnter)
      .Then([&] { EXPECT_FALSE(TView::CommandEnabled(cmGraph)); })
      .Key(kbAltW)
      .Type("g")
      .Then([&] { EXPECT_EQ(GraphWindow(), nullptr); })
      .Key(kbEsc)
      .Key(kbEsc);
  Run();
}

TEST_F(GraphWindowTest, CheckbookGraphOpensFromTheWindowMenu) {
  OpenHomeGraph().Then([&] {
    TGraphWindow* w = GraphWindow();
    ASSERT_NE(w, nullptr) << Dump();
    // The first extra window's number and bounds (not account window 2's, which it took
    // before graphs had numbers of their own), in front, titled after the register.
    EXPECT_EQ(w->Number, kFirstExtraWindow);
    EXPECT_EQ(w->GetBounds(), ExtraWindowBounds(kFirstExtraWindow));
    EXPECT_EQ(TProgram::DeskTop->Current, w);
    EXPECT_TRUE(Shows("Graph  " + DataPath("HOME.CKB"))) << Dump();
    ExpectPictureShown();
    EXPECT_TRUE(Shows("        Jan Feb Mar Apr")) << Dump();
    // Bars, labels and the axis each in their colours of the window's scheme.
    const TPoint bar = Find("\xDB\xDB\xDB");
    ASSERT_GE(bar.x, 0);
    const TPoint label = Find("Jan");
    EXPECT_EQ(AttrAt(bar.x, bar.y), w->GetColor(wsFrameIcon));
    EXPECT_EQ(AttrAt(label.x, label.y), w->GetColor(wsScrollerNormal));
    EXPECT_EQ(AttrAt(bar.x - 1, bar.y), w->GetColor(wsFramePassive));  // the axis
    // Checkbook > Print prints the graph now; the register's own commands wait.
    EXPECT_TRUE(TView::CommandEnabled(cmPrintCheckbook));
    EXPECT_FALSE(TView::CommandEnabled(cmAddCheck));
    EXPECT_FALSE(TView::CommandEnabled(cmGraph));
  });
  // Back on the register its commands return, Print among them.
  Script().Key(kbAlt1).Then([&] {
    EXPECT_TRUE(TView::CommandEnabled(cmAddCheck));
    EXPECT_TRUE(TView::CommandEnabled(cmPrintCheckbook));
    EXPECT_TRUE(TView::CommandEnabled(cmGraph));
  });
  Run();
}

TEST_F(GraphWindowTest, GraphsLeaveTheNineNumbersAndTheirBoundsToRegisters) {
  OpenHomeGraph()
      .Then([&] {
        ASSERT_NE(GraphWindow(), nullptr);
        // Shown in the frame, where an account window shows its digit.
        EXPECT_NE(Row(GraphWindow()->Origin.y + 1).find("10\xCD["), std::string::npos) << Dump();
      })
      .Key(kbF2)
      .Type("HOME.CKB")
      .Key(kbEnter)
      .Then([&] {
        auto* w = dynamic_cast<TAccountWindow*>(TProgram::DeskTop->Current);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Number, 2);
        EXPECT_EQ(w->GetBounds(), AccountWindowBounds(2));
      });
  // Seven more: the ninth register still finds number 9, and a second graph its own number.
  for (int i = 0; i < 7; ++i) Script().Key(kbF2).Type("HOME.CKB").Key(kbEnter);
  Script()
      .Then([&] {
        auto* w = dynamic_cast<TAccountWindow*>(TProgram::DeskTop->Current);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Number, 9);
        EXPECT_EQ(w->GetBounds(), AccountWindowBounds(9));
      })
      .Key(kbAltW)
      .Type("g")
      .Then([&] {
        auto* g = dynamic_cast<TGraphWindow*>(TProgram::DeskTop->Current);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Number, kFirstExtraWindow + 1);
        EXPECT_EQ(g->GetBounds(), ExtraWindowBounds(kFirstExtraWindow + 1));
        for (int n = 1; n <= 9; ++n) EXPECT_TRUE(WindowInUse[n]) << n;
      })
      .Key(kbAltW)
      .Then([&] {
        // The Window menu runs from Tile straight to Graph, with no line between them.
        const TPoint tile = Find("Tile");
        ASSERT_GE(tile.y, 0) << Dump();
        EXPECT_NE(Row(tile.y + 1).find("Graph"), std::string::npos) << Dump();
      })
      .Keys({kbEsc, kbEsc});
  Run();
}

TEST(ExtraWindowBounds, NeverThoseOfAnAccountWindow) {
  for (int16_t n = kFirstExtraWindow; n < kFirstExtraWindow + kExtraWindowCount; ++n) {
    const TRect r = ExtraWindowBounds(n);
    for (int a = 1; a <= 9; ++a) EXPECT_NE(r, AccountWindowBounds(a)) << n << " and " << a;
    // Inside the 80 x 23 desktop.
    EXPECT_GE(r.a.x, 0);
    EXPECT_GE(r.a.y, 0);
    EXPECT_LE(r.b.x, 80);
    EXPECT_LE(r.b.y, 23);
  }
}

TEST_F(GraphWindowTest, RedrawsAfterAChangeMadeInTheRegisterWindow) {
  std::vector<std::string> before;
  OpenHomeGraph()
      .Command(cmTile)
      .Then([&] {
        ExpectPictureShown();
        before = Shown(*GraphWindow()->Interior);
      })
      .Key(kbAlt1)  // the register, beside the graph
      .Key(kbAltB)
      .Type("D")
      .Key(kbAltY)  // delete the January salary
      .Then([&] {
        ASSERT_EQ(ReadChecks("HOME.CKB").size(), 4u);
        EXPECT_NE(Shown(*GraphWindow()->Interior), before);
        ExpectPictureShown();
      });
  Run();
}

TEST_F(GraphWindowTest, CardRegisterShowsEachCardAndFollowsTheCardList) {
  OpenCardGraph()
      .Then([&] {
        EXPECT_TRUE(Shows("Card 0: Gold, Visa (1 of 2, PgDn/PgUp)")) << Dump();
        EXPECT_TRUE(Shows("\xDB Owed  \xB1 Available")) << Dump();
        ExpectPictureShown("(1 of 2, PgDn/PgUp)");
        EXPECT_TRUE(TView::CommandEnabled(cmPrintCardTrans));
      })
      .Key(kbPgDn)
      .Key(kbPgDn)  // stays on the last card
      .Then([&] {
        EXPECT_EQ(GraphWindow()->Interior->CardShown(), 1u);
        EXPECT_TRUE(Shows("Card 1: Store (2 of 2, PgDn/PgUp)")) << Dump();
        EXPECT_FALSE(Shows("Available")) << Dump();  // no limit, no available credit
        ExpectPictureShown("(2 of 2, PgDn/PgUp)");
        // The card list changes elsewhere: the card views, the graph among them, redraw.
        WriteCards({MakeCard("Gold", "Visa", 1000), MakeCard("Shop", "", 0)});
        Message(TProgram::DeskTop, evBroadcast, cmCardListChanged, nullptr);
        TProgram::FlushScreen();
        EXPECT_TRUE(Shows("Card 1: Shop (2 of 2")) << Dump();
        ExpectPictureShown("(2 of 2, PgDn/PgUp)");
      })
      .Key(kbPgUp)
      .Then([&] { EXPECT_TRUE(Shows("Card 0: Gold, Visa (1 of 2")) << Dump(); });
  Run();
}

TEST_F(GraphWindowTest, EmptyRegisterSaysSoInsideTheWindow) {
  WriteChecks("EMPTY.CKB", {});
  Script().Key(kbEnter).Key(kbF2).Type("EMPTY.CKB").Key(kbEnter).Key(kbAltW).Type("g").Then([&] {
    ASSERT_NE(GraphWindow(), nullptr);
    EXPECT_TRUE(Shows("The register has no records to graph.")) << Dump();
  });
  Run();
}

TEST_F(GraphWindowTest, FollowsTheScreenSizeWhenZoomed) {
  // Windows keep their bounds while the screen holds them; zoomed they fill the desktop.
  OpenHomeGraph()
      .ResizeTo(200, 60)
      .Key(kbF5)
      .Then([&] {
        TGraphView* v = GraphWindow()->Interior;
        EXPECT_EQ(v->Size, (TPoint{198, 56}));
        ExpectPictureShown();
        EXPECT_EQ(Text(1, 56, 24), "        Jan Feb Mar Apr ");
        EXPECT_EQ(Text(1, 57, 13), "        1992 ");
      })
      .Key(kbF5)
      .ResizeTo(20, 6)
      .Then([&] { EXPECT_EQ(Row(5).substr(0, 8), " F1 Help"); })  // kept inside, at its least
      .Key(kbF5)
      .Then([&] {
        TGraphView* v = GraphWindow()->Interior;
        // The window's smallest size is taller than this desktop: its foot is cut off.
        EXPECT_EQ(v->Size, (TPoint{18, 4}));
        ExpectPictureShown();
        EXPECT_EQ(Text(1, 2, 18), "Too small for a gr");
        EXPECT_EQ(Row(5).substr(0, 8), " F1 Help");  // the status line is left alone
      })
      .ResizeTo(80, 25)
      .Key(kbF5)
      .Then([&] {
        EXPECT_EQ(GraphWindow()->Interior->Size, (TPoint{78, 21}));
        ExpectPictureShown();
      });
  Run();
}

TEST_F(GraphWindowTest, PrintsThePictureLikeTheReports) {
  OpenHomeGraph()
      .Command(cmPrintCheckbook)
      .Then([&] { EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump(); })
      .Type("y");
  Run();
  // The heading names the register by its path: the fixture's is HOME.CKB, centred.
  std::string printed = Printed();
  const std::string path = DataPath("HOME.CKB");
  const std::string pathLine = std::string(40 - path.size() / 2, ' ') + path + "\r\n";
  const std::size_t at = printed.find(pathLine);
  ASSERT_NE(at, std::string::npos) << printed;
  printed.replace(at, pathLine.size(), std::string(36, ' ') + "HOME.CKB\r\n");
  EXPECT_EQ(printed, Fixture("graph_home.txt"));
}

class MonoDriver : public THeadlessDriver {
 public:
  bool HasColors() override { return false; }
};

TEST(GraphMonochrome, BarsStandApartFromTextByGlyphAndAttribute) {
  const ScratchDir dir("tallywick-graph-");
  const std::string path = dir.File("HOME.CKB");
  std::vector<TCheckRec> recs = WithRunningBalances({
      MakeCheck(0, 6, {1992, 1, 5}, "Salary", 500),
      MakeCheck(101, 1, {1992, 2, 20}, "Rent", -120),
  });
  std::vector<uint8_t> bytes(recs.size() * TCheckRec::kSize);
  for (std::size_t i = 0; i < recs.size(); ++i) recs[i].Encode(bytes.data() + i * TCheckRec::kSize);
  dir.WriteBytes("HOME.CKB", bytes);

  THeadlessDriver::FailureHook = [](const std::string& m) { ADD_FAILURE() << m; };
  auto owned = std::make_unique<MonoDriver>();
  MonoDriver* driver = owned.get();
  TvTestApp app(std::move(owned));
  WindowInUse.fill(false);
  ReleaseAllExtraWindowNumbers();
  auto* window = new TGraphWindow(false, path, TakeExtraWindowNumber());
  // Over the whole desktop, so that the desktop's own shade is nowhere on screen.
  window->ChangeBounds(TProgram::DeskTop->GetExtent());
  TProgram::DeskTop->Insert(window);
  TProgram::FlushScreen();
  const TPoint bar = driver->Find("\xDB\xDB\xDB");
  const TPoint in = driver->Find("\xB2\xB2\xB2");
  const TPoint out = driver->Find("\xB0\xB0\xB0");
  const TPoint label = driver->Find("Jan Feb");
  ASSERT_GE(bar.x, 0) << driver->Dump();
  ASSERT_GE(in.x, 0) << driver->Dump();
  ASSERT_GE(out.x, 0) << driver->Dump();
  ASSERT_GE(label.x, 0) << driver->Dump();
  // The monochrome scheme: bars bright, text and axis plain; in and out by their shades.
  EXPECT_EQ(driver->AttrAt(bar.x, bar.y), 0x0F);
  EXPECT_EQ(driver->AttrAt(in.x, in.y), 0x0F);
  EXPECT_EQ(driver->AttrAt(out.x, out.y), 0x0F);
  EXPECT_EQ(driver->AttrAt(label.x, label.y), 0x07);
  EXPECT_EQ(driver->AttrAt(bar.x - 1, bar.y), 0x07);  // the axis
  THeadlessDriver::FailureHook = nullptr;
}

}  // namespace
}  // namespace tw_test
