#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "sys/dos.h"
#include "sys/io_result.h"
#include "sys/run_error.h"
#include "sys/standard_fds.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(CodeFromErrno, KeepsTheDosNumbers) {
  const struct {
    int err, code;
  } cases[] = {
      {0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},   {EEXIST, 5},
      {EISDIR, 5}, {EACCES, 5}, {EPERM, 5},   {EROFS, 5},  {ENOSPC, 101}, {EIO, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::CodeFromErrno(c.err), c.code) << c.err;
}

TEST(DosServices, RenameNeverReplacesAFile) {
  ScratchDir dir;
  dir.WriteBytes("OLD", {1});
  dir.WriteBytes("TAKEN", {2});
  EXPECT_EQ(sys::RenameFile(dir.File("OLD"), dir.File("TAKEN")), sys::kAccessDenied);
  EXPECT_EQ(dir.ReadBytes("OLD"), std::vector<uint8_t>{1});
  EXPECT_EQ(dir.ReadBytes("TAKEN"), std::vector<uint8_t>{2});
  EXPECT_EQ(sys::RenameFile(dir.File("OLD"), dir.File("NEW")), 0);
  EXPECT_FALSE(dir.Exists("OLD"));
  EXPECT_EQ(dir.ReadBytes("NEW"), std::vector<uint8_t>{1});
  EXPECT_EQ(sys::RenameFile(dir.File("OLD"), dir.File("OTHER")), sys::kFileNotFound);
}

TEST(DosServices, DirectoriesFilesAndSizes) {
  ScratchDir dir;
  const std::string sub = dir.File("CHKFILES");
  EXPECT_EQ(sys::MkDir(sub), 0);
  EXPECT_EQ(sys::MkDir(sub), sys::kAccessDenied);
  EXPECT_EQ(sys::FileSize(sub), -1) << "a directory has no size as a file";
  EXPECT_EQ(sys::FileSize(dir.File("NONE")), -1);
  dir.WriteBytes("F", std::vector<uint8_t>(70));
  EXPECT_EQ(sys::FileSize(dir.File("F")), 70);
  // Opening a FIFO for reading would wait for a writer; it has no size as a file either.
  ASSERT_EQ(mkfifo(dir.File("FIFO").c_str(), 0600), 0);
  alarm(30);  // a blocked open ends the test binary instead of hanging it
  EXPECT_EQ(sys::FileSize(dir.File("FIFO")), -1);
  alarm(0);
  EXPECT_EQ(sys::ChDir(dir.File("F")), sys::kPathNotFound);
  EXPECT_EQ(sys::DeleteFile(dir.File("F")), 0);
  EXPECT_EQ(sys::DeleteFile(dir.File("F")), sys::kFileNotFound);

  const std::string start = sys::GetCurDir();
  ASSERT_EQ(sys::ChDir(sub), 0);
  EXPECT_EQ(sys::GetCurDir(), sub);
  ASSERT_EQ(sys::ChDir(start), 0);
}

TEST(DosServices, NamesResolveIgnoringCaseOnlyWhenOneFileMatches) {
  ScratchDir dir;
  dir.WriteBytes("HOME.CKB", {});
  dir.WriteBytes("Twin.ckb", {});
  dir.WriteBytes("TWIN.CKB", {});
  const struct {
    std::string typed, expected;
  } cases[] = {
      {"HOME.CKB", "HOME.CKB"},                            // exists as typed
      {"home.ckb", "HOME.CKB"},                            // one look-alike
      {"Home.Ckb", "HOME.CKB"}, {"twin.ckb", "twin.ckb"},  // two look-alikes: none is chosen
      {"Twin.ckb", "Twin.ckb"}, {"none.ckb", "none.ckb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sys::ResolveNameIgnoringCase(dir.File(c.typed)), dir.File(c.expected)) << c.typed;
  }
  // A bare name is looked up in the current directory.
  const std::string start = sys::GetCurDir();
  ASSERT_EQ(sys::ChDir(dir.Path()), 0);
  EXPECT_EQ(sys::ResolveNameIgnoringCase("home.ckb"), "HOME.CKB");
  ASSERT_EQ(sys::ChDir(start), 0);
}

TEST(IOResult, FetchingClearsIt) {
  sys::SetIOResult(5);
  EXPECT_EQ(sys::FetchIOResult(), 5);
  EXPECT_EQ(sys::FetchIOResult(), 0);
}

TEST(IOResult, KeepingItHidesItFromTheWorkAndPutsItBack) {
  // Pending before the guard, left pending by the work inside it.
  const struct {
    int before;
    int work;
  } cases[] = {{5, 0}, {5, 2}, {0, 103}, {0, 0}};
  for (const auto& c : cases) {
    sys::SetIOResult(c.before);
    {
      const sys::KeepIOResult keep;
      EXPECT_EQ(sys::FetchIOResult(), 0) << c.before;
      sys::SetIOResult(c.work);
    }
    EXPECT_EQ(sys::FetchIOResult(), c.before) << c.work;
  }
}

int restoreCalls = 0;
void NoteRestore() {
  ++restoreCalls;
  std::fputs("terminal restored\n", stderr);
}

TEST(RunErrorDeathTest, RestoresTheTerminalThenReportsAndExitsWithTheCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        sys::SetRestoreHook(NoteRestore);
        sys::RunError(101, "write", "/data/A.CKB");
      },
      ::testing::ExitedWithCode(101),
      "terminal restored\nRuntime error 101 during write of /data/A.CKB");
  sys::SetRestoreHook(nullptr);
  sys::CallRestoreHook();  // no hook: nothing happens
  EXPECT_EQ(restoreCalls, 0);
}

bool IsDevNull(int fd) {
  struct stat st {
  }, null{};
  return fstat(fd, &st) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null.st_rdev;
}

// Closes 0 and 2 as `<&- 2>&-` leaves them, then starts up as the programs do; ends with 0
// when both are /dev/null, descriptor 1 is the one it was, and the next file opened gets a
// number above them.
[[noreturn]] void StartWithClosedStandardFds() {
  const int out = dup(STDOUT_FILENO);
  close(STDIN_FILENO);
  close(STDERR_FILENO);
  sys::OpenMissingStandardFds();
  const int next = open("/dev/zero", O_RDONLY);
  struct stat was {};
  struct stat now {};
  fstat(out, &was);
  fstat(STDOUT_FILENO, &now);
  const bool same = was.st_ino == now.st_ino && was.st_dev == now.st_dev;
  std::_Exit(IsDevNull(STDIN_FILENO) && IsDevNull(STDERR_FILENO) && same && next > out ? 0 : 1);
}

// Error reports must not land in a file that took descriptor 2.
TEST(StandardFds, ClosedOnesGetDevNullBeforeAnythingElse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithClosedStandardFds(), testing::ExitedWithCode(0), "");
}

}  // namespace
