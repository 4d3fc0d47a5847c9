// Menu bar, menu boxes and status line: commands, shortcuts, hot letters, greying.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/tv_harness.h"
#include "tv/menus/menus.h"
#include "tv/menus/status_line.h"

namespace {

// Runs a small application on a headless 80 by 25 screen and checks which commands its menus and
// status line issue. A test queues keys, clicks and Then callbacks on the driver, and Run() plays
// them and returns, in order, the commands that the application's base class left unhandled. The
// set of enabled commands is shared by all views, so the fixture enables everything before each
// test and a test disables what it needs.
enum : uint16_t {
  cmOpen = 200,
  cmPrint = 201,
  cmTogglePaid = 202,
  cmAdd = 203,
  cmNextPage = 204,
  cmHelp1 = 205,
  cmAbout = 210,
};

class MenuApp : public TApplication {
 public:
  explicit MenuApp(std::unique_ptr<THeadlessDriver> d) : TApplication(std::move(d)) {
    // Called from this constructor and not left to the base one, because only here do the virtual
    // InitMenuBar and InitStatusLine resolve to the overrides below.
    InitProgram();
  }
  void InitMenuBar() override {
    TRect r = GetExtent();
    r.b.y = r.a.y + 1;
    // The last argument of each item is the one that follows it, so the nesting reads in display
    // order. "Print" and "Toggle Paid" both have the hot letter P, which the hot letter cases
    // depend on, and the first title has no letter between tildes at all.
    MenuBar = new TMenuBar(
        r,
        NewMenu(NewSubMenu(
            "\xF0", hcNoContext, NewMenu(NewItem("~A~bout...", "", kbNoKey, cmAbout, hcNoContext)),
            NewSubMenu(
                "~F~ile", hcNoContext,
                NewMenu(NewItem(
                    "~O~pen", "F2", kbF2, cmOpen, hcNoContext,
                    NewItem("~P~rint", "", kbNoKey, cmPrint, hcNoContext,
                            NewLine(NewItem("~A~dd Record", "F7", kbF7, cmAdd, hcNoContext,
                                            NewItem("Toggle ~P~aid", "Alt-Space", kbAltSpace,
                                                    cmTogglePaid, hcNoContext,
                                                    NewLine(NewItem("E~x~it", "Alt-X", kbAltX,
                                                                    cmQuit, hcNoContext)))))))),
                NewSubMenu("~W~indow", hcNoContext,
                           NewMenu(NewItem(
                               "~Z~oom", "F5", kbF5, cmZoom, hcNoContext,
                               NewItem("~N~ext", "Alt-N", kbAltN, cmNextPage, hcNoContext))))))));
  }
  void InitStatusLine() override {
    TRect r = GetExtent();
    r.a.y = r.b.y - 1;
    // The range 0 to 0xFFFF makes this one line serve every help context. F7 issues cmAdd from
    // here and from the File menu, so disabling the command must silence both.
    StatusLine = new TStatusLine(
        r, NewStatusDef(0, 0xFFFF,
                        NewStatusKey("~F1~ Help", kbF1, cmHelp1,
                                     NewStatusKey("~F7~ Add", kbF7, cmAdd,
                                                  NewStatusKey("~F10~ Menu", kbF10, cmMenu)))));
  }
  void HandleEvent(TEvent& event) override {
    // The base class goes first, so a command it consumes is not recorded. What is left is logged
    // and cleared.
    TApplication::HandleEvent(event);
    if (event.What == evCommand) {
      commands.push_back(event.Message.Command);
      ClearEvent(event);
    }
  }
  std::vector<uint16_t> commands;
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    // The hook is static and turns a failure inside the driver into a failure of the running test.
    THeadlessDriver::FailureHook = [](const std::string& m) { ADD_FAILURE() << m; };
    TCommandSet all;
    all.EnableAll();
    TView::SetCommands(all);
    auto d = std::make_unique<THeadlessDriver>(80, 25);
    // The pointer is taken before the move. The application owns the driver from then on, so it is
    // valid only as long as `app` is.
    driver = d.get();
    app = std::make_unique<MenuApp>(std::move(d));
  }
  ~MenuTest() override {
    // The application goes while the hook is still set, so a driver failure during its destruction
    // is reported too.
    app.reset();
    THeadlessDriver::FailureHook = nullptr;
  }
  // To be called after all input is queued. The result is a copy of the recorded commands.
  std::vector<uint16_t> Run() {
    app->Run();
    return app->commands;
  }
  THeadlessDriver* driver;
  std::unique_ptr<MenuApp> app;
};

