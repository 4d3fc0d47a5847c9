// The application shell on the headless driver: start-up boxes, the data directory, the
// command set, account windows and their numbers, and window arrangement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/account_window.h"
#include "app/extra_windows.h"
#include "app/ledger_app.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "tests/support/app_harness.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/window.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// The result is compared as plain text with DataDirPath() and StartDir, so a test passes only when
// both sides spell the path the same way.
std::string Cwd() {
  return std::filesystem::current_path().string();
}

// Keys that open the register `name` through "Open Checkbook".
void OpenRegister(THeadlessDriver& s, std::string_view name) {
  s.Key(kbF2).Type(name).Key(kbEnter);
}

// Windows are looked up by Number because their place in the list follows the stacking order,
// front window first. The result is null when none has the number, so a caller must check it
// before use.
TWindow* WindowNumbered(const std::vector<TWindow*>& windows, int n) {
  for (auto* w : windows)
    if (w->Number == n) return w;
  return nullptr;
}

// Each test starts with HOME.CKB already on disk, holding a deposit of 500 and check 101 for -300,
// whose running balances come out as 500 and 200. Writing it before the run also puts the data
// directory in place, so these tests meet no missing-directory warning after the About box.
class ShellTest : public AppTest {
 protected:
  void SetUp() override {
    WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500),
                                                 MakeCheck(101, 1, {1992, 6, 2}, "Rent", -300)}));
  }
};

TEST_F(ShellTest, AboutBoxComesFirstAndDataDirectoryBecomesCurrent) {
  const std::string before = Cwd();
  // The script is only queued here. The keys and the Then steps play in order once Run() is
  // called, so a value captured by reference must live until Run() returns, and a check inside a
  // step sees the screen as the keys before it left it.
  Script()
      .Then([&] {
        EXPECT_TRUE(Shows("Information")) << Dump();
        TPoint product = Find("tallywick Personal Bookkeeping");
        TPoint version = Find("Version 2.0");
        // Find gives a y of -1 for text that is not on the screen. A failed ASSERT returns from
        // this lambda alone, not from the test, which is enough to keep the comparisons below from
        // using a position that was not found.
        ASSERT_GE(product.y, 0) << Dump();
        // The centre check that follows uses the lengths of the two texts, 30 and 11. In whole
        // numbers their halves are 15 and 5, so the version must start 10 columns to the right of
        // the product name. Changing either text means changing its length there too.
        ASSERT_EQ(version.y, product.y + 1) << Dump();
        // Both lines are centred in the same 40-column box.
        EXPECT_EQ(product.x + 30 / 2, version.x + 11 / 2);
        EXPECT_TRUE(Shows("OK")) << Dump();
        // Nothing else has happened yet: the data directory is not current.
        EXPECT_NE(Cwd(), DataDirPath());
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_FALSE(Shows("tallywick Personal Bookkeeping")) << Dump();
        EXPECT_EQ(Cwd(), DataDirPath());
        EXPECT_EQ(StartDir, before);
      });
  Run();
  // This tells a normal run from one that ended during start-up, as happens when the data
  // directory cannot be created.
  EXPECT_TRUE(EventLoopRan());
  // The directory current at start is current again after the end.
  EXPECT_EQ(Cwd(), before);
}

TEST_F(ShellTest, AboutAgainFromTheMenuAndHelpNoticeFromF1) {
  Script()
      .Key(kbEnter)
      .Key(kbF10)
      .Key(kbEnter)  // the ≡ menu is first: its first item is About
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(Shows("Version 2.0")) << Dump(); })
      .Key(kbEnter)
      .Key(kbF1)
      .Then([&] {
        TPoint p = Find("Online Help is currently unavailable in Version 2.0");
        ASSERT_GE(p.y, 0) << Dump();
        // 80 x 13 at desktop row 3: the title sits on screen row 4, the text inside.
        EXPECT_NE(Row(4).find("Information"), std::string::npos) << Dump();
        // A box of 13 rows that starts on screen row 4 has its bottom frame on row 16. The strict
        // bounds therefore accept rows 5 to 15, the ones between the two frame lines.
        EXPECT_GT(p.y, 4);
        EXPECT_LT(p.y, 16);
      })
      .Key(kbEnter);
  Run();
}

