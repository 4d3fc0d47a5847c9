// `tallywick export` while another copy of the program holds the books (the screens): it
// reads them as they stand after the last finished change, never a change half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/globals.h"
#include "data/categories.h"
#include "data/check_file.h"
#include "store/book_snapshot.h"
#include "store/transaction.h"
#include "sys/env.h"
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
    return Noted(path, Env::Open(path, flags, mode));
  }
  int OpenAt(int dirFd, const char* name, int flags, mode_t mode) override {
    return Noted(name, Env::OpenAt(dirFd, name, flags, mode));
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
  int Noted(const char* name, int fd) {
    if (std::string(name).find(".journal") != std::string::npos) journal_ = fd;
    return fd;
  }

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

  // Starts another copy that changes HOUSE.CKB and stops half way through writing it (see
  // StopMidChange); its pid, once it stands there, or -1.
  pid_t StopAnotherCopyMidChange() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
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
        store::Transaction op;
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
    char c = 0;
    const bool there = ::poll(&p, 1, 30000) == 1 && ::read(pipeFds[0], &c, 1) == 1;
    ::close(pipeFds[0]);
    if (!there) EndCopy(child);
    return there ? child : -1;
  }
  // HOUSE.CKB locked as the screens lock a register they hold: the descriptor, or -1.
  int HoldTheRegister() const {
    const int fd = ::open(dir_.File("HOUSE.CKB").c_str(), O_RDWR | O_CLOEXEC);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  static void EndCopy(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  ScratchDir dir_;
};

// The screens hold the register's lock: the export still reads it.
TEST_F(ExportWhileHeld, ReadsARegisterAnotherCopyHolds) {
  const int fd = HoldTheRegister();
  ASSERT_GE(fd, 0);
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
  const std::string before = ReadText(dir_.File("HOUSE.CKB"));
  const pid_t child = StopAnotherCopyMidChange();
  ASSERT_GT(child, 0);
  // The scene: the register on disk is neither as before nor whole.
  EXPECT_NE(ReadText(dir_.File("HOUSE.CKB")), before);

  const auto run = Export();
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, kBefore);
  EXPECT_EQ(run.Err, "");

  EndCopy(child);
  // The copy is gone: the next command puts the register back on disk, and says so.
  const auto after = Export();
  EXPECT_EQ(after.Code, 0) << after.Err;
  EXPECT_EQ(after.Out, kBefore);
  EXPECT_EQ(after.Err,
            "tallywick: HOUSE.CKB was restored to how it was before an interrupted change\n");
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), before);
}

// What a journal says is put into the reader's copy only when it is the user's own, not
// writable by others, in a folder others cannot fill.
TEST_F(ExportWhileHeld, OnlyTheUsersOwnJournalIsBelieved) {
  const std::string before = ReadText(dir_.File("HOUSE.CKB"));
  const pid_t child = StopAnotherCopyMidChange();
  ASSERT_GT(child, 0);
  const std::string journal =
      ReadText(dir_.File(".tallywick-" + std::to_string(child) + ".journal"));
  EndCopy(child);
  ASSERT_EQ(Export().Code, 0);  // puts the register back
  ASSERT_EQ(ReadText(dir_.File("HOUSE.CKB")), before);
  // A later change, finished: the journal of the earlier one, planted, would take it back.
  cli_test::WriteRegister(dir_.File("HOUSE.CKB"), {Check(3, 1, 2024, 0, 6, "LATER", 5, 5, true)});
  const std::string later = ReadText(dir_.File("HOUSE.CKB"));
  // The journal holds the bytes the change was to alter (the second record) and the length.
  const std::string rolledBack =
      later.substr(0, TCheckRec::kSize) + before.substr(TCheckRec::kSize);
  const std::string planted = dir_.File(".tallywick-99999.journal");
  const struct {
    const char* what;
    mode_t journalMode, folderMode;
    bool otherOwner, believed;
  } cases[] = {
      {"the user's own", 0600, 0700, false, true},
      {"writable by the group", 0620, 0700, false, false},
      {"in a folder anybody can write", 0600, 0777, false, false},
      {"in a sticky folder anybody can write", 0600, 01777, false, true},
      {"another user's", 0600, 0700, true, false},
  };
  for (const auto& c : cases) {
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a file away
    cli_test::WriteText(planted, journal);
    ASSERT_EQ(::chmod(planted.c_str(), c.journalMode), 0);
    ASSERT_EQ(::chmod(dir_.Path().c_str(), c.folderMode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(planted.c_str(), 1234, 1234), 0);
    }
    std::vector<store::SnapshotFile> files = {{dir_.File("HOUSE.CKB"), 0, {}}};
    EXPECT_EQ(store::TakeSnapshot(files, dir_.Path()), 0) << c.what;
    EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()),
              c.believed ? rolledBack : later)
        << c.what;
    ::chmod(dir_.Path().c_str(), 0700);
    ::unlink(planted.c_str());
  }
  EXPECT_EQ(ReadText(dir_.File("HOUSE.CKB")), later) << "the reader wrote nothing";
}

// The spending report reads the books as the export does: a register the screens hold is
// in it, and a change another copy is writing is not.
TEST_F(ExportWhileHeld, TheSpendingReportReadsTheBooksAsTheyStood) {
  cli_test::WriteText(dir_.File(data::kRulesName), "Home\trent\n");
  ASSERT_EQ(::chmod(dir_.File(data::kRulesName).c_str(), 0600), 0);
  const auto report = [&] {
    return RunCli({"--data", dir_.Path(), "report", "categories", "--format", "csv", "--from",
                   "2024-01-01", "--to", "2024-02-29"});
  };
  const std::string asTheyStood =
      "kind,category,2024-01,2024-02,total\r\n"
      "Expense,Home,-500.00,0.00,-500.00\r\n"
      ",Uncategorized,1000.00,0.00,1000.00\r\n";
  {
    const int fd = HoldTheRegister();
    ASSERT_GE(fd, 0);
    const auto run = report();
    ::close(fd);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, asTheyStood);
    EXPECT_EQ(run.Err, "");
  }
  const pid_t child = StopAnotherCopyMidChange();
  ASSERT_GT(child, 0);
  const auto run = report();
  EndCopy(child);
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, asTheyStood);
  EXPECT_EQ(run.Err, "");
}

}  // namespace
