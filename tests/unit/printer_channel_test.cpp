// The printer channel's destinations: a FIFO with and without a reader, a reader that stops
// reading or goes away, a print command that succeeds, fails or never ends, and a report
// given up at the prompt. None of them may hold the program (or this test) for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "report_records.h"
#include "sys/env.h"
#include "sys/printer.h"
#include "sys/run_error.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

// Ends the test binary instead of letting a blocked call hang it.
class Watchdog {
 public:
  Watchdog() { alarm(60); }
  ~Watchdog() { alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

void Pause(std::chrono::milliseconds ms) {
  const timespec t{0, static_cast<long>(ms.count()) * 1'000'000};
  nanosleep(&t, nullptr);
}

// The read end of a FIFO, drained by a thread from Start on, until Wait has seen the bytes
// it wants or ten seconds pass.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << path;
  }
  ~FifoReader() {
    Stop();
    Close();
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  void Start() {
    thread_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
          const std::lock_guard<std::mutex> lock(mutex_);
          got_.append(buf, static_cast<std::size_t>(n));
          continue;
        }
        pollfd p{fd_, POLLIN, 0};
        // With no writer the FIFO reports hang-up at once: do not spin on it.
        if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN) == 0) Pause(5ms);
      }
    });
  }
  std::string Wait(std::size_t bytes) {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limit) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (got_.size() >= bytes) break;
      }
      Pause(5ms);
    }
    Stop();
    return got_;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string got_;
  std::thread thread_;
};

class PrinterChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt1_.SetTimeout(300ms);
    lpt1_.SetFaultHandler(nullptr);
  }
  void TearDown() override {
    lpt1_.SetFaultHandler(nullptr);
    lpt1_.SetWaitHandler(nullptr);
    lpt1_.SetTimeout(sys::Printer::kDefaultTimeout);
    lpt1_.Bind("");
  }
  std::string MakeFifo(const std::string& name) {
    const std::string path = dir_.File(name);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  // A report of `lines` numbered lines; returns what the channel writes for it.
  std::string PrintReport(int lines, const std::string& tag = "line") {
    std::string expected;
    for (int i = 0; i < lines; ++i) {
      const std::string line = tag + " " + std::to_string(i) + std::string(60, '.');
      lpt1_.WriteLine(line);
      expected += line + "\r\n";
    }
    lpt1_.Flush();
    return expected;
  }

  Watchdog watchdog_;
  ScratchDir dir_;
  sys::Printer& lpt1_ = sys::Lpt1();
  std::vector<std::string> prompts_;
};

TEST_F(PrinterChannelTest, FifoWithAReaderGetsEveryReport) {
  const std::string fifo = MakeFifo("LPT1.TXT");
  FifoReader reader(fifo);
  reader.Start();
  lpt1_.Bind(fifo);
  // More than a pipe holds, so the channel must wait for the reader to make room.
  const std::string first = PrintReport(3000, "one");
  const std::string second = PrintReport(2, "two");
  EXPECT_EQ(reader.Wait(first.size() + second.size()), first + second);
}

// No reader: the open fails at once with the prompt, and Retry, once a reader is there,
// prints the report.
TEST_F(PrinterChannelTest, FifoWithoutAReaderAsksInsteadOfBlocking) {
  const std::string fifo = MakeFifo("LPT1.TXT");
  std::unique_ptr<FifoReader> reader;
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts_.emplace_back(message);
    reader = std::make_unique<FifoReader>(fifo);
    reader->Start();
    return true;
  });
  lpt1_.Bind(fifo);
  const std::string report = PrintReport(5);
  EXPECT_EQ(prompts_, std::vector<std::string>{
                          "Nothing is reading LPT1.TXT (a FIFO): start the printer program"});
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Wait(report.size()), report);
}

// A reader that takes nothing leaves the pipe full: after the timeout the user is asked, and
// Retry goes on where the writing stopped, losing and doubling nothing.
TEST_F(PrinterChannelTest, ReaderThatStopsReadingTimesOutAndRetryGoesOn) {
  const std::string fifo = MakeFifo("LPT1.TXT");
  FifoReader reader(fifo);
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts_.emplace_back(message);
    reader.Start();
    return true;
  });
  lpt1_.Bind(fifo);
  const std::string report = PrintReport(3000);
  EXPECT_EQ(prompts_, std::vector<std::string>{"Printer error: Not ready"});
  EXPECT_EQ(reader.Wait(report.size()), report);
}