// This uses a bare AppHarness and not the ShellTest fixture, whose SetUp writes a register and so
// would leave no missing directory to announce.
TEST(DataDirectoryTest, MissingDirectoryIsAnnouncedThenCreated) {
  AppHarness h;
  h.Script()
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(h.Shows("Warning")) << h.Dump();
        // The text wraps in the 40-column box: the name of the directory stands on its own.
        EXPECT_TRUE(h.Shows("The program cannot find the")) << h.Dump();
        EXPECT_TRUE(h.Shows(h.DataDirPath())) << h.Dump();
        EXPECT_TRUE(h.Shows("This directory will be created.")) << h.Dump();
        // Checked while the warning is still open: the directory may appear only after the Enter
        // that follows, which the next step confirms.
        EXPECT_FALSE(h.FileExists(h.DataDirPath())) << "created before the warning was read";
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(std::filesystem::is_directory(h.DataDirPath()));
        EXPECT_EQ(Cwd(), h.DataDirPath());
      });
  h.Run();
  EXPECT_TRUE(h.EventLoopRan());
}

// The texts inside the frames of the front box, row by row, joined without their margins.
std::string BoxText(const AppHarness& h) {
  std::string joined;
  for (int y = 0; y < 25; ++y) {
    const std::string row = h.Row(y);
    // 0xBA is the double vertical line of code page 437, used for the sides of the box. The text
    // lies between the first and the last one on the row. Rows with none, or with a single one,
    // have no inside and are skipped.
    const std::size_t l = row.find('\xBA');
    const std::size_t r = row.rfind('\xBA');
    if (l == std::string::npos || r == l) continue;
    std::string inner = row.substr(l + 1, r - l - 1);
    // On a row of blanks the search finds nothing and returns npos, so this erase clears the whole
    // string. The next one then computes npos + 1, which wraps to 0, and erases nothing from the
    // empty string.
    inner.erase(0, inner.find_first_not_of(' '));
    inner.erase(inner.find_last_not_of(' ') + 1);
    // No separator goes between rows, so a path broken across several rows reads as one piece
    // again. Words that were parted at a wrap run together for the same reason, which is why the
    // texts searched for must each fit on one row.
    joined += inner;
  }
  return joined;
}

