// The data folder at start-up beyond the one beside the program: a folder named by --data
// or TALLYWICK_DATA that cannot be used, and the user's data folder made with its parents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/globals.h"
#include "tests/support/app_harness.h"

namespace tw_test {
namespace {

// The flag lives as long as the program; each test here sets it for its own run only.
class GivenFolder {
 public:
  explicit GivenFolder(const std::string& dir) {
    DataDir = dir;
    DataDirGiven = true;
  }
  ~GivenFolder() { DataDirGiven = false; }
  GivenFolder(const GivenFolder&) = delete;
  GivenFolder& operator=(const GivenFolder&) = delete;
};

TEST(GivenDataFolder, ThatCannotBeUsedIsNamedWithItsProblemAndNeverMade) {
  struct Case {
    const char* name;
    const char* problem;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"missing", "It does not exist.", [](const std::string&) {}},
      {"file", "It is a file, not a folder.",
       [](const std::string& p) { std::ofstream(p) << "not a folder"; }},
      {"fifo", "It is a FIFO, not a folder.",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness h;
    const std::string dir = h.ProgramDir() + "/books";
    c.make(dir);
    const bool existed = h.FileExists(dir);
    GivenFolder given(dir);
    h.Script()
        .Key(kbEnter)
        .Then([&] {
          EXPECT_TRUE(h.Shows("Error")) << h.Dump();
          EXPECT_TRUE(h.Shows("Cannot use the data folder:")) << h.Dump();
          EXPECT_TRUE(h.Shows(dir)) << h.Dump();
          EXPECT_TRUE(h.Shows(c.problem)) << h.Dump();
          EXPECT_FALSE(h.Shows("will be created")) << h.Dump();
        })
        .Key(kbEnter)
        .Key(kbF2);  // never read: the program has ended
    h.Run();
    EXPECT_FALSE(h.EventLoopRan());
    EXPECT_FALSE(h.ScriptUsedUp());
    EXPECT_EQ(h.FileExists(dir), existed);
    EXPECT_FALSE(std::filesystem::is_directory(dir));
  }
}

TEST(UserDataFolder, IsAnnouncedThenMadeWithTheFoldersAboveIt) {
  AppHarness h;
  DataDir = h.ProgramDir() + "/home/.local/share/tallywick/CHKFILES";
  h.Script()
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(h.Shows("This directory will be created.")) << h.Dump(); })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(std::filesystem::is_directory(DataDir));
        EXPECT_EQ(std::filesystem::current_path().string(), DataDir);
      });
  h.Run();
  EXPECT_TRUE(h.EventLoopRan());
  // The folders made above it are the user's alone.
  struct stat st {};
  ASSERT_EQ(stat((h.ProgramDir() + "/home/.local/share/tallywick").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
}

}  // namespace
}  // namespace tw_test
