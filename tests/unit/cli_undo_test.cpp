// `tallywick undo` and `redo` on the command line: an import is a step that the list shows
// and undo takes back byte for byte; a dry run changes nothing; what cannot be done fails
// with one line and exit status 1, a command line it cannot read with status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "store/history.h"
#include "sys/env.h"
#include "tests/support/failing_history_env.h"
#include "tests/support/history_steps.h"
#include "tests/support/other_user.h"
#include "tests/support/outside_write.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"

namespace cli_test {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own scratch directory.
// Within a test the runs share it, and that is how a later undo finds the step an earlier import
// left.
class CliUndo : public ::testing::Test {
 protected:
  // Puts the data directory in front of the given arguments, so the command under test stays first
  // among them and works on the scratch files.
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", dir_.Path()});
    return RunCli(args);
  }
  ScratchDir dir_;
};

TEST_F(CliUndo, AnImportIsListedUndoneAndRedone) {
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  const std::string before = ReadText(dir_.File("HOUSE.CKB"));
  ASSERT_EQ(Run({"import", "HOUSE", Fixture("bank.qif")}).Code, 0);
  const std::string after = ReadText(dir_.File("HOUSE.CKB"));
  // Without this check an import that changed nothing would let the byte comparisons below pass
  // without proving anything.
  ASSERT_NE(before, after);

  CliRun list = Run({"undo", "--list"});
  EXPECT_EQ(list.Code, 0);
  EXPECT_NE(list.Out.find("1  "), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find("Import of bank.qif into HOUSE.CKB: "), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find(" added, 0 marked paid"), std::string::npos) << list.Out;

  CliRun dry = Run({"undo", "--dry-run"});
  EXPECT_EQ(dry.Code, 0);
  EXPECT_NE(dry.Out.find("dry run: would undo"), std::string::npos) << dry.Out;
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), after);

  EXPECT_EQ(Run({"undo"}).Code, 0);
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), before);
  list = Run({"undo", "--list"});
  EXPECT_NE(list.Out.find("(undone)"), std::string::npos) << list.Out;
  // The import was the only step, so a second undo finds nothing. The second redo at the end fails
  // for the same reason in the other direction.
  CliRun none = Run({"undo"});
  EXPECT_EQ(none.Code, 1);
  EXPECT_NE(none.Err.find("nothing to undo"), std::string::npos) << none.Err;

  EXPECT_EQ(Run({"redo"}).Code, 0);
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), after);
  EXPECT_EQ(Run({"redo"}).Code, 1);
}

TEST_F(CliUndo, AChangeMadeOutsideFailsAndChangesNothing) {
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  ASSERT_EQ(Run({"import", "HOUSE", Fixture("bank.qif")}).Code, 0);
  std::string outside = ReadText(dir_.File("HOUSE.CKB"));
  // Flipping one bit keeps the file's length, so the change can be noticed only from something
  // other than the size.
  outside[5] = static_cast<char>(outside[5] ^ 1);
  WriteText(dir_.File("HOUSE.CKB"), outside);
  const CliRun run = Run({"undo"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("cannot undo \"Import of bank.qif"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("HOUSE.CKB was changed since"), std::string::npos) << run.Err;
  // The refused undo must leave the outside edit in place, neither restoring the old register nor
  // rewriting the new one.
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), outside);
}

