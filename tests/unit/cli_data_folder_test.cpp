// The data folder of `tallywick import` and `export`: one named by --data or TALLYWICK_DATA
// that is missing or no folder is named with its problem before any register is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/globals.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"

namespace {

using cli_test::RunCli;

struct BadFolder {
  const char* name;
  const char* problem;
  void (*make)(const std::string& path);
};

const BadFolder kBadFolders[] = {
    {"missing", "does not exist", [](const std::string&) {}},
    {"file", "is a file, not a folder",
     [](const std::string& p) { cli_test::WriteText(p, "not a folder"); }},
    {"fifo", "is a FIFO, not a folder",
     [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
};

TEST(CliDataFolder, OneThatCannotBeUsedIsNamedWithItsProblem) {
  const std::string saved = DataDir;
  for (const BadFolder& c : kBadFolders) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string books = dir.File("books");
    c.make(books);
    cli_test::WriteText(dir.File("s.qif"), "!Type:Bank\nD1/15/2024\nT1\n^\n");
    const std::string expected = "tallywick: the data folder " + books + " " + c.problem + "\n";
    // By --data, by the environment, and for a register named by its path too.
    auto run = RunCli({"--data", books, "export", "HOUSE"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, expected);
    EXPECT_EQ(run.Out, "");
    run = RunCli({"--data", books, "import", dir.File("HOUSE.CKB"), dir.File("s.qif")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, expected);
    EXPECT_FALSE(dir.Exists("HOUSE.CKB"));
    ASSERT_EQ(setenv("TALLYWICK_DATA", books.c_str(), 1), 0);
    run = RunCli({"import", "HOUSE", dir.File("s.qif")});
    unsetenv("TALLYWICK_DATA");
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, expected);
    EXPECT_FALSE(std::filesystem::is_directory(books)) << "a named folder is never made";
  }
  DataDir = saved;
}

// Without --data, a register named by its path needs no data folder.
TEST(CliDataFolder, DefaultFolderIsNeededOnlyForARegisterInIt) {
  const std::string saved = DataDir;
  ScratchDir dir;
  cli_test::WriteRegister(dir.File("HOUSE.CKB"), {});
  DataDir = dir.File("missing");
  auto run = RunCli({"export", dir.File("HOUSE.CKB")});
  EXPECT_EQ(run.Code, 0) << run.Err;
  DataDir = dir.File("missing");
  run = RunCli({"export", "HOUSE"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: the data folder " + dir.File("missing") + " does not exist\n");
  DataDir = saved;
}

}  // namespace