TEST(DataDirectoryTest, WarningShowsAnyPathWholeAsItsCharactersAndTheWindowTitleToo) {
  struct Case {
    const char* name;
    std::string parent;  // below the program directory
  };
  // The first name ends in a two-byte UTF-8 letter that takes a single cell once converted to code
  // page 437. The second is 60 + 1 + 60 = 121 characters, too long for a row of the box and for a
  // window title.
  const std::vector<Case> cases = {
      {"non-ASCII", "caf\xC3\xA9"},
      {"long", std::string(60, 'd') + "/" + std::string(60, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness h;
    // Only the parent is created. CHKFILES itself stays missing, so that the warning comes up and
    // the program has to make the last level.
    std::filesystem::create_directories(h.ProgramDir() + "/" + c.parent);
    DataDir = h.ProgramDir() + "/" + c.parent + "/CHKFILES";
    const std::string shown = sys::Utf8ToCp437(DataDir);
    h.Script()
        .Key(kbEnter)
        .Then([&] {
          const std::string text = BoxText(h);
          EXPECT_NE(text.find("The program cannot find the"), std::string::npos) << h.Dump();
          EXPECT_NE(text.find(shown), std::string::npos) << h.Dump();
          EXPECT_NE(text.find("This directory will be created."), std::string::npos) << h.Dump();
        })
        .Key(kbEnter)
        .Key(kbCtrlF2)
        .Type("HOME")
        .Key(kbEnter)
        .Then([&] {
          const std::string title = "Checkbook  " + shown + "/HOME.CKB";
          // The prefix takes 11 characters and "/HOME.CKB" 9, so a directory of up to 46
          // characters fits in the 66. The length is counted after conversion, one byte to a cell.
          // Which branch the shorter case takes depends on how long the harness's own program
          // directory is.
          if (title.size() <= 66) {
            EXPECT_TRUE(h.Shows(title)) << h.Dump();
          } else {
            // Too long for the frame: cut from the left, the file name whole.
            EXPECT_TRUE(h.Shows("Checkbook  ../")) << h.Dump();
            // The space after the name is part of the check: it shows that the title ends there
            // with nothing cut from its right side.
            EXPECT_TRUE(h.Shows("/HOME.CKB ")) << h.Dump();
          }
        });
    h.Run();
    EXPECT_TRUE(std::filesystem::is_regular_file(DataDir + "/HOME.CKB"));
  }
}

TEST(DataDirectoryTest, UncreatableDirectoryEndsWithTheFatalBox) {
  AppHarness h;
  // A file where the directory should be.
  h.WriteBytes(h.ProgramDir() + "/CHKFILES", "not a directory");
  h.Script()
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(h.Shows("This directory will be created.")) << h.Dump(); })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(h.Shows("Error")) << h.Dump();
        EXPECT_TRUE(h.Shows("A Fatal Error Has Occured")) << h.Dump();
        EXPECT_TRUE(h.Shows("ErrorCode: 5")) << h.Dump();
      })
      .Key(kbEnter)
      .Key(kbF2);  // never read: the program has ended
  const std::string before = Cwd();
  h.Run();
  EXPECT_FALSE(h.EventLoopRan());
  // The F2 queued last is still waiting, which shows that the program stopped after the fatal box
  // instead of going on to read keys.
  EXPECT_FALSE(h.ScriptUsedUp());
  EXPECT_EQ(Cwd(), before);
}

TEST_F(ShellTest, RegisterCommandsAreDisabledWithoutAWindow) {
  // Filled by the first step and compared by the second, after the disabled keys have been
  // pressed. Comparing the whole screen catches an opened dialog, a message or a moved highlight
  // alike.
  std::string screen;
  Script()
      .Key(kbEnter)
      .Then([&] {
        for (uint16_t cmd :
             {cmAddCardTrans, cmEditCardTrans, cmAddCheck, cmEditCheck, cmDeleteCheck, cmBalance,
              cmTogglePaid, cmDeleteCardTrans, cmPrintCheckbook, cmPrintCardTrans})
          EXPECT_FALSE(TView::CommandEnabled(cmd)) << cmd;
        for (uint16_t cmd : {cmOpenCheckbook, cmNewCheckbook, cmOpenCardTrans, cmNewCardTrans,
                             cmCards, cmTile, cmCascade, cmAbout, cmHelpNotice})
          EXPECT_TRUE(TView::CommandEnabled(cmd)) << cmd;
        screen = Dump();
      })
      .Keys({kbF7, kbAltSpace, kbShiftF7, kbCtrlF7, kbF8, kbShiftF8})
      .Then([&] { EXPECT_EQ(Dump(), screen) << "a disabled key did something"; })
      .Key(kbAltB)  // the Checkbook menu
      .Then([&] {
        TPoint open = Find("Open");
        TPoint add = Find("Add Record");
        TPoint toggle = Find("Toggle Paid");
        ASSERT_GE(open.y, 0) << Dump();
        ASSERT_GE(add.y, 0) << Dump();
        ASSERT_GE(toggle.y, 0) << Dump();
        // Colours are read at the second letter of each item. Add Record must differ from Open,
        // which is enabled, and match Toggle Paid, which is disabled too, so the test does not
        // depend on the actual colour values.
        EXPECT_NE(AttrAt(add.x + 1, add.y), AttrAt(open.x + 1, open.y)) << "not greyed";
        EXPECT_EQ(AttrAt(add.x + 1, add.y), AttrAt(toggle.x + 1, toggle.y));
        EXPECT_NE(Row(toggle.y).find("Alt-Space"), std::string::npos);
        EXPECT_NE(Find("Edit/View Record").y, -1);
        EXPECT_NE(Row(Find("Edit/View Record").y).find("Shft-F7"), std::string::npos);
      })
      .Keys({kbEsc, kbEsc});  // the menu box, then the menu bar
  Run();
}