// The reader goes away in the middle: no SIGPIPE ends the program; the prompt comes, and
// Retry reopens the FIFO for the next reader.
TEST_F(PrinterChannelTest, ReaderThatGoesAwayGivesThePromptAndRetryReopens) {
  const std::string fifo = MakeFifo("LPT1.TXT");
  auto first = std::make_unique<FifoReader>(fifo);
  first->Start();
  lpt1_.Bind(fifo);
  const std::string one = PrintReport(1, "one");
  EXPECT_EQ(first->Wait(one.size()), one);
  first.reset();  // the reader is gone
  std::unique_ptr<FifoReader> second;
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts_.emplace_back(message);
    second = std::make_unique<FifoReader>(fifo);
    second->Start();
    return true;
  });
  const std::string two = PrintReport(2, "two");
  EXPECT_EQ(prompts_, std::vector<std::string>{"Printer error: Broken pipe"});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Wait(two.size()), two);
}

// A reader that holds the FIFO open and takes nothing: the channel keeps asking whether to
// go on waiting, and a No gives the report up at once, without a prompt and without ending
// the program. The next report, once the reader reads, starts on a line of its own.
TEST_F(PrinterChannelTest, ReportWaitingForAFullFifoCanBeGivenUp) {
  lpt1_.SetTimeout(sys::Printer::kDefaultTimeout);  // far longer than the test may take
  const std::string fifo = MakeFifo("LPT1.TXT");
  FifoReader reader(fifo);
  std::vector<std::size_t> asked;
  lpt1_.SetWaitHandler([&](std::size_t sent) {
    asked.push_back(sent);
    return asked.size() < 3;
  });
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts_.emplace_back(message);
    return false;
  });
  lpt1_.Bind(fifo);
  PrintReport(3000, "one");
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_GT(asked.back(), 0u) << "what the pipe took counts as sent";
  EXPECT_TRUE(prompts_.empty());
  EXPECT_FALSE(lpt1_.Cancelled()) << "the next report is not given up";
  lpt1_.SetWaitHandler(nullptr);
  reader.Start();
  const std::string two = PrintReport(2, "two");
  // What the pipe took of the first report (all that was sent), its line ended, the second.
  const std::string got = reader.Wait(asked.back() + 2 + two.size());
  ASSERT_GE(got.size(), two.size());
  EXPECT_EQ(got.substr(got.size() - two.size()), two);
  EXPECT_EQ(got[got.size() - two.size() - 1], '\n') << "glued to the report given up";
}

// A command still running (a spooler that hangs) can be given up the same way: it is
// stopped, and the next report runs the command again.
TEST_F(PrinterChannelTest, CommandStillRunningCanBeGivenUp) {
  lpt1_.SetTimeout(sys::Printer::kDefaultTimeout);
  const std::string out = dir_.File("out");
  int asked = 0;
  lpt1_.SetWaitHandler([&](std::size_t) { return ++asked < 2; });
  lpt1_.BindCommand("cd '" + dir_.Path() +
                    "' && if [ ! -e slow ]; then : > slow; sleep 100; fi; cat >> '" + out + "'");
  PrintReport(3, "one");
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(prompts_.empty());
  const std::string two = PrintReport(2, "two");
  EXPECT_EQ(report_test::ReadFile(out), two);
  lpt1_.SetWaitHandler(nullptr);
}

