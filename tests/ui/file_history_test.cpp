// The history of the checkbook file dialogs: names accepted this run come back through the
// arrow beside the name line.
#include <gtest/gtest.h>

#include "common/globals.h"
#include "tests/support/app_harness.h"
#include "tv/windows/window.h"

namespace tw_test {
namespace {

// ▐↓▌ beside the name line.
constexpr std::string_view kArrow = "\xDE\x19\xDD";
// The file dialog (49 x 19) is centred in the 80 x 23 desktop below the menu bar, so its
// name line's text starts at (19, 6) and the ↓ is at (47, 6).
constexpr TPoint kLineText{19, 6};
constexpr TPoint kArrowAt{47, 6};

class FileHistoryTest : public AppTest {
 protected:
  void SetUp() override {
    WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500)}));
  }
  // The name line's text, `width` characters of it.
  std::string NameLine(int width) const { return Text(kLineText.x, kLineText.y, width); }
};

TEST_F(FileHistoryTest, DownOffersTheNameOpenedBeforeAndEnterOpensItAgain) {
  Script()
      .Key(kbEnter)
      .Key(kbF2)
      .Then([&] {
        EXPECT_EQ(Find(kArrow), (TPoint{kArrowAt.x - 1, kArrowAt.y})) << Dump();
      })
      .Type("home")
      .Key(kbEnter)
      .Key(kbF2)
      .Then([&] {
        ASSERT_EQ(Windows().size(), 1u);
        EXPECT_TRUE(Shows("Open Checkbook")) << Dump();
        EXPECT_EQ(NameLine(5), "*.CKB") << Dump();
      })
      .Key(kbDown)
      .Then([&] {
        // The list covers the name line, the newest name on its first row.
        EXPECT_EQ(Find("home"), kLineText) << Dump();
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_EQ(NameLine(6), "home  ") << Dump();
        EXPECT_EQ(Windows().size(), 1u);
      })
      .Key(kbEnter)
      .Then([&] {
        const auto windows = Windows();
        ASSERT_EQ(windows.size(), 2u) << Dump();
        EXPECT_EQ(windows[0]->Number, 2);
        EXPECT_EQ(windows[0]->Title, "Checkbook  " + DataPath("HOME.CKB"));
      });
  Run();
}

TEST_F(FileHistoryTest, NewAndOpenShareTheirHistoryAndEscLeavesTheLine) {
  Script()
      .Key(kbEnter)
      .Key(kbCtrlF2)
      .Type("NEWBOOK")
      .Key(kbEnter)
      .Key(kbF2)
      .Type("HO")
      .Click(kArrowAt.x, kArrowAt.y)
      .Then([&] {
        // The list covers the line.
        EXPECT_EQ(NameLine(8), "NEWBOOK ") << Dump();
      })
      .Key(kbEsc)
      .Then([&] {
        EXPECT_EQ(NameLine(8), "HO      ") << Dump();
        EXPECT_TRUE(Shows("Open Checkbook"));
      })
      .Key(kbEsc);
  Run();
  EXPECT_TRUE(FileExists("NEWBOOK.CKB"));
  EXPECT_FALSE(FileExists("HO.CKB"));
  EXPECT_FALSE(WindowInUse[2]);
}

}  // namespace
}  // namespace tw_test