TEST_F(ShellTest, MenuBarAndStatusLineTexts) {
  Script().Key(kbEnter).Then([&] {
    const std::string menu = Row(0);
    EXPECT_NE(menu.find('\xF0'), std::string::npos) << "the ≡ menu is character 240";
    for (const char* name : {"Checkbook", "Credit Card", "Window"})
      EXPECT_NE(menu.find(name), std::string::npos) << name;
    const std::string status = Row(24);
    // Each search starts where the previous text was found, so the keys must appear in this order
    // from left to right and not merely be present.
    size_t at = 0;
    for (const char* key :
         {"F1 Help", "F2 Open CB", "F3 Open CC", "F7 Add CB Rec", "F8 Add CC Rec", "F10 Menu"}) {
      const size_t found = status.find(key, at);
      ASSERT_NE(found, std::string::npos) << key << " in \"" << status << "\"";
      at = found;
    }
  });
  Run();
}

TEST_F(ShellTest, FileDialogListsTheRegistersOfTheDataDirectory) {
  // The extension in lower case must be listed like the one in upper case, while NOTES.TXT must be
  // left out.
  WriteChecks("SAVINGS.ckb", {});
  WriteBytes("NOTES.TXT", "x");
  Script()
      .Key(kbEnter)
      .Key(kbF2)
      .Then([&] {
        EXPECT_TRUE(Shows("Open Checkbook")) << Dump();
        EXPECT_TRUE(Shows("HOME.CKB")) << Dump();
        EXPECT_TRUE(Shows("SAVINGS.ckb")) << Dump();
        EXPECT_FALSE(Shows("NOTES.TXT")) << Dump();
      })
      .Key(kbEsc)
      .Then([&] {
        EXPECT_TRUE(Windows().empty());
        // WindowInUse is indexed by window number, starting from 1. Cancelling the dialog must not
        // leave the number taken.
        EXPECT_FALSE(WindowInUse[1]);
      });
  Run();
}

TEST_F(ShellTest, NewCheckbookAddsTheExtensionAndTitlesTheWindowWithTheFullPath) {
  Script()
      .Key(kbEnter)
      .Key(kbCtrlF2)
      .Then([&] { EXPECT_TRUE(Shows("New Checkbook")) << Dump(); })
      .Type("NEWBOOK")
      .Key(kbEnter)
      .Then([&] {
        auto windows = Windows();
        ASSERT_EQ(windows.size(), 1u) << Dump();
        EXPECT_EQ(windows[0]->Title, "Checkbook  " + DataPath("NEWBOOK.CKB"));
        EXPECT_EQ(windows[0]->Number, 1);
        EXPECT_TRUE(Shows("Checkbook  " + DataPath("NEWBOOK.CKB"))) << Dump();
        // An empty register offers only Add.
        EXPECT_TRUE(TView::CommandEnabled(cmAddCheck));
        EXPECT_FALSE(TView::CommandEnabled(cmEditCheck));
        EXPECT_FALSE(TView::CommandEnabled(cmTogglePaid));
        EXPECT_EQ(LastIOError, 0);
        EXPECT_FALSE(OpenFailed);
      });
  Run();
  EXPECT_TRUE(FileExists("NEWBOOK.CKB"));
  // A register with no records is a file of zero bytes: nothing is written ahead of the first
  // record.
  EXPECT_EQ(ReadBytes("NEWBOOK.CKB"), "");
}