struct CommandCase {
  const char* name;
  const char* command;  // OUT names the file the command writes; it runs in the test folder
  std::vector<std::string> prompts;
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class PrintCommandTest : public PrinterChannelTest,
                         public testing::WithParamInterface<CommandCase> {};

// Each report reaches the command's standard input whole, once per report; a failing run
// asks and Retry runs it again; LPT1.TXT is never written.
TEST_P(PrintCommandTest, ReportsGoToTheCommand) {
  const CommandCase& c = GetParam();
  const std::string out = dir_.File("out");
  std::string command = c.command;
  command.replace(command.find("OUT"), 3, "'" + out + "'");
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts_.emplace_back(message);
    return true;
  });
  lpt1_.BindCommand("cd '" + dir_.Path() + "' && " + command);
  const std::string one = PrintReport(3000, "one");
  const std::string two = PrintReport(1, "two");
  EXPECT_EQ(prompts_, c.prompts);
  EXPECT_EQ(report_test::ReadFile(out), "[" + one + "][" + two + "]");
  EXPECT_FALSE(dir_.Exists("LPT1.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintCommandTest,
    testing::Values(
        CommandCase{"succeeds", "{ printf [; cat; printf ]; } >> OUT", {}},
        CommandCase{"fails once",
                    "if [ ! -e failed ]; then : > failed; exit 3; fi; "
                    "{ printf [; cat; printf ]; } >> OUT",
                    {"Printer error: the command ended with status 3"}},
        // What it said last on its standard error explains the failure, made safe to show.
        CommandCase{"fails once and says why",
                    "if [ ! -e failed ]; then : > failed; echo first >&2; "
                    "printf 'lp: printer\\tgone\\033[2J\\n\\n' >&2; exit 2; fi; "
                    "{ printf [; cat; printf ]; } >> OUT",
                    {"Printer error: the command ended with status 2: lp: printer gone [2J"}},
        // Its output and errors go nowhere near the screen.
        CommandCase{
            "talks", "echo to-screen; echo error >&2; { printf [; cat; printf ]; } >> OUT", {}}),
    [](const testing::TestParamInfo<CommandCase>& testCase) {
      std::string name = testCase.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

TEST_F(PrinterChannelTest, CommandThatCannotStartEndsWithRunTimeError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int asked = 0;
        lpt1_.SetFaultHandler([&](std::string_view message) {
          if (message.find("Printer error: the command ended with status 127: ") != 0 ||
              message.find("/nonexistent/lp") == std::string_view::npos)
            std::_Exit(9);
          return ++asked < 2;  // Retry, then Cancel
        });
        lpt1_.BindCommand("/nonexistent/lp -d office");
        PrintReport(1);
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault),
      "Runtime error 160 during print of /nonexistent/lp -d office");
}

// A command that never ends is stopped after the timeout instead of holding the program.
TEST_F(PrinterChannelTest, CommandThatNeverEndsIsStopped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        lpt1_.SetFaultHandler([](std::string_view message) {
          std::fprintf(stderr, "[%.*s] ", static_cast<int>(message.size()), message.data());
          return false;
        });
        lpt1_.BindCommand("sleep 100");
        PrintReport(1);
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault),
      "\\[Printer error: the command did not finish\\] Runtime error 160 during print of sleep "
      "100");
}

// What a command says on its standard error is read while it runs and only its end kept:
// a flood of it (5 MB, here under a limit of 1 MiB on every file the program makes) neither
// piles up nor stalls the command, and its last line still explains the failure.
TEST_F(PrinterChannelTest, AFloodOnTheCommandsErrorsKeepsOnlyTheirEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rlimit small{};
        small.rlim_cur = small.rlim_max = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        lpt1_.SetFaultHandler([](std::string_view message) {
          std::fprintf(stderr, "[%.*s] ", static_cast<int>(message.size()), message.data());
          return false;
        });
        lpt1_.BindCommand(
            "{ head -c 5000000 /dev/zero | tr '\\0' x; echo; echo 'lp: out of paper'; } >&2; "
            "exit 2");
        PrintReport(1);
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault),
      "\\[Printer error: the command ended with status 2: lp: out of paper\\] Runtime error 160");
}

class FailAfterPart : public sys::Env {
 public:
  FailAfterPart() { sys::SetEnv(this); }
  ~FailAfterPart() override { sys::SetEnv(nullptr); }
  // Writes half of what is asked, then fails once with a full disk.
  ssize_t Write(int fd, const void* buf, size_t n) override {
    if (++calls_ == 2) {
      errno = ENOSPC;
      return -1;
    }
    return Env::Write(fd, buf, calls_ == 1 ? n / 2 : n);
  }

 private:
  int calls_ = 0;
};

// A report given up at the prompt (disk full) does not leave a fragment for the next report
// to be glued to: a file is as it was before the report, a FIFO's line is ended.
TEST_F(PrinterChannelTest, CancelledReportLeavesTheFileAsBefore) {
  const std::string path = dir_.File("LPT1.TXT");
  lpt1_.Bind(path);
  const std::string one = PrintReport(1, "one");
  GTEST_FLAG_SET(death_test_style, "fast");  // the parent reads the file the child left
  EXPECT_EXIT(
      {
        FailAfterPart io;
        lpt1_.SetFaultHandler([](std::string_view) { return false; });
        PrintReport(3, "two");
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault), "Runtime error 160 during write");
  EXPECT_EQ(report_test::ReadFile(path), one);
  lpt1_.Bind(path);  // the next run
  const std::string three = PrintReport(1, "three");
  EXPECT_EQ(report_test::ReadFile(path), one + three);
}

TEST_F(PrinterChannelTest, CancelledReportEndsItsLineOnAFifo) {
  const std::string fifo = MakeFifo("LPT1.TXT");
  FifoReader reader(fifo);
  reader.Start();
  lpt1_.Bind(fifo);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        FailAfterPart io;
        lpt1_.SetFaultHandler([](std::string_view) { return false; });
        lpt1_.WriteLine("abcdefgh");
        lpt1_.Flush();
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault), "Runtime error 160");
  EXPECT_EQ(reader.Wait(7), "abcde\r\n");
}

}  // namespace