using Cmds = std::vector<uint16_t>;

struct KeyCase {
  const char* name;
  std::vector<uint16_t> disabled;
  // Holds key codes and plain characters alike, such as kbAltF followed by 'p'.
  std::vector<uint16_t> keys;
  Cmds expected;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class MenuKeys : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, IssueTheCommandsOfEnabledItemsOnly) {
  // The commands are disabled before Run() handles the first key, so the menus see the final set
  // from the start.
  for (uint16_t c : GetParam().disabled) TView::DisableCommand(c);
  for (uint16_t k : GetParam().keys) driver->Key(k);
  EXPECT_EQ(Run(), GetParam().expected) << GetParam().name;
}

// Two cases traced. "up wraps past the separators": Alt-F opens File on Open, Up wraps to Exit,
// the next Up skips the line and lands on Toggle Paid. "arrows move between menus": F10 selects
// the first title, Right goes to File, Down opens it on Open, Down again reaches Print. Cases that
// issue nothing end with one Esc for the box and one for the bar where both are open.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(
        KeyCase{"menu shortcut", {}, {kbF2}, {cmOpen}},
        KeyCase{"disabled shortcut", {cmOpen}, {kbF2}, {}},
        KeyCase{"status key", {}, {kbF1}, {cmHelp1}},
        KeyCase{"disabled status key", {cmAdd}, {kbF7}, {}},
        KeyCase{"Alt-Space is a shortcut, not the system menu", {}, {kbAltSpace}, {cmTogglePaid}},
        KeyCase{"Alt-Space disabled", {cmTogglePaid}, {kbAltSpace}, {}},
        KeyCase{"hot letter takes the first item", {}, {kbAltF, 'p'}, {cmPrint}},
        KeyCase{"hot letter skips a disabled item", {cmPrint}, {kbAltF, 'P'}, {cmTogglePaid}},
        KeyCase{"all with that letter disabled",
                {cmPrint, cmTogglePaid},
                {kbAltF, 'p', kbEsc, kbEsc},
                {}},
        KeyCase{"F10 and arrows reach the system menu", {}, {kbF10, kbDown, kbEnter}, {cmAbout}},
        KeyCase{
            "arrows move between menus", {}, {kbF10, kbRight, kbDown, kbDown, kbEnter}, {cmPrint}},
        KeyCase{"Right in a box opens the next one", {}, {kbAltF, kbRight, kbEnter}, {cmZoom}},
        KeyCase{"up wraps past the separators", {}, {kbAltF, kbUp, kbUp, kbEnter}, {cmTogglePaid}},
        KeyCase{
            "Enter on a disabled item does nothing", {cmOpen}, {kbAltF, kbEnter, kbEsc, kbEsc}, {}},
        KeyCase{
            "Esc backs out one level at a time", {}, {kbAltF, kbEsc, kbDown, kbEnter}, {cmOpen}},
        KeyCase{"shortcut while a menu is open", {}, {kbAltW, kbF2}, {cmOpen}},
        KeyCase{"F10 closes an open menu", {}, {kbAltF, kbF10, kbF2}, {cmOpen}},
        // An Alt key that names no title is the shortcut it is everywhere else.
        KeyCase{"Alt shortcut on the selected bar", {}, {kbF10, kbAltN}, {cmNextPage}},
        KeyCase{"Alt shortcut in an open box", {}, {kbAltF, kbAltN}, {cmNextPage}},
        KeyCase{"Alt shortcut after backing out", {}, {kbAltF, kbEsc, kbAltN}, {cmNextPage}},
        KeyCase{"disabled Alt shortcut in the bar", {cmNextPage}, {kbF10, kbAltN, kbEsc}, {}}));