TEST_F(ShellTest, NewCheckbookOverAnExistingRegisterAsksBeforeEmptyingIt) {
  struct Case {
    const char* name;
    // Focus starts on No. Tab goes to Cancel and then round to Yes, so Cancel takes one Tab and
    // Yes takes two.
    std::vector<uint16_t> answer;  // keys in the question box
    bool emptied;
  };
  // Yes, No (the default) and Cancel, as in every confirmation box.
  const std::vector<Case> cases = {
      {"Enter takes the default, No", {kbEnter}, false},
      {"Esc", {kbEsc}, false},
      {"Y empties it", {'y'}, true},
      {"Yes by Tab", {kbTab, kbTab, kbEnter}, true},
      {"Cancel by Tab", {kbTab, kbEnter}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case has its own harness and files, because a case that empties the register would
    // otherwise change what the next one starts with.
    AppHarness app;
    app.WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500),
                                                     MakeCheck(1, 1, {1992, 6, 2}, "Rent", -300)}));
    const std::string before = app.ReadBytes("HOME.CKB");
    app.Script().Key(kbEnter).Key(kbCtrlF2).Type("home").Key(kbEnter).Then([&] {
      EXPECT_TRUE(app.Shows("Confirm")) << app.Dump();
      // The question wraps after "Replace", so its two rows are looked for separately.
      EXPECT_TRUE(app.Shows("HOME.CKB holds 2 records. Replace")) << app.Dump();
      EXPECT_TRUE(app.Shows("it with an empty register?")) << app.Dump();
      EXPECT_TRUE(app.Shows("Cancel")) << app.Dump();
      EXPECT_EQ(app.ReadBytes("HOME.CKB"), before) << "emptied before the answer";
    });
    for (uint16_t k : c.answer) app.Script().Key(k);
    app.Script().Then([&] {
      EXPECT_FALSE(app.Shows("with an empty register")) << app.Dump();
      EXPECT_EQ(app.Windows().size(), c.emptied ? 1u : 0u) << app.Dump();
    });
    app.Run();
    if (c.emptied) {
      EXPECT_TRUE(app.ReadChecks("HOME.CKB").empty());
    } else {
      EXPECT_EQ(app.ReadBytes("HOME.CKB"), before);
    }
  }
}

TEST_F(ShellTest, NewCheckbookOverAFileShorterThanARecordCallsItEmpty) {
  // These 20 bytes make no whole record, yet the file is not of zero length, so the question still
  // comes. The Enter queued below takes the default, No, and the bytes must survive. A file of
  // zero bytes, as in the next test, is opened without asking.
  WriteBytes("SHORT.CKB", "twenty bytes of junk");
  Script().Key(kbEnter).Key(kbCtrlF2).Type("SHORT").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("SHORT.CKB is empty. Replace it")) << Dump();
    EXPECT_FALSE(Shows("0 records")) << Dump();
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(ReadBytes("SHORT.CKB"), "twenty bytes of junk");
}

TEST_F(ShellTest, NewCheckbookOverAnEmptyRegisterAsksNothing) {
  WriteChecks("EMPTY.CKB", {});
  Script().Key(kbEnter).Key(kbCtrlF2).Type("EMPTY").Key(kbEnter).Then([&] {
    EXPECT_FALSE(Shows("with an empty register")) << Dump();
    EXPECT_EQ(Windows().size(), 1u) << Dump();
  });
  Run();
}

