// `tallywick export` while another copy of the program holds the books (the screens): it
// reads them as they stand after the last finished change, never a change half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/globals.h"
#include "data/check_file.h"
#include "sys/env.h"
#include "sys/transaction.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::ReadText;
using cli_test::RunCli;
using report_test::Check;

const char* const kBefore =
    "date,number,type,description,amount,balance,paid\r\n"
    "2024-01-02,,DPOSIT,OPENING,1000.00,1000.00,yes\r\n"
    "2024-01-09,101,CHECK,RENT,-500.00,500.00,no\r\n";

// Lets the change through up to its first write to a data file after the journal was
// synced: that write stops half way, the parent is told on `tell`, and the process waits
// there to be killed, a copy caught in the middle of writing.
class StopMidChange : public sys::Env {
 public:
  explicit StopMidChange(int tell) : tell_(tell) {}
  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = Env::Open(path, flags, mode);
    if (std::string(path).find(".journal") != std::string::npos) journal_ = fd;
    return fd;
  }
  int FDataSync(int fd) override {
    if (fd == journal_) synced_ = true;
    return Env::FDataSync(fd);
  }
  ssize_t PWrite(int fd, const void* buf, size_t n, off_t off) override {
    if (!synced_ || fd == journal_) return Env::PWrite(fd, buf, n, off);
    Env::PWrite(fd, buf, n / 2, off);
    const char done = 'x';
    if (::write(tell_, &done, 1) != 1) std::_Exit(3);
    for (;;) ::pause();
  }

 private:
  int tell_;
  int journal_ = -1;
  bool synced_ = false;
};

class ExportWhileHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    cli_test::WriteRegister(dir_.File("HOUSE.CKB"),
                            {Check(1, 2, 2024, 0, 6, "OPENING", 1000, 1000, true),
                             Check(1, 9, 2024, 101, 1, "RENT", -500, 500, false)});
  }
  cli_test::CliRun Export() { return RunCli({"--data", dir_.Path(), "export", "HOUSE"}); }
  ScratchDir dir_;
};

// The screens hold the register's lock: the export still reads it.
TEST_F(ExportWhileHeld, ReadsARegisterAnotherCopyHolds) {
  const int fd = ::open(dir_.File("HOUSE.CKB").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lk), 0);
  const auto run = Export();
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, kBefore);
  // An import still waits for the screens to let go.
  cli_test::WriteText(dir_.File("s.qif"), "!Type:Bank\nD1/15/2024\nT-1.00\n^\n");
  const auto import = RunCli({"--data", dir_.Path(), "import", "HOUSE", dir_.File("s.qif")});
  EXPECT_EQ(import.Code, 1);
  EXPECT_NE(import.Err.find("in use by another copy of tallywick"), std::string::npos)
      << import.Err;
  ::close(fd);
}

// Another copy stops in the middle of writing a change (its journal whole, the register
// half written): the export shows the register as it was before that change.
TEST_F(ExportWhileHeld, AChangeBeingWrittenIsNotRead) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string before = ReadText(dir_.File("HOUSE.CKB"));
  const std::string data = dir_.Path();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    DataDir = data;
    TCheckFile file;
    if (file.Init(data + "/HOUSE.CKB", false) != 0) std::_Exit(1);
    StopMidChange env(pipeFds[1]);
    sys::SetEnv(&env);
    {
      sys::Transaction op;
      TCheckRec rec;
      file.Read(1, rec);
      rec.Paid = 1;
      rec.Description = "RENT PAID IN FULL";
      file.Write(1, rec);
      for (int i = 0; i < 40; ++i) file.Append(Check(2, 1, 2024, 0, 5, "NEW", -1, 499, true));
    }
    std::_Exit(2);  // never reached: the change stops in the middle
  }
  ::close(pipeFds[1]);
  struct pollfd p = {pipeFds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the other copy never began to write";
  char c = 0;
  ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
  ::close(pipeFds[0]);
  // The scene: the register on disk is neither as before nor whole.
  EXPECT_NE(ReadText(dir_.File("HOUSE.CKB")), before);

  const auto run = Export();
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, kBefore);
  EXPECT_EQ(run.Err, "");

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The copy is gone: the next command puts the register back on disk, and says so.
  const auto after = Export();
  EXPECT_EQ(after.Code, 0) << after.Err;
  EXPECT_EQ(after.Out, kBefore);
  EXPECT_EQ(after.Err,
            "tallywick: HOUSE.CKB was restored to how it was before an interrupted change\n");
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), before);
}

}  // namespace