TEST_F(MenuTest, MouseOpensAMenuAndChoosesAnItem) {
  // " ≡ " at columns 1..3, " File " at 4..9; the box's items start on row 2.
  driver->Click(6, 0).Then([&] { EXPECT_NE(driver->Find("Open").x, -1) << driver->Dump(); });
  // Open is on row 2, so row 3 is Print. Choosing it closes the menu, and the next click on the
  // title opens it afresh.
  driver->Click(8, 3);              // "Print"
  driver->Click(6, 0).Click(6, 0);  // a second click on its title closes it
  driver->Then([&] { EXPECT_EQ(driver->Find("Open").x, -1) << driver->Dump(); });
  driver->MouseDown(6, 0).MouseMove(8, 2).MouseUp(8, 2);  // press, drag, release on "Open"
  EXPECT_EQ(Run(), (Cmds{cmPrint, cmOpen}));
}

TEST_F(MenuTest, DisabledItemsAreGreyedAndNotChosenByMouse) {
  TView::DisableCommand(cmPrint);
  TView::DisableCommand(cmAdd);
  driver->Click(6, 0).Then([&] {
    const TPoint print = driver->Find("Print");
    const TPoint open = driver->Find("Open");
    ASSERT_NE(print.x, -1);
    // Attributes hold the background in the high digit: 0x78 is dark grey on light grey, the
    // greyed look, against 0x70 for an enabled item.
    EXPECT_EQ(driver->AttrAt(print.x, print.y), 0x78);
    const TPoint exit = driver->Find("Exit");
    EXPECT_EQ(driver->AttrAt(exit.x, exit.y), 0x70);
    // In "E~x~it" the hot letter is the second character, hence the column after the one found. In
    // Open it is the first, so there the plain colour is read one column further on.
    EXPECT_EQ(driver->AttrAt(exit.x + 1, exit.y), 0x74);  // the hot letter
    EXPECT_EQ(driver->AttrAt(open.x + 1, open.y), 0x20);  // the current item
    EXPECT_EQ(driver->AttrAt(open.x, open.y), 0x24);
  });
  // The click on the greyed Print issues nothing and leaves the box open, so one Esc closes the
  // box and the second leaves the bar.
  driver->Click(8, 3).Key(kbEsc).Key(kbEsc);
  driver->Then([&] {
    const TPoint add = driver->Find("F7 Add");
    ASSERT_EQ(add.y, 24);
    // Three columns on from the F of "F7 Add" is the A, past the key's name, which has a colour of
    // its own.
    EXPECT_EQ(driver->AttrAt(add.x + 3, add.y), 0x78);
    EXPECT_EQ(driver->AttrAt(driver->Find("F1 Help").x + 3, 24), 0x70);
  });
  driver->Then([] { TView::EnableCommand(cmAdd); });
  driver->Key(kbNoKey).Then([&] {  // one idle pass later the status line follows
    EXPECT_EQ(driver->AttrAt(driver->Find("F7 Add").x + 3, 24), 0x70);
  });
  EXPECT_EQ(Run(), Cmds{});
}

TEST_F(MenuTest, StatusLineClickIssuesItsCommandWhenEnabled) {
  // " F1 Help " fills columns 0 to 8, so " F7 Add " starts at 9 and its F is in column 10.
  const int help = 1, add = 10;  // " F1 Help " then " F7 Add "
  // Disabling from a callback places it between the two clicks; the second one then finds its
  // command off and issues nothing.
  driver->Click(help, 24).Then([] { TView::DisableCommand(cmAdd); }).Click(add, 24);
  EXPECT_EQ(Run(), Cmds{cmHelp1});
}

TEST_F(MenuTest, SystemMenuHasNoHotLetter) {
  driver->Key(kbAltSpace).Then([&] { EXPECT_EQ(driver->Find("About").x, -1); });
  // The key above is only queued so far, so this takes effect before it is handled. Alt-Space is
  // the shortcut of Toggle Paid, and with that disabled neither a command nor the system menu may
  // result.
  TView::DisableCommand(cmTogglePaid);
  EXPECT_EQ(Run(), Cmds{});
}

}  // namespace
