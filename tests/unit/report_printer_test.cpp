// The printer channel: line ends, code page conversion, appending, writing in blocks, and
// what a failed write does (the Retry/Cancel prompt, then a run-time error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "report_records.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/printer.h"
#include "sys/run_error.h"

namespace {

// Fails the next `failures` writes with `err`; counts every write.
class FailingOps : public sys::Env {
 public:
  FailingOps(int failures, int err) : failures_(failures), err_(err) { sys::SetEnv(this); }
  ~FailingOps() override { sys::SetEnv(nullptr); }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    ++writes;
    if (failures_ > 0) {
      --failures_;
      errno = err_;
      return -1;
    }
    return Env::Write(fd, buf, n);
  }
  int writes = 0;

 private:
  int failures_;
  int err_;
};

class PrinterTest : public ::testing::Test {
 protected:
  report_test::PrinterFile file_;
  sys::Printer& lpt1_ = sys::Lpt1();
};

TEST_F(PrinterTest, LinesEndWithCrLfAndAreWrittenAsUtf8) {
  lpt1_.WriteLine("plain");
  lpt1_.WriteLine("");
  lpt1_.WriteLine("Caf\x82 \xC4\xC4 \xB0 \x01");
  lpt1_.Flush();
  EXPECT_EQ(file_.Contents(), "plain\r\n\r\nCaf\u00e9 \u2500\u2500 \u2591 \u263A\r\n");
}

// A line built in the channel's own buffer goes out as WriteLine would send it, code page
// conversion included, among lines written the usual way.
TEST_F(PrinterTest, LinesBuiltInPlaceAreWrittenLikeAnyOther) {
  const std::string lines[] = {"before", "", "Caf\x82 \xC4\xC4 " + std::string(40, 'x'), "after"};
  std::string expected;
  for (const std::string& line : lines) {
    char* at = lpt1_.BeginLine(line.size() + 10);
    std::memcpy(at, line.data(), line.size());
    lpt1_.EndLine(at + line.size());
    lpt1_.WriteLine(line);
    expected += sys::Cp437ToUtf8(line) + "\r\n" + sys::Cp437ToUtf8(line) + "\r\n";
  }
  lpt1_.Flush();
  EXPECT_EQ(file_.Contents(), expected);
}

// A line longer than a whole block, far beyond what is kept pending, still goes out whole.
TEST_F(PrinterTest, LineLongerThanABlockIsWrittenWhole) {
  std::string big(3 * sys::Printer::kBlockSize, '\xB0');
  big[5] = 'a';
  lpt1_.WriteLine("first");
  lpt1_.WriteLine(big);
  lpt1_.WriteLine("last");
  lpt1_.Flush();
  EXPECT_EQ(file_.Contents(), "first\r\n" + sys::Cp437ToUtf8(big) + "\r\nlast\r\n");
}

// Every byte, placed at every position of an 8-byte group and in the tail: lines of plain
// ASCII go out as they are, any other byte (the edges of the printable range included)
// is converted, so the file holds exactly what the code page conversion gives.
TEST_F(PrinterTest, EveryByteAtEveryPositionIsConvertedAsTheCodePageSays) {
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    for (const std::size_t at : {0u, 3u, 7u, 8u, 15u, 17u}) {
      std::string line(18, 'a');
      line[at] = static_cast<char>(b);
      lpt1_.WriteLine(line);
      expected += sys::Cp437ToUtf8(line) + "\r\n";
    }
  }
  lpt1_.Flush();
  EXPECT_EQ(file_.Contents(), expected);
}

TEST_F(PrinterTest, OpensAtTheFirstFlushAndAppends) {
  lpt1_.WriteLine("one");
  EXPECT_FALSE(lpt1_.IsOpen());
  EXPECT_EQ(access(file_.Path().c_str(), F_OK), -1);  // nothing printed yet: no file
  lpt1_.Flush();
  EXPECT_TRUE(lpt1_.IsOpen());
  // A second report, and a later run binding the same file, add to what is there.
  lpt1_.WriteLine("two");
  lpt1_.Flush();
  lpt1_.Bind(file_.Path());
  lpt1_.WriteLine("three");
  lpt1_.Flush();
  EXPECT_EQ(file_.Contents(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(PrinterTest, WritesInBlocksAndLosesNothing) {
  FailingOps ops(0, 0);
  const std::string line(78, 'x');
  const std::size_t perLine = line.size() + 2;
  const std::size_t lines = 3 * sys::Printer::kBlockSize / perLine + 7;
  for (std::size_t i = 0; i < lines; ++i) lpt1_.WriteLine(line);
  EXPECT_GE(ops.writes, 2);
  EXPECT_LE(ops.writes, 3);
  EXPECT_LT(lpt1_.Pending(), sys::Printer::kBlockSize);
  lpt1_.Flush();
  EXPECT_EQ(lpt1_.Pending(), 0u);
  EXPECT_EQ(file_.Contents().size(), lines * perLine);
}

TEST_F(PrinterTest, RetryWritesAgainUntilItSucceeds) {
  std::vector<std::string> prompts;
  lpt1_.SetFaultHandler([&](std::string_view message) {
    prompts.emplace_back(message);
    return true;  // Retry
  });
  FailingOps ops(2, ENOSPC);
  lpt1_.WriteLine("first");
  lpt1_.WriteLine("second");
  lpt1_.Flush();
  EXPECT_EQ(prompts, (std::vector<std::string>(2, "Printer error: No space left on device")));
  EXPECT_EQ(ops.writes, 3);
  EXPECT_EQ(file_.Contents(), "first\r\nsecond\r\n");
}

void ShowRestored() {
  const char note[] = "terminal restored\n";
  (void)!write(STDERR_FILENO, note, sizeof note - 1);
}

TEST_F(PrinterTest, CancelEndsWithRunTimeErrorAfterRestoringTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        sys::SetRestoreHook(&ShowRestored);
        int asked = 0;
        lpt1_.SetFaultHandler([&](std::string_view) { return ++asked < 2; });  // Retry, Cancel
        FailingOps ops(100, EIO);
        lpt1_.WriteLine("lost");
        lpt1_.Flush();
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault),
      "terminal restored\nRuntime error 160 during write of .*LPT1.TXT");
}

TEST_F(PrinterTest, FileThatCannotBeOpenedEndsWithItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> prompts;
        lpt1_.SetFaultHandler([&](std::string_view m) {
          prompts.emplace_back(m);
          return prompts.size() < 3;
        });
        lpt1_.Bind("/nonexistent-dir/LPT1.TXT");
        lpt1_.WriteLine("x");
        lpt1_.Flush();
      },
      testing::ExitedWithCode(2), "Runtime error 2 during open of /nonexistent-dir/LPT1.TXT");
}

TEST_F(PrinterTest, WithoutAHandlerAFailureEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FailingOps ops(1, ENOSPC);
        lpt1_.WriteLine("x");
        lpt1_.Flush();
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault), "Runtime error 160");
}

}  // namespace