TEST_F(ShellTest, TypedNamesFindTheOneFileThatMatchesIgnoringCase) {
  struct Case {
    const char* name;
    uint16_t key;        // F2 Open or Ctrl-F2 New
    const char* typed;   // in the file dialog
    const char* other;   // a second file of the directory, or ""
    const char* opened;  // the file the window shows, "" for none
  };
  // The extension is added before the search, so "Home" becomes Home.CKB and matches exactly even
  // though HOME.CKB is there too. For "home" beside HOME.CKB and Home.ckb there is no exact match
  // and two that differ only in case, so nothing is opened and error 2 is shown. The cases need a
  // file system that tells upper from lower case.
  const std::vector<Case> cases = {
      {"open in lower case", kbF2, "home", "", "HOME.CKB"},
      {"new in lower case recreates the one file", kbCtrlF2, "home", "", "HOME.CKB"},
      {"exact name first", kbF2, "Home", "Home.CKB", "Home.CKB"},
      {"two matches are no match", kbF2, "home", "Home.ckb", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.WriteChecks("HOME.CKB", {MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500, 500)});
    if (*c.other != '\0') app.WriteChecks(c.other, {});
    app.Script().Key(kbEnter).Key(c.key).Type(c.typed).Key(kbEnter);
    if (c.key == kbCtrlF2) app.Script().Key('y');  // the register holds a record: replace it
    app.Script().Then([&] {
      const auto windows = app.Windows();
      if (*c.opened == '\0') {
        EXPECT_TRUE(windows.empty());
        EXPECT_TRUE(app.Shows("ErrorCode: 2")) << app.Dump();
        return;
      }
      ASSERT_EQ(windows.size(), 1u) << app.Dump();
      EXPECT_EQ(windows[0]->Title, "Checkbook  " + app.DataPath(c.opened));
    });
    if (*c.opened == '\0') app.Script().Key(kbEnter);  // the error box
    app.Run();
    // The typed spelling must not become a second file beside the one that matched.
    EXPECT_FALSE(app.FileExists("home.CKB"));
    EXPECT_EQ(app.ReadChecks("HOME.CKB").size(), c.key == kbCtrlF2 ? 0u : 1u);
  }
}

TEST_F(ShellTest, CardFilesInLowerCaseAreTheCardRegister) {
  MakeDataDir();
  WriteBytes("credit.crd", "");
  WriteBytes("cardtran.crd", "");
  // These keys leave one card in credit.crd, and those on the next line one transaction in
  // cardtran.crd. The sizes checked at the end are each exactly one record, which proves that both
  // went into the existing lower-case files.
  Script().Key(kbEnter).Key(kbF3).Key(kbF9).Key(kbAltA).Type("Bank").Key(kbEnter).Key(kbEnter);
  Script().Key(kbF8).Key(kbEnter).Key(kbEnter).Then([&] {
    ASSERT_EQ(Windows().size(), 1u) << Dump();
    EXPECT_EQ(Windows()[0]->Title, "Credit Card  " + DataPath("cardtran.crd"));
  });
  Run();
  EXPECT_FALSE(FileExists("CREDIT.CRD"));
  EXPECT_FALSE(FileExists("CARDTRAN.CRD"));
  EXPECT_EQ(ReadBytes("credit.crd").size(), TCardRec::kSize);
  EXPECT_EQ(ReadBytes("cardtran.crd").size(), TCardTransRec::kSize);
}

TEST_F(ShellTest, MissingRegisterIsReportedAndItsNumberStaysFree) {
  Script()
      .Key(kbEnter)
      .Key(kbF2)
      .Type("NOSUCH.CKB")
      .Key(kbEnter)
      .Then([&] {
        TPoint head = Find("The Following Error Has Occured:");
        TPoint code = Find("ErrorCode: 2");
        ASSERT_GE(head.y, 0) << Dump();
        ASSERT_EQ(code.y, head.y + 1) << Dump();
        EXPECT_LT(code.x, head.x) << "the code line is left-aligned under the centred heading";
        EXPECT_TRUE(Windows().empty());
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(Windows().empty());
        // Number 1 has to be free again after the failed open, since the last step expects the
        // next register to be window 1.
        EXPECT_FALSE(WindowInUse[1]);
        EXPECT_FALSE(OpenFailed);
        EXPECT_FALSE(FileExists("NOSUCH.CKB"));
      })
      .Key(kbF2)
      .Type("HOME.CKB")
      .Key(kbEnter)
      .Then([&] {
        ASSERT_EQ(Windows().size(), 1u);
        EXPECT_EQ(Windows()[0]->Number, 1);
      });
  Run();
}