// The import happened, so it succeeds; that it cannot be undone is said, with why.
TEST_F(CliUndo, AnImportWhoseStepCannotBeWrittenSaysItCannotBeUndone) {
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  ASSERT_EQ(Run({"undo", "--list"}).Code, 0);  // the history made, empty
  tw_test::FailingHistoryEnv full;
  sys::SetEnv(&full);
  const CliRun run = Run({"import", "HOUSE", Fixture("bank.qif")});
  sys::SetEnv(nullptr);
  EXPECT_EQ(run.Code, 0);
  EXPECT_NE(run.Out.find(" added"), std::string::npos) << run.Out;
  EXPECT_NE(run.Err.find("tallywick: warning: this change cannot be undone: the undo history "
                         "could not be written (" +
                         std::string(std::strerror(ENOSPC)) + ")"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Run({"undo", "--list"}).Out, "");
}

// A label or a name with terminal commands in it reaches the terminal as glyphs.
TEST_F(CliUndo, LabelsAndNamesPrintNoControlBytes) {
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  const std::string statement = dir_.File("x\x1b]0;owned\x07\x1b[2J.qif");
  WriteText(statement, ReadText(Fixture("bank.qif")));
  ASSERT_EQ(Run({"import", "HOUSE", statement}).Code, 0);
  std::string changed = ReadText(dir_.File("HOUSE.CKB"));
  changed[5] = static_cast<char>(changed[5] ^ 1);
  WriteText(dir_.File("HOUSE.CKB"), changed);
  for (const CliRun& run : {Run({"undo", "--list"}), Run({"undo"})}) {
    const std::string text = run.Out + run.Err;
    EXPECT_NE(text.find("x\u2190]0;owned\u2022\u2190[2J.qif"), std::string::npos) << text;
    for (const char c : text)
      EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
  }
}

// Another program writes the register while the undo writes it (after its check): the
// step is not taken, nothing of it is written, and the command says why.
TEST_F(CliUndo, AChangeMadeOutsideWhileItWritesFailsAndChangesNothing) {
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  ASSERT_EQ(Run({"import", "HOUSE", Fixture("bank.qif")}).Code, 0);
  std::string outside = ReadText(dir_.File("HOUSE.CKB"));
  outside[5] = static_cast<char>(outside[5] ^ 1);
  tw_test::WritesDuringAnOperation env;
  env.write = [&] { WriteText(dir_.File("HOUSE.CKB"), outside); };
  sys::SetEnv(&env);
  const CliRun run = Run({"undo"});
  sys::SetEnv(nullptr);
  EXPECT_FALSE(env.write) << "the undo read nothing while it wrote";
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("HOUSE.CKB was changed since"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), outside);
  EXPECT_EQ(Run({"undo", "--list"}).Out.find("(undone)"), std::string::npos) << "not taken";
}

// Another user's file under the name the history is written again in keeps the history from
// turning over at its 100th step: the import that makes it says why on standard error, once,
// and still succeeds; the file stays the other user's, as it was.
TEST_F(CliUndo, AHistoryKeptFromBeingWrittenAgainSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 01777), 0);
  WriteRegister(dir_.File("HOUSE.CKB"), {});
  tw_test::MakeHistorySteps(dir_.Path(), "SPARE.CKB", store::kKeptSteps - 1);
  const std::string planted = dir_.File(std::string(store::kHistoryName) + "-new");
  ASSERT_EQ(tw_test::PlantFileAsOtherUser(planted, "mine"), 0);
  const std::string why =
      "tallywick: .tallywick.history-new belongs to another user: the undo history is not "
      "written there, and its oldest steps stay.\n";
  const CliRun run = Run({"import", "HOUSE", Fixture("bank.qif")});
  EXPECT_EQ(run.Code, 0);
  EXPECT_NE(run.Out.find(" added"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, why);
  EXPECT_EQ(ReadText(planted), "mine");
  struct stat st {};
  ASSERT_EQ(::stat(planted.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, tw_test::kOtherUid);
  // A command that writes nothing has nothing to say; the next import meets the file again.
  const CliRun list = Run({"undo", "--list"});
  EXPECT_EQ(list.Err, "");
  EXPECT_NE(list.Out.find("Import of bank.qif into HOUSE.CKB"), std::string::npos) << list.Out;
  WriteText(dir_.File("more.qif"), "!Type:Bank\nD1/2/2024\nT-3.50\nPCOFFEE\n^\n");
  const CliRun again = Run({"import", "HOUSE", dir_.File("more.qif")});
  EXPECT_EQ(again.Code, 0);
  EXPECT_EQ(again.Err, why);
}

TEST_F(CliUndo, CommandLinesItCannotReadAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"undo", "HOUSE"},
                                               {"redo", "--list"},
                                               {"undo", "--format", "csv"},
                                               {"--list"}}) {
    const CliRun run = Run(args);
    EXPECT_EQ(run.Code, 2) << args.back();
    EXPECT_NE(run.Err.find("--help"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace cli_test
