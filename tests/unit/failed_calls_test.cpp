// A failure of each call on a statement, the data folder, a journal or the printer reaches
// the user as the message the program gives for it (never a crash, never success), and the
// register stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/check_file.h"
#include "store/journal.h"
#include "sys/env.h"
#include "sys/printer.h"
#include "tests/support/failing_call_env.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using tw_test::FailingCallEnv;

constexpr int kDied = -1;  // the action returned: the case expects it to end the program
constexpr int kCallNotMade = 201;
constexpr int kWentOn = 202;

// The folder of a case: the data folder "books" with HOUSE.CKB of one check, a statement
// of one more beside it.
struct Scene {
  std::string root;
  std::string Books() const { return root + "/books"; }
  std::string Book() const { return Books() + "/HOUSE.CKB"; }
  std::string Statement() const { return root + "/statement.csv"; }
};

// Each returns the exit code the user would see, having written what the user is told to
// standard error.
using Action = std::function<int(const Scene&)>;

int Import(const Scene& s) {
  const cli_test::CliRun run =
      cli_test::RunCli({"--data", s.Books(), "import", "house", s.Statement()});
  std::fputs(run.Err.c_str(), stderr);
  return run.Code;
}

// An append to the register while a journal of this process with a mode others can write
// is left in the folder: the operation must set it to the user's own before using it.
int AppendBesideAnOpenJournal(const Scene& s) {
  TCheckFile book;
  if (book.Init(s.Book(), false) != 0) return 2;
  const std::string journal = store::JournalPath(s.Books(), ::getpid());
  const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || ::fchmod(fd, 0666) != 0) return 3;
  ::close(fd);
  book.Append(report_test::Check(1, 3, 2024, 102, 1, "Gas", -20, 0, false));
  return kDied;
}

// The printer gives up at once: the message it shows goes to standard error.
sys::Printer& QuietPrinter() {
  sys::Printer& lpt1 = sys::Lpt1();
  lpt1.SetTimeout(std::chrono::milliseconds(300));
  lpt1.SetFaultHandler([](std::string_view message) {
    std::fprintf(stderr, "[%.*s] ", static_cast<int>(message.size()), message.data());
    return false;
  });
  return lpt1;
}

int PrintToFile(const Scene& s) {
  sys::Printer& lpt1 = QuietPrinter();
  lpt1.Bind(s.Books() + "/LPT1.TXT");
  lpt1.WriteLine("one");
  lpt1.Flush();
  return kDied;
}

// Two reports to a command that appends its input to "printed", which is then shown with
// its line ends as "|".
int PrintTwiceToCommand(const Scene& s) {
  sys::Printer& lpt1 = QuietPrinter();
  const std::string printed = s.root + "/printed";
  lpt1.BindCommand("cat >> '" + printed + "'");
  for (const char* report : {"one", "two"}) {
    lpt1.WriteLine(report);
    lpt1.Flush();
  }
  std::string shown;
  for (const char c : cli_test::ReadText(printed)) {
    if (c != '\r') shown += c == '\n' ? '|' : c;
  }
  std::fprintf(stderr, "printed %s\n", shown.c_str());
  return 0;
}

struct Case {
  const char* name;
  FailingCallEnv::Call call;
  const char* file;  // the last part of its path; empty: any
  int err;
  int nth;
  Action act;
  int exitCode;
  const char* told;  // a regular expression for standard error
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<Case>& Cases() {
  using E = FailingCallEnv;
  static const std::vector<Case> cases = {
      {"StatementOpen", E::kOpen, "statement.csv", EACCES, 1, Import, 1,
       "statement.csv: Permission denied; nothing imported"},
      {"StatementStatus", E::kFStat, "statement.csv", EIO, 1, Import, 1,
       "statement.csv: Input/output error; nothing imported"},
      {"StatementMadeBlocking", E::kSetNonBlocking, "statement.csv", EIO, 1, Import, 1,
       "statement.csv: Input/output error; nothing imported"},
      {"StatementRead", E::kRead, "statement.csv", EIO, 1, Import, 1,
       "statement.csv: Input/output error; nothing imported"},
      {"DataFolderLookedAt", E::kStat, "books", EACCES, 1, Import, 1,
       "the data folder .*/books cannot be reached \\(access denied\\)"},
      {"DataFolderEntered", E::kAccess, "books", EACCES, 1, Import, 1,
       "the data folder .*/books cannot be entered \\(access denied\\)"},
      {"JournalFolderWritable", E::kAccess, "books", EACCES, 2, Import, 1,
       "no journal can be made in .*/books \\(Permission denied\\); nothing imported"},
      {"JournalMadePrivate", E::kFChmod, "", EPERM, 1, AppendBesideAnOpenJournal, 101,
       "Runtime error 101 during write of .*/books/HOUSE.CKB"},
      {"PrinterFileWrite", E::kWrite, "LPT1.TXT", EIO, 1, PrintToFile, 160,
       "\\[Printer error: Input/output error\\] Runtime error 160 during write"},
      {"SpoolMade", E::kMemoryFile, "tallywick-report", EMFILE, 1, PrintTwiceToCommand, 160,
       "\\[Printer error: Too many open files\\] Runtime error 160 during write"},
      {"SpoolWrite", E::kWrite, "tallywick-report", ENOSPC, 1, PrintTwiceToCommand, 160,
       "\\[Printer error: No space left on device\\] Runtime error 160 during write"},
      {"SpoolRewound", E::kLSeek, "tallywick-report", EIO, 1, PrintTwiceToCommand, 160,
       "\\[Printer error: Input/output error\\] Runtime error 160 during print"},
      // A spool that cannot be emptied after a report is given up for a fresh one: the next
      // report goes out alone.
      {"SpoolEmptied", E::kFTruncate, "tallywick-report", EIO, 1, PrintTwiceToCommand, 0,
       "printed one\\|two\\|\n"},
  };
  return cases;
}

class FailedCall : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(scene_.Books().c_str(), 0700), 0);
    cli_test::WriteRegister(scene_.Book(),
                            {report_test::Check(1, 2, 2024, 101, 1, "Rent", -300, -300, false)});
    cli_test::WriteText(scene_.Statement(), "Date,Amount,Payee\n2024-01-05,-3.50,COFFEE\n");
  }
  void TearDown() override {
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().SetTimeout(sys::Printer::kDefaultTimeout);
    sys::Lpt1().Bind("");
  }
  ScratchDir dir_;
  Scene scene_{dir_.Path()};
};

TEST_P(FailedCall, IsToldAndLeavesTheRegisterAsItWas) {
  const Case& c = GetParam();
  const std::vector<uint8_t> before = dir_.ReadBytes("books/HOUSE.CKB");
  GTEST_FLAG_SET(death_test_style, "fast");  // the parent looks at the files the child left
  EXPECT_EXIT(
      {
        FailingCallEnv env(c.call, c.file, c.err, c.nth);
        sys::SetEnv(&env);
        const int code = c.act(scene_);
        sys::SetEnv(nullptr);
        // A case that never made the call proves nothing; one that went on lost its fault.
        if (env.Failed() != 1) std::_Exit(kCallNotMade);
        std::_Exit(code == kDied ? kWentOn : code);
      },
      testing::ExitedWithCode(c.exitCode), c.told);
  EXPECT_EQ(dir_.ReadBytes("books/HOUSE.CKB"), before);
}

INSTANTIATE_TEST_SUITE_P(EachRoutedCall, FailedCall, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
