// Window titles of registers: a long path is cut from the left at a folder, so the file name
// and the folders nearest it stay in sight.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/account_window.h"
#include "tests/support/app_harness.h"
#include "tv/windows/window.h"

namespace tw_test {
namespace {

// Checks how a register's path is shortened to fit its window title, first by calling FitPathTitle
// with set widths, then by opening a deep register and reading the drawn frame. Leading folders
// give way to "../" first, then the "Checkbook" prefix goes, and the file name is kept whole even
// when too wide.
TEST(WindowTitleTest, LongPathsAreCutFromTheLeftAtAFolder) {
  struct Case {
    const char* name;
    const char* path;
    int width;
    const char* title;
  };
  // The prefix takes 11 cells and the first path 28, so 39 is the exact fit. With a-long-folder
  // kept, the cut title takes 46 cells: too many for 40, but fitting in 47. At 20 even
  // "../HOUSE.CKB" after the prefix needs 23, so the bare name is left.
  const std::vector<Case> cases = {
      {"fits whole", "/home/ann/CHKFILES/HOUSE.CKB", 66, "Checkbook  /home/ann/CHKFILES/HOUSE.CKB"},
      {"exactly fits", "/home/ann/CHKFILES/HOUSE.CKB", 39,
       "Checkbook  /home/ann/CHKFILES/HOUSE.CKB"},
      {"nearest folders kept", "/home/ann/a-long-folder/CHKFILES/HOUSE.CKB", 40,
       "Checkbook  ../CHKFILES/HOUSE.CKB"},
      {"as many folders as fit", "/home/ann/a-long-folder/CHKFILES/HOUSE.CKB", 47,
       "Checkbook  ../a-long-folder/CHKFILES/HOUSE.CKB"},
      {"only the file name", "/home/ann/CHKFILES/HOUSE.CKB", 20, "HOUSE.CKB"},
      {"a name wider than the room stays whole for the frame to cut",
       "/home/ann/CHKFILES/A-VERY-LONG-NAME.CKB", 10, "A-VERY-LONG-NAME.CKB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPathTitle("Checkbook  ", c.path, c.width), c.title) << c.name;
}

TEST(WindowTitleTest, TheFrameShowsTheFileNameOfADeepRegister) {
  AppHarness app;
  // These folders and the file name alone come to 73 characters, so the path exceeds the title's
  // room wherever the data directory lies.
  const std::string folder =
      app.DataPath("a-folder-with-a-rather-long-name/and-another-one-below-it/books");
  std::filesystem::create_directories(folder);
  app.WriteChecks(folder + "/HOUSE.CKB", {MakeCheck(0, 6, {1992, 6, 1}, "Deposit", 500, 500)});
  app.Script().Key(kbEnter).Key(kbF2).Type(folder + "/HOUSE.CKB").Key(kbEnter).Then([&] {
    ASSERT_EQ(app.Windows().size(), 1u) << app.Dump();
    // Title still holds the uncut path; the shortening shows only in the drawn row checked below.
    EXPECT_GT(app.Windows()[0]->Title.size(), 66u) << "the path is not long enough to test";
    // The title row of window 1 is screen row 1.
    const std::string row = app.Row(1);
    EXPECT_NE(row.find(" Checkbook  ../"), std::string::npos) << app.Dump();
    EXPECT_NE(row.find("/books/HOUSE.CKB "), std::string::npos) << app.Dump();
  });
  app.Run();
}

}  // namespace
}  // namespace tw_test