TEST_F(ShellTest, NineWindowsNestAndTheTenthIsRefusedSilently) {
  Script().Key(kbEnter);
  for (int i = 0; i < 9; ++i) OpenRegister(Script(), "HOME.CKB");
  std::string screen;
  Script()
      .Then([&] {
        auto windows = Windows();
        ASSERT_EQ(windows.size(), 9u);
        for (int n = 1; n <= 9; ++n) {
          TWindow* w = WindowNumbered(windows, n);
          ASSERT_NE(w, nullptr) << n;
          EXPECT_EQ(w->GetBounds(), AccountWindowBounds(n)) << n;
        }
        EXPECT_EQ(AccountWindowBounds(1), TRect(0, 0, 80, 23));
        // From window 1 to window 9 each edge moves in by 8: left and top from 0 to 8, right from
        // 80 to 72, bottom from 23 to 15. The desktop has 23 rows because the menu bar and the
        // status line take two of the 25.
        EXPECT_EQ(AccountWindowBounds(9), TRect(8, 8, 72, 15));
        EXPECT_EQ(windows.front()->Number, 9) << "the newest window is in front";
        screen = Dump();
      })
      .Keys({kbF2, kbCtrlF2})
      .Then([&] {
        EXPECT_EQ(Windows().size(), 9u);
        EXPECT_EQ(Dump(), screen) << "no dialog for a tenth window";
      });
  Run();
}

TEST_F(ShellTest, AClosedWindowsNumberIsTakenAgain) {
  Script().Key(kbEnter);
  for (int i = 0; i < 3; ++i) OpenRegister(Script(), "HOME.CKB");
  Script()
      .Key(kbAlt2)
      .Key(kbAltF3)
      .Then([&] {
        EXPECT_EQ(Windows().size(), 2u);
        EXPECT_FALSE(WindowInUse[2]);
      })
      .Key(kbF2)
      .Type("HOME.CKB")
      .Key(kbEnter)
      .Then([&] {
        TWindow* front = Windows().front();
        // With 1 and 3 still open, the new window fills the gap and does not become number 4. Its
        // bounds follow from the number, so it also returns to the place of the closed one.
        EXPECT_EQ(front->Number, 2);
        EXPECT_EQ(front->GetBounds(), AccountWindowBounds(2));
      });
  Run();
}

TEST_F(ShellTest, TileAndCascadeArrangeEveryAccountWindow) {
  Script().Key(kbEnter);
  for (int i = 0; i < 2; ++i) OpenRegister(Script(), "HOME.CKB");
  Script()
      .Key(kbAltW)
      .Type("T")
      .Then([&] {
        auto windows = Windows();
        ASSERT_EQ(windows.size(), 2u);
        TRect a = windows[0]->GetBounds(), b = windows[1]->GetBounds();
        // Checking the overlap and the joint rectangle avoids assuming which window gets which
        // part, or whether they stand side by side or one above the other.
        TRect overlap = a;
        overlap.Intersect(b);
        EXPECT_TRUE(overlap.Empty()) << "tiled windows overlap";
        TRect all = a;
        all.Union(b);
        EXPECT_EQ(all, TProgram::DeskTop->GetExtent()) << "tiles leave the desktop uncovered";
      })
      .Key(kbAltW)
      .Type("C")
      .Then([&] {
        auto windows = Windows();
        ASSERT_EQ(windows.size(), 2u);
        TRect front = windows[0]->GetBounds(), back = windows[1]->GetBounds();
        EXPECT_EQ(back.a, (TPoint{0, 0}));
        EXPECT_EQ(front.a, (TPoint{1, 1}));
        // The cascade shifts only the top left corner, by one cell for each window, while the
        // bottom right corners coincide.
        EXPECT_EQ(front.b, back.b);
      });
  Run();
}

