// Edit > Undo and Redo on the screen: the submenu's place, items that name the step and are
// grey without one, the question before, the register shown as the files are after, and the
// refusal box over a change made outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "checkbook/check_entry_rules.h"
#include "store/history.h"
#include "sys/env.h"
#include "tests/support/app_harness.h"
#include "tests/support/failing_history_env.h"
#include "tests/support/history_steps.h"
#include "tests/support/other_user.h"
#include "tv/core/view.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Drives the whole program through scripted keys and compares both the screen and the bytes of
// HOME.CKB before and after each step. The fixture writes a two-check register and keeps its first
// bytes; each test then queues keys with callbacks between them, and nothing is played until Run.
// Locals captured by reference in callbacks must therefore outlive Run. Undo and Redo are judged
// by whole-file equality, and their menu state by the commands' enabled flags.
constexpr uint16_t kbCtrlY = 0x0019;

class UndoTest : public AppTest {
 protected:
  void SetUp() override {
    WriteChecks("HOME.CKB",
                WithRunningBalances({MakeCheck(1001, ctWriteCheck, {1992, 6, 1}, "RENT", -1500),
                                     MakeCheck(1002, ctWriteCheck, {1992, 6, 2}, "PHONE", -50)}));
    before_ = ReadBytes("HOME.CKB");
  }
  // A register opens at its newest record; these cases count from the first (Home).
  THeadlessDriver& OpenHome() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbHome);
  }
  // Checkbook > Delete Record on the first record, answered Yes.
  THeadlessDriver& DeleteFirst() { return OpenHome().Key(kbAltB).Type("D").Key(kbAltY); }
  std::string before_;
};

TEST_F(UndoTest, TheEditMenuSitsBetweenTheSystemMenuAndCheckbookAndIsGreyWithoutAStep) {
  OpenHome().Then([&] {
    const std::string bar = Row(0);
    const auto edit = bar.find("Edit");
    ASSERT_NE(edit, std::string::npos) << bar;
    // 0xF0 is the three-bar sign in code page 437, here the system menu's mark. Were it absent,
    // find would give npos, the largest value, and this check would fail.
    EXPECT_LT(bar.find('\xF0'), edit);
    EXPECT_LT(edit, bar.find("Checkbook"));
    EXPECT_FALSE(TView::CommandEnabled(cmUndo));
    EXPECT_FALSE(TView::CommandEnabled(cmRedo));
  });
  Script().Key(kbAltE).Then([&] {
    EXPECT_TRUE(Shows("Undo")) << Dump();
    EXPECT_TRUE(Shows("Alt-Bksp")) << Dump();
    EXPECT_TRUE(Shows("Redo")) << Dump();
    EXPECT_TRUE(Shows("Ctrl-Y")) << Dump();
  });
  Script().Key(kbEsc).Key(kbEsc);
  Run();
}

TEST_F(UndoTest, UndoAsksThenGivesBackTheRecordAndRedoTakesItAgain) {
  std::string after;
  DeleteFirst()
      .Then([&] {
        // The deleted state is kept for two later uses: the question alone must leave it in place,
        // and Redo must reproduce it.
        after = ReadBytes("HOME.CKB");
        EXPECT_FALSE(Shows("RENT")) << Dump();
        EXPECT_TRUE(TView::CommandEnabled(cmUndo));
        EXPECT_FALSE(TView::CommandEnabled(cmRedo));
      })
      .Key(kbAltE)
      .Then([&] { EXPECT_TRUE(Shows("Undo Delete check 1001 RENT")) << Dump(); })
      .Key(kbEsc)
      .Key(kbEsc)
      .Key(kbAltBack)
      .Then([&] {
        EXPECT_TRUE(Shows("Undo \"Delete check 1001 RENT -1,500.00")) << Dump();
        EXPECT_TRUE(Shows("from HOME.CKB\"")) << Dump();
        EXPECT_EQ(ReadBytes("HOME.CKB"), after) << "nothing written before the answer";
      })
      .Key(kbAltY)
      .Then([&] {
        // Comparing the whole file means record order and stored balances must come back too, not
        // just the RENT row.
        EXPECT_EQ(ReadBytes("HOME.CKB"), before_);
        EXPECT_TRUE(Shows("RENT")) << Dump();
        // The delete was the only step, so undoing it leaves nothing to undo and one step to redo.
        EXPECT_FALSE(TView::CommandEnabled(cmUndo));
        EXPECT_TRUE(TView::CommandEnabled(cmRedo));
      })
      .Key(kbAltE)
      .Then([&] { EXPECT_TRUE(Shows("Redo Delete check 1001 RENT")) << Dump(); })
      .Key(kbEsc)
      .Key(kbEsc)
      .Key(kbCtrlY)
      .Then([&] { EXPECT_TRUE(Shows("Redo \"Delete check 1001")) << Dump(); })
      .Key(kbAltY)
      .Then([&] {
        EXPECT_EQ(ReadBytes("HOME.CKB"), after);
        EXPECT_FALSE(Shows("RENT")) << Dump();
      })
      // No, and the files stay.
      .Key(kbAltBack)
      .Key(kbAltN)
      .Then([&] { EXPECT_EQ(ReadBytes("HOME.CKB"), after); });
  Run();
}

