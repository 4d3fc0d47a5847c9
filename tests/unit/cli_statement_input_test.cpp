// How `tallywick import` takes a statement in: named pipes with and without a writer,
// standard input that never ends, and bytes of the statement that a message shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/statement_fields.h"
#include "tests/support/child_process.h"
#include "tests/unit/cli_harness.h"

namespace {

using cli_test::ReadRegister;
using cli_test::WriteRegister;
using cli_test::WriteText;

using tw_test::InChild;
using tw_test::kAddressSanitizer;

class StatementInput : public cli_test::ImportTest {
 protected:
  void SetUp() override { WriteRegister(Book(), {}); }
};

// A named pipe that no program opens for writing within a few seconds is refused, never
// waited for without end; one whose writer comes is read whole.
TEST_F(StatementInput, NamedPipesWithAndWithoutAWriter) {
  const std::string fifo = dir_.File("statement.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] {
              const auto run = Run(fifo);
              return run.Code == 1 && run.Err.find("no program writes to") != std::string::npos ? 0
                                                                                                : 1;
            }),
            0);
  EXPECT_TRUE(ReadRegister(Book()).empty());

  const pid_t writer = fork();
  if (writer == 0) {
    // Opened after the import has opened its end, as a program started beside it may be.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string text = "Date,Amount,Payee\n2024-01-02,-3.50,COFFEE\n";
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    _exit(ok ? 0 : 1);
  }
  const auto run = Run(fifo);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 added, 0 marked paid, 0 already there\n");
  ASSERT_EQ(ReadRegister(Book()).size(), 1u);
}

// Standard input that never ends is read to the 64 MiB bound and refused, within an address
// space of 200 MB: no more than the bound is held. (The sanitizers' shadow memory does not
// fit such a limit: the check runs in the builds without them.)
TEST_F(StatementInput, EndlessStandardInputStopsAtTheBound) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "an address-space limit and AddressSanitizer exclude each other";
  EXPECT_EQ(InChild([&] {
              int pipeFds[2];
              if (pipe(pipeFds) != 0) return 2;
              if (fork() == 0) {
                close(pipeFds[0]);
                const std::string rows(65536, 'x');
                while (write(pipeFds[1], rows.data(), rows.size()) > 0) {
                }
                _exit(0);
              }
              close(pipeFds[1]);
              dup2(pipeFds[0], STDIN_FILENO);
              close(pipeFds[0]);
              const rlimit limit{200u << 20, 200u << 20};
              if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
              const auto run = Run("-", {"--format", "csv"});
              return run.Code == 1 && run.Err.find("more than 64 MiB") != std::string::npos ? 0 : 1;
            }),
            0);
}

// What a statement holds is shown in a message as text: a NUL, an escape sequence, a C1
// control or a byte that is not UTF-8 appears as \xNN, never as itself.
TEST_F(StatementInput, MessagesShowControlBytesSafely) {
  using std::string_literals::operator""s;
  WriteText(dir_.File("s.csv"), "Date,Amount\n2024-01-02,12\0\x1B[2J\n"s);
  const auto run = Run(dir_.File("s.csv"));
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("amount does not read: 12\\x00\\x1B[2J; nothing imported"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Err.find('\x1B'), std::string::npos);

  WriteText(dir_.File("s.qif"),
            "!Account\nNEvil\x1B]0;owned\x07\nTBank\n^\n!Type:Bank\nD1/2/2024\nT-1\n^\n"
            "!Account\nNOther\nTBank\n^\n!Type:Bank\nD1/3/2024\nT-2\n^\n");
  const auto listed = Run(dir_.File("s.qif"));
  EXPECT_EQ(listed.Code, 1);
  EXPECT_NE(listed.Err.find("  Evil\\x1B]0;owned\\x07  bank  1 transaction\n"), std::string::npos)
      << listed.Err;

  const struct {
    std::string Raw, Shown;
  } cases[] = {
      {"CAF\xC3\x89 \xE2\x82\xAC", "CAF\xC3\x89 \xE2\x82\xAC"},  // UTF-8 stays
      {"A\tB\r\n", "A\\x09B\\x0D\\x0A"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},        // CSI as a C1 control
      {"caf\xE9", "caf\\xE9"},  // Latin-1, not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ShownText(c.Raw), c.Shown) << c.Shown;
}

}  // namespace