TEST_F(ShellTest, WindowsStayOnAShrunkScreenAndGetTheirBoundsBackWhenItGrows) {
  Script().Key(kbEnter);
  for (int i = 0; i < 3; ++i) OpenRegister(Script(), "HOME.CKB");
  Script()
      .ResizeTo(60, 20)
      .Then([&] {
        const TRect desk = TProgram::DeskTop->GetExtent();
        ASSERT_EQ(desk, TRect(0, 0, 60, 18));
        for (TWindow* w : Windows()) {
          TRect inside = w->GetBounds();
          // Cutting a rectangle to the desktop leaves it unchanged only when it lies wholly
          // inside, so comparing the two tests all four edges at once.
          inside.Intersect(desk);
          EXPECT_EQ(inside, w->GetBounds()) << "window " << w->Number << " is off the screen";
        }
        // The focused window's frame is whole: both top corners and the bottom-right one.
        const TRect front = Windows().front()->GetBounds();
        // Bounds count from the top of the desktop, but Text counts screen rows, one more because
        // of the menu bar. The top frame is therefore on row a.y + 1. The b corner lies just
        // outside the window, so the last column is b.x - 1 and the bottom frame is on row b.y - 1
        // + 1, which is b.y.
        EXPECT_EQ(Text(front.a.x, front.a.y + 1, 1), "\xC9") << Dump();
        EXPECT_EQ(Text(front.b.x - 1, front.a.y + 1, 1), "\xBB") << Dump();
        EXPECT_EQ(Text(front.b.x - 1, front.b.y, 1), "\xD9") << Dump();
        EXPECT_TRUE(Shows("| 101|CHECK")) << Dump();
      })
      .ResizeTo(120, 40)
      .Then([&] {
        // Grown again: every window back at the bounds its number gives (centred when it
        // was inserted on the 80 x 23 desktop).
        for (TWindow* w : Windows()) EXPECT_EQ(w->GetBounds(), AccountWindowBounds(w->Number));
      })
      .ResizeTo(80, 25);
  Run();
}

TEST_F(ShellTest, WindowsOpenedOnASmallScreenAreInsideItAndGetTheirBoundsWhenItGrows) {
  Script().Key(kbEnter).ResizeTo(60, 20);
  for (int i = 0; i < 2; ++i) OpenRegister(Script(), "HOME.CKB");
  Script()
      .Key(kbAltW)
      .Type("g")
      .Then([&] {
        // Two registers and the window opened by the last two keys, whose number is in the range
        // of the extra windows.
        ASSERT_EQ(Windows().size(), 3u);
        const TRect desk = TProgram::DeskTop->GetExtent();
        for (TWindow* w : Windows()) {
          TRect inside = w->GetBounds();
          inside.Intersect(desk);
          EXPECT_EQ(inside, w->GetBounds()) << "window " << w->Number << " is off the screen";
        }
      })
      .ResizeTo(80, 25)
      .Then([&] {
        for (TWindow* w : Windows()) {
          // Numbers below kFirstExtraWindow belong to account windows and the rest to extra
          // windows. Each kind has its own function from number to bounds, so the expected place
          // must be chosen by number.
          const TRect own = w->Number < kFirstExtraWindow ? AccountWindowBounds(w->Number)
                                                          : ExtraWindowBounds(w->Number);
          EXPECT_EQ(w->GetBounds(), own) << "window " << w->Number;
        }
      });
  Run();
}

TEST_F(ShellTest, QuittingWithWindowsOpenReleasesTheirNumbers) {
  Script().Key(kbEnter);
  for (int i = 0; i < 3; ++i) OpenRegister(Script(), "HOME.CKB");
  Script().Key(kbAltX);
  Run();
  // The numbers are read after the run has ended, so this covers windows closed by quitting and
  // not by the user one at a time.
  for (int n = 1; n <= 9; ++n) EXPECT_FALSE(WindowInUse[n]) << n;
}

}  // namespace
}  // namespace tw_test