TEST_F(UndoTest, AChangeMadeOutsideIsNotUndoneOver) {
  std::string outside;
  OpenHome()
      .Key(kbAltSpace)
      .Then([&] {
        outside = ReadBytes("HOME.CKB");
        outside.back() = 'X';
        WriteBytes("HOME.CKB", outside);
      })
      // The change keeps the file's length: the first key meets the file read again.
      .Key(kbAltBack)
      .Then([&] { EXPECT_TRUE(Shows("HOME.CKB was changed outside")) << Dump(); })
      .Key(kbEnter)
      .Key(kbAltBack)
      .Then([&] {
        EXPECT_TRUE(Shows("Cannot undo \"Mark paid check 1001")) << Dump();
        EXPECT_TRUE(Shows("HOME.CKB was changed since")) << Dump();
        EXPECT_TRUE(Shows("Nothing was changed.")) << Dump();
      })
      .Key(kbEnter)
      .Then([&] { EXPECT_EQ(ReadBytes("HOME.CKB"), outside); });
  Run();
}

// A change the history cannot keep is made, and a box says that it cannot be undone.
TEST_F(UndoTest, AChangeWhoseStepCannotBeWrittenSaysItCannotBeUndone) {
  FailingHistoryEnv full;
  full.failing = false;  // the history opens; the step of the Delete fails
  sys::SetEnv(&full);
  OpenHome().Then([&] { full.failing = true; }).Key(kbAltB).Type("D").Key(kbAltY).Then([&] {
    EXPECT_NE(ReadBytes("HOME.CKB"), before_);
    EXPECT_TRUE(Shows("This change cannot be undone:")) << Dump();
    EXPECT_TRUE(Shows("the undo history could not be written (No space left on")) << Dump();
  });
  Script().Key(kbEnter).Then([&] {
    EXPECT_FALSE(Shows("This change cannot be undone")) << Dump();
    EXPECT_FALSE(TView::CommandEnabled(cmUndo));
  });
  Run();
  sys::SetEnv(nullptr);
}

// A history that is not the user's own turns Undo off, and the screen says so once at start.
TEST_F(UndoTest, AHistoryThatIsNotTheUsersOwnIsSaidAtStart) {
  WriteBytes(DataPath(".tallywick.history"), "TWHIST02");
  ::chmod(DataPath(".tallywick.history").c_str(), 0644);
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("The undo history .tallywick.history is not your own file")) << Dump();
    EXPECT_TRUE(Shows("Undo and Redo are off")) << Dump();
  });
  Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Then([&] {
    EXPECT_FALSE(Shows("Undo and Redo are off")) << Dump();
    EXPECT_FALSE(TView::CommandEnabled(cmUndo));
  });
  Run();
}

// Another user's file under the name the history is written again in keeps the history from
// turning over at its 100th step: a box says why, once, not again at the change after.
TEST_F(UndoTest, AHistoryKeptFromBeingWrittenAgainSaysWhyOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  MakeDataDir();
  ::chmod(ProgramDir().c_str(), 0755);
  ::chmod(DataDirPath().c_str(), 01777);
  MakeHistorySteps(DataDirPath(), "SPARE.CKB", store::kKeptSteps - 1);
  const std::string planted = DataPath(".tallywick.history-new");
  ASSERT_EQ(PlantFileAsOtherUser(planted, "mine"), 0);
  DeleteFirst().Then([&] {
    EXPECT_TRUE(Shows(".tallywick.history-new belongs to another user")) << Dump();
    EXPECT_TRUE(Shows("oldest steps stay.")) << Dump();
  });
  Script().Key(kbEnter).Key(kbAltB).Type("D").Key(kbAltY).Then([&] {
    EXPECT_FALSE(Shows("belongs to another user")) << Dump();
    EXPECT_TRUE(TView::CommandEnabled(cmUndo));
  });
  Run();
  EXPECT_EQ(ReadBytes(planted), "mine");
  struct stat st {};
  ASSERT_EQ(::stat(planted.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUid);
}

}  // namespace
}  // namespace tw_test
