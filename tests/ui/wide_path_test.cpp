// Paths with wide characters (CJK folder names): shown as themselves, two cells each, in the
// file dialog and in window titles, and cut from the left by cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/account_window.h"
#include "tests/support/app_harness.h"
#include "tv/core/wide_cells.h"
#include "tv/windows/window.h"

namespace tw_test {
namespace {

TEST(WidePathTitleTest, WidthsAreCountedInCells) {
  struct Case {
    const char* name;
    const char* path;
    int width;
    const char* title;
  };
  // "家計簿" takes six cells (nine bytes), "帳簿" four (six bytes).
  const std::vector<Case> cases = {
      {"fits whole", "/home/家計簿/帳簿/A.CKB", 34, "Checkbook  /home/家計簿/帳簿/A.CKB"},
      {"cut at a folder", "/home/家計簿/帳簿/A.CKB", 33, "Checkbook  ../家計簿/帳簿/A.CKB"},
      {"31 cells though 37 bytes", "/home/家計簿/帳簿/A.CKB", 31,
       "Checkbook  ../家計簿/帳簿/A.CKB"},
      {"wide folder dropped whole", "/home/家計簿/帳簿/A.CKB", 30, "Checkbook  ../帳簿/A.CKB"},
      {"no folder left", "/home/家計簿/帳簿/A.CKB", 23, "Checkbook  ../A.CKB"},
      {"only the file name", "/home/家計簿/帳簿/A.CKB", 18, "A.CKB"},
      {"a wide file name", "/h/家計簿/帳簿.CKB", 23, "Checkbook  ../帳簿.CKB"},
  };
  for (const Case& c : cases) {
    const std::string title = FitPathTitle("Checkbook  ", c.path, c.width);
    EXPECT_EQ(title, c.title) << c.name;
    EXPECT_LE(Utf8Cells(title), c.width) << c.name;
  }
}

class WidePathTest : public AppTest {
 protected:
  // HOUSE.CKB in the folder `folder` of the data directory, opened through the file dialog's
  // list (a CJK name cannot be typed: typed text is CP437); `inDialog` runs inside the
  // folder. The script goes on with the register open.
  THeadlessDriver& OpenThroughTheList(const std::string& folder, std::function<void()> inDialog) {
    std::filesystem::create_directories(DataPath(folder));
    WriteChecks(folder + "/HOUSE.CKB", {MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500, 500)});
    return Script()
        .Key(kbEnter)
        .Key(kbF2)
        .Type(DataDirPath() + "/")
        .Key(kbEnter)  // into the data directory; the list has the focus
        .Then([this, folder] {
          // The list names the folder in its own characters, not "??" (the info pane shows "../").
          int shown = 0;
          for (int y = 0; y < 25; ++y) {
            shown += RowUtf8(y).find(folder.substr(0, 6)) != std::string::npos ? 1 : 0;
          }
          EXPECT_EQ(shown, 1) << Dump();
        })
        .Key(kbDown)  // past "../"
        .Key(kbEnter)
        .Then(std::move(inDialog))
        .Key(kbShiftTab)
        .Type("HOUSE.CKB")
        .Key(kbEnter);
  }

  // The title row `y` of a window, and the cell where `text` starts in it (-1 when absent).
  int CellOf(const std::string& text, int y = 1) {
    const std::string row = RowUtf8(y);
    const std::size_t at = row.find(text);
    return at == std::string::npos ? -1 : Utf8Cells(row.substr(0, at));
  }
};
TEST_F(WidePathTest, AFolderNameShowsInTheDialogAndInTheTitle) {
  OpenThroughTheList("家計簿", [&] {
    // The info pane's path line ends in the folder, its characters whole.
    bool shown = false;
    for (int y = 0; y < 25; ++y) shown |= RowUtf8(y).find("/家計簿/*.CKB") != std::string::npos;
    EXPECT_TRUE(shown) << Dump();
  }).Then([&] {
    ASSERT_EQ(Windows().size(), 1u) << Dump();
    const int at = CellOf("/家計簿/HOUSE.CKB ");
    ASSERT_GE(at, 0) << Dump();
    // Two cells each: the file name starts six cells after the folder's first one.
    EXPECT_EQ(Text(at + 7, 1, 10), "/HOUSE.CKB") << Dump();
  });
  Run();
}

TEST_F(WidePathTest, ALongTitleIsCutFromTheLeftByCells) {
  // 40 cells of folder name: the title has room for 66, and the whole path is longer.
  const std::string folder = "家計簿家計簿家計簿家計簿家計簿家計簿家計";
  OpenThroughTheList(folder, [] {}).Then([&] {
    ASSERT_EQ(Windows().size(), 1u) << Dump();
    const int at = CellOf(" Checkbook  ../" + folder + "/HOUSE.CKB ");
    ASSERT_GE(at, 0) << Dump();
    // Centred in 80 cells: 64 cells of title and its blanks.
    EXPECT_EQ(Text(at + 65, 1, 1), " ") << Dump();
    EXPECT_EQ(Text(at + 55, 1, 10), "/HOUSE.CKB") << Dump();
  });
  Run();
}

TEST_F(WidePathTest, TheGraphOfTheRegisterIsTitledByItsPathAsTheRegisterIs) {
  OpenThroughTheList("家計簿", [] {}).Key(kbAltW).Type("g").Then([&] {
    ASSERT_EQ(Windows().size(), 2u) << Dump();
    // The graph's frame stands on its own bounds' top row (screen row 3); its title names
    // the folder in wide cells.
    const int at = CellOf("Graph  " + DataPath("家計簿") + "/HOUSE.CKB ", 3);
    ASSERT_GE(at, 0) << Dump();
    EXPECT_EQ(RowUtf8(3).find('?'), std::string::npos) << Dump();
  });
  Run();
}

}  // namespace
}  // namespace tw_test
