// Where the books live when nothing on the command line says: beside the program, or the
// user's data folder ($XDG_DATA_HOME/tallywick/CHKFILES).
#include "common/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

// Sets an environment variable (or removes it) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDataDir, FollowsXdgDataHomeElseTheHome) {
  const ScopedEnv home("HOME", "/home/ann");
  {
    const ScopedEnv xdg("XDG_DATA_HOME", "/data/ann/");
    EXPECT_EQ(UserDataDir(), "/data/ann/tallywick/CHKFILES");
  }
  for (const char* ignored : {"relative/data", ""}) {
    const ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(UserDataDir(), "/home/ann/.local/share/tallywick/CHKFILES") << ignored;
  }
  const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(UserDataDir(), "/home/ann/.local/share/tallywick/CHKFILES");
}

// Folders the test's user can write; the one only another user may write is run as that
// user by tests/e2e/install_test.sh.
TEST(ChooseDataDir, BesideAProgramOfOnesOwnElseTheUsersDataFolder) {
  ScratchDir dir;
  const ScopedEnv xdg("XDG_DATA_HOME", dir.File("xdg").c_str());
  const std::string user = dir.File("xdg") + "/tallywick/CHKFILES";
  std::filesystem::create_directories(dir.File("books"));
  std::filesystem::create_directories(dir.File("local/bin"));
  std::filesystem::create_directories(dir.File("old/bin/CHKFILES"));
  struct Case {
    std::string program, dataDir;
  };
  const Case cases[] = {
      {dir.File("books/tallywick"), dir.File("books/CHKFILES")},      // first start: made there
      {dir.File("local/bin/tallywick"), user},                        // a bin folder holds programs
      {dir.File("old/bin/tallywick"), dir.File("old/bin/CHKFILES")},  // books found there stay
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseDataDir(c.program), c.dataDir) << c.program;
}

}  // namespace
