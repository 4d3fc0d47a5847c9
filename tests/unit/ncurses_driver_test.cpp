// The ncurses driver on a pseudo-terminal: what reaches the terminal, and what the
// terminal's bytes become.
#include "tv/drivers/ncurses_driver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <memory>
#include <string>

#include "sys/run_error.h"

namespace {

// Bytes of a pseudo-terminal arrive in the order they were written, so whatever was sent before
// this marker is read before it. The control bytes at its ends keep it apart from text the tests
// draw.
constexpr std::string_view kMarker = "\x02tw-end-of-output\x03";

// The test plays the terminal: the driver works on the slave end, the test reads and types at the
// master end. before_ keeps the terminal modes found before a driver touched them, which the
// restore tests compare with.
class PtyDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    // The driver goes first, while the descriptors it was given are still open.
    driver_.reset();
    close(master_);
    close(slave_);
  }

  // Kept out of SetUp because some tests build a driver for another terminal type or run it in a
  // child process.
  void Start() { driver_ = std::make_unique<TNcursesDriver>(slave_, slave_, "xterm-256color"); }

  // Everything the terminal received since the last call: a marker written after it shows
  // where it ends.
  std::string Received() { return ReadUntilMarker(slave_); }

  std::string ReadUntilMarker(int writeFd) {
    EXPECT_EQ(write(writeFd, kMarker.data(), kMarker.size()), static_cast<ssize_t>(kMarker.size()));
    return ReadUntil(kMarker);
  }

  // Returns what came before `end` and drops `end` itself; bytes after it stay in buffer_ for the
  // next call. The buffer is searched before polling, so text already read is not waited for.
  // Polling in steps of 100 ms lets the ten-second limit take effect on a silent terminal, which
  // is recorded as a failure and gives an empty string.
  std::string ReadUntil(std::string_view end) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      const size_t at = buffer_.find(end);
      if (at != std::string::npos) {
        std::string out = buffer_.substr(0, at);
        buffer_.erase(0, at + end.size());
        return out;
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) buffer_.append(buf, static_cast<size_t>(n));
      }
    }
    ADD_FAILURE() << "the terminal never received " << testing::PrintToString(std::string(end));
    return {};
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  TEvent NextEvent() {
    TEvent e;
    EXPECT_TRUE(driver_->GetEvent(e, 5000));
    return e;
  }

  // Each byte fills one cell, and x is not checked against the width, so the caller keeps the text
  // inside its row.
  static void Put(TScreenBuffer& screen, int x, int y, std::string_view cp437, uint8_t attr) {
    for (char c : cp437) screen.At(x++, y) = {static_cast<uint8_t>(c), attr};
  }
  // A blank 80 x 25 picture with `cp437` at (x, y).
  static TScreenBuffer Picture(int x, int y, std::string_view cp437, uint8_t attr) {
    TScreenBuffer screen;
    screen.Resize(80, 25);
    Put(screen, x, y, cp437, attr);
    return screen;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  std::string buffer_;
  std::unique_ptr<TNcursesDriver> driver_;
};

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

TEST_F(PtyDriverTest, ShowsGlyphsThenSendsOnlyWhatChanged) {
  Start();
  const std::string start = Received();
  EXPECT_TRUE(Contains(start, "\x1b[?1049h")) << "alternate screen";
  EXPECT_TRUE(Contains(start, "\x1b[?1000h\x1b[?1002h\x1b[?1006h")) << "mouse reporting";
  EXPECT_EQ(driver_->ScreenSize(), (TPoint{80, 25}));
  EXPECT_TRUE(driver_->HasColors());

  // The glyph bytes 0x01, 0x7F and 0x1B are control codes to a terminal, so they have to go out as
  // the Unicode characters they picture. A raw 0x1B followed by the next escape sequence would
  // show as two ESC bytes in a row.
  TScreenBuffer screen =
      Picture(0, 0, "\xC9\xCD\x01\x7F\x1B", 0x1F);  // frame corner, line, ☺, ⌂, ←
  Put(screen, 10, 5, "Balance", 0x70);
  driver_->Flush(screen);
  const std::string first = Received();
  EXPECT_TRUE(Contains(first, "╔═☺⌂←")) << testing::PrintToString(first);
  EXPECT_TRUE(Contains(first, "Balance"));
  EXPECT_FALSE(Contains(first, "\x1b\x1b")) << "a data byte reached the terminal raw";
  // 0x1F is ink 15 on background 1. The bright ink goes out as 97, and DOS blue, 1, is 4 in ANSI
  // order, hence 44.
  EXPECT_TRUE(Contains(first, "\x1b[97m") && Contains(first, "\x1b[44m")) << "white on blue";

  // One changed cell needs little more than a cursor move and the character; the limit of 40 bytes
  // below leaves no room for a repaint of the 2000 cells.
  screen.At(1, 0).Char = 'A';
  driver_->Flush(screen);
  const std::string second = Received();
  EXPECT_TRUE(Contains(second, "A"));
  EXPECT_FALSE(Contains(second, "╔") || Contains(second, "Balance"));
  EXPECT_LT(second.size(), 40u) << testing::PrintToString(second);

  driver_->Flush(screen);
  EXPECT_EQ(Received(), "") << "nothing changed, nothing sent";
}

TEST_F(PtyDriverTest, WideCharactersOfPathsReachTheTerminalWhole) {
  Start();
  // wcwidth answers by the locale of the process, so the test is skipped where this character is
  // not known to take two columns.
  if (wcwidth(0x5BB6) != 2) GTEST_SKIP() << "no UTF-8 locale that knows CJK widths";
  Received();
  TScreenBuffer screen = Picture(0, 0, "", 0x07);
  TDrawBuffer b;
  b.MoveChar(0, ' ', 0x07, 80);
  // Two characters of two columns each fill cells 10 to 13, which puts the left half of 計 at cell
  // 12.
  ASSERT_EQ(b.MoveUtf8(10, "\xE5\xAE\xB6\xE8\xA8\x88", 0x07, 4), 4);  // 家計
  std::copy_n(b.Data(), 80, &screen.At(0, 3));
  screen.At(79, 4) = {'?', 0x07, 0x5BB6};  // a left half cut off at the last column
  driver_->Flush(screen);
  const std::string first = Received();
  EXPECT_TRUE(Contains(first, "\xE5\xAE\xB6\xE8\xA8\x88")) << testing::PrintToString(first);
  EXPECT_EQ(first.find("\xE5\xAE\xB6"), first.rfind("\xE5\xAE\xB6"))
      << "the half at the last column was sent";

  // Cell 13 keeps the right half of 計, now without its left one, and the driver must not send the
  // character for it.
  screen.At(12, 3) = {'x', 0x07};  // over the left half of 計
  driver_->Flush(screen);
  const std::string second = Received();
  EXPECT_TRUE(Contains(second, "x")) << testing::PrintToString(second);
  EXPECT_FALSE(Contains(second, "\xE8\xA8\x88"));
  EXPECT_LT(second.size(), 40u) << testing::PrintToString(second);
}

TEST_F(PtyDriverTest, ColoursFollowTheTerminal) {
  struct Case {
    const char* term;
    bool noColor;
    bool hasColors;
    // The ink is in the low four bits, the background in the high four. With eight colours, 0xF0
    // loses the bright bit of background 15 and leaves 7, hence 47m, and ink 15 of 0x1F becomes 7
    // with bold.
    uint8_t attr;
    std::string_view expected;
  };
  const Case cases[] = {
      {"xterm-256color", false, true, 0x1F, "\x1b[97m"},         // bright white ink
      {"xterm-256color", false, true, 0x4E, "\x1b[41m"},         // DOS red is ANSI red
      {"linux", false, true, 0x1F, "1m\x0f\x1b[37m\x1b[44mOk"},  // 8 colours: bold
      {"linux", false, true, 0xF0, "\x1b[30m\x1b[47m"},          // no bright background
      {"xterm-256color", true, false, 0x70, "\x1b[0;7m"},        // NO_COLOR: reverse
      {"xterm-256color", true, false, 0x0F, "\x1b[0;1m"},        // bold
  };
  for (const Case& c : cases) {
    // NO_COLOR is set just while the driver is built, so the constructor has to take note of it,
    // and later cases do not inherit it.
    if (c.noColor) setenv("NO_COLOR", "1", 1);
    driver_ = std::make_unique<TNcursesDriver>(slave_, slave_, c.term);
    unsetenv("NO_COLOR");
    Received();
    EXPECT_EQ(driver_->HasColors(), c.hasColors) << c.term;
    driver_->Flush(Picture(3, 3, "Ok", c.attr));
    const std::string out = Received();
    EXPECT_TRUE(Contains(out, c.expected))
        << c.term << " " << int{c.attr} << ": " << testing::PrintToString(out);
    // The assignment above builds the new driver before it drops an old one. Two would then hold
    // the terminal at once, so the old one is ended here and its closing output read away.
    driver_.reset();
    Received();
  }
}

TEST_F(PtyDriverTest, CursorShownOnlyWhereAsked) {
  Start();
  Received();
  TScreenBuffer screen;
  screen.Resize(80, 25);
  screen.CursorVisible = true;
  // Positions count from zero and the terminal counts from one, row first: x 4, y 2 becomes row 3,
  // column 5.
  screen.CursorPos = {4, 2};
  driver_->Flush(screen);
  const std::string shown = Received();
  EXPECT_TRUE(Contains(shown, "\x1b[3;5H")) << testing::PrintToString(shown);
  EXPECT_TRUE(Contains(shown, "\x1b[?25h"));
  // No cell differs from the last flush, so the cursor's state alone must make the driver send
  // something.
  screen.CursorVisible = false;
  driver_->Flush(screen);
  EXPECT_TRUE(Contains(Received(), "\x1b[?25l"));
}

TEST_F(PtyDriverTest, RestoreLeavesTheTerminalAsFoundAndResumeTakesItBack) {
  Start();
  driver_->Flush(Picture(0, 0, "Hello", 0x1E));
  Received();
  // Line mode being off while the driver runs shows that the modes did change; otherwise finding
  // them equal after Restore would prove nothing.
  termios during{};
  tcgetattr(slave_, &during);
  EXPECT_FALSE(during.c_lflag & ICANON);

  driver_->Restore();
  const std::string out = Received();
  // The mouse modes are switched off in the reverse of the order in which the start switched them
  // on.
  EXPECT_TRUE(Contains(out, "\x1b[?1006l\x1b[?1002l\x1b[?1000l")) << "mouse off";
  EXPECT_TRUE(Contains(out, "\x1b[?25h")) << "cursor visible";
  EXPECT_TRUE(Contains(out, "\x1b[?1049l")) << "main screen back";
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);

  driver_->Restore();
  EXPECT_EQ(Received(), "") << "a second Restore does nothing";

  // No Flush follows, so the driver has to repaint from the picture it kept itself.
  driver_->Resume();
  const std::string back = Received();
  EXPECT_TRUE(Contains(back, "\x1b[?1049h"));
  EXPECT_TRUE(Contains(back, "Hello")) << "the picture is drawn again";
  EXPECT_TRUE(Contains(back, "\x1b[?1000h"));
}

TEST_F(PtyDriverTest, RunTimeErrorHookRestores) {
  Start();
  Received();
  // The call goes through sys and not through driver_, so the driver must have registered itself,
  // and must withdraw when it is destroyed or the second call would reach a dead object.
  sys::CallRestoreHook();
  EXPECT_TRUE(Contains(Received(), "\x1b[?1000l"));
  driver_.reset();
  sys::CallRestoreHook();  // the driver is gone: nothing to do, nothing to crash
}

// A terminal that cannot place the cursor would show only scraps of the screen while keys act
// on unseen dialogs: it is refused, like an unknown one, before anything reaches it.
TEST_F(PtyDriverTest, TerminalsThatCannotPlaceTheCursorAreRefused) {
  const struct {
    const char* term;
    const char* message;
  } cases[] = {
      {"dumb", "terminal type cannot address the cursor: dumb"},
      {"no-such-terminal", "unknown terminal type no-such-terminal"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // A refusal ends the process, so the constructor runs in a child of the test; the child must
    // exit with status 1 and its stderr must match the message.
    EXPECT_EXIT(TNcursesDriver(slave_, slave_, c.term), testing::ExitedWithCode(1), c.message);
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_FALSE(Contains(Received(), "\x1b[")) << "nothing was drawn";
  }
}

TEST_F(PtyDriverTest, KeysAndMouseFromTheTerminal) {
  Start();
  Received();
  struct Case {
    std::string_view bytes;
    uint16_t key;
  };
  // In the xterm sequences the modifier 5 means Ctrl and 3 means Alt, and ESC directly before a
  // letter is Alt with that letter. The bytes C3 A9 are é, which CP437 has at 0x82.
  const Case keys[] =
      {
          {"\x1b[1;5P", kbCtrlF1},   {"\x1b[1;3R", kbAltF3}, {"\x1bx", kbAltX},
          {"\x1b[5;5~", kbCtrlPgUp}, {"\xc3\xa9", 0x0082},   {"\r", kbEnter},
          {"\x1b", kbEsc},  // alone: Esc after the short wait
      };
  for (const Case& c : keys) {
    Type(c.bytes);
    const TEvent e = NextEvent();
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(e.KeyDown.KeyCode, c.key) << testing::PrintToString(std::string(c.bytes));
  }
  // A character CP437 lacks is refused: the next key is what comes out.
  Type(
      "\xe2\x82\xac"
      "b");
  EXPECT_EQ(NextEvent().KeyDown.KeyCode, CharKey('b'));

  // Three reports of button, column and row, counted from one; M ends a press and m a release, and
  // button 65 is the wheel turning down. Column 3, row 2 thus becomes (2, 1), and column 7, row 9
  // becomes (6, 8).
  Type("\x1b[<0;3;2M\x1b[<0;3;2m\x1b[<65;7;9M");
  TEvent e = NextEvent();
  EXPECT_EQ(e.What, evMouseDown);
  EXPECT_EQ(e.Mouse.Where, (TPoint{2, 1}));
  EXPECT_EQ(NextEvent().What, evMouseUp);
  e = NextEvent();
  EXPECT_EQ(e.What, evMouseWheel);
  EXPECT_EQ(e.Mouse.Wheel, 1);
  EXPECT_EQ(e.Mouse.Where, (TPoint{6, 8}));

  EXPECT_FALSE(driver_->GetEvent(e, 0)) << "nothing typed, nothing read";
}

TEST_F(PtyDriverTest, ResizeAtAnyTimeToAnySize) {
  Start();
  Received();
  TScreenBuffer screen = Picture(70, 20, "corner", 0x1F);
  driver_->Flush(screen);
  Received();

  for (const TPoint size : {TPoint{100, 30}, TPoint{1, 1}, TPoint{20, 5}}) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(size.x);
    ws.ws_row = static_cast<unsigned short>(size.y);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    // openpty does not make this the controlling terminal of the test process, so the kernel's own
    // SIGWINCH would not arrive here.
    raise(SIGWINCH);
    EXPECT_EQ(NextEvent().What, evScreenResize);
    EXPECT_EQ(driver_->ScreenSize(), size);
    // The framework may flush its old picture before it catches up with the new size;
    // either way the whole screen is painted anew.
    driver_->Flush(screen);
    EXPECT_TRUE(Contains(Received(), "\x1b[H\x1b[2J")) << size.x << "x" << size.y;
  }
  // The picture now takes the last size of the loop, as the framework's would after the resize
  // event.
  screen.Resize(20, 5);
  Put(screen, 0, 0, "again", 0x1F);
  driver_->Flush(screen);
  EXPECT_TRUE(Contains(Received(), "again"));
}

// A child process runs the driver on the pseudo-terminal and is stopped or ended by
// signals; the terminal must come back each time.
class PtySignalTest : public PtyDriverTest {
 protected:
  // The child draws once and then obeys keys: 'e' ends it with run-time error 101, 'f' flushes and
  // writes the marker as an answer. Its endless loop keeps it from returning into the test. The
  // parent returns once the first picture has been drawn and read away, so later output belongs to
  // the test.
  void StartChild() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      setpgid(0, 0);  // a job of its own, so that a stop really stops it
      close(ready[0]);
      dup2(slave_, STDERR_FILENO);  // error reports land on the terminal too
      TNcursesDriver driver(slave_, slave_, "xterm-256color");
      const TScreenBuffer screen = Picture(0, 0, "child", 0x1F);
      driver.Flush(screen);
      // This byte tells the parent that the driver is running; a signal sent sooner could hit a
      // child that has not taken the terminal yet.
      if (write(ready[1], "r", 1) != 1) _exit(2);
      for (;;) {
        TEvent e;
        if (!driver.GetEvent(e, -1) || e.What != evKeyDown) continue;
        if (e.KeyDown.KeyCode == 'e') sys::RunError(101, "write", "HOUSEHLD.CKB");
        if (e.KeyDown.KeyCode == 'f') {
          driver.Flush(screen);
          if (write(slave_, kMarker.data(), kMarker.size()) < 0) _exit(3);
        }
      }
    }
    // With its own write end closed, the parent's read returns 0 if the child dies early, instead
    // of waiting for ever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    Received();
  }
  // Ends a child that a failed assertion left behind; SIGKILL works on a stopped one too. Tests
  // set child_ to -1 once they have reaped it, so that its number is not waited for or killed
  // again.
  void TearDown() override {
    if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    PtyDriverTest::TearDown();
  }
  // Terminal modes belong to the terminal and not to a process, so the parent can read through its
  // own slave_ what the child left.
  void ExpectRestored(const std::string& out) {
    EXPECT_TRUE(Contains(out, "\x1b[?1006l\x1b[?1002l\x1b[?1000l")) << testing::PrintToString(out);
    EXPECT_TRUE(Contains(out, "\x1b[?25h"));
    EXPECT_TRUE(Contains(out, "\x1b[?1049l"));
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
  }
  pid_t child_ = -1;
};

TEST_F(PtySignalTest, EndingSignalsRestoreTheTerminalAndEndTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    StartChild();
    kill(child_, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child_, &status, 0), child_);
    child_ = -1;
    // The child must die of the signal itself, so that whoever waits for it sees the true cause
    // and not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    // The parent's open slave_ keeps the pseudo-terminal alive, so the output is still there after
    // the child has gone.
    ExpectRestored(Received());
  }
}

TEST_F(PtySignalTest, RunTimeErrorRestoresBeforeItsReport) {
  StartChild();
  Type("e");
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, 0), child_);
  child_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101);
  const std::string out = Received();
  ExpectRestored(out);
  const size_t report = out.find("Runtime error 101");
  ASSERT_NE(report, std::string::npos) << testing::PrintToString(out);
  EXPECT_LT(out.find("\x1b[?1049l"), report) << "the report must land on the main screen";
}

TEST_F(PtySignalTest, StopLeavesTheScreenAndContinueTakesItBack) {
  StartChild();
  kill(child_, SIGTSTP);
  int status = 0;
  // Without WUNTRACED, waitpid would not report the stop and would wait for the child to end.
  ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
  ASSERT_TRUE(WIFSTOPPED(status));
  ExpectRestored(Received());

  kill(child_, SIGCONT);
  // A marker written by the parent could land in the middle of what the resuming child sends, so
  // the wait is for the child's own mouse sequence, which comes after the picture.
  const std::string back = ReadUntil("\x1b[?1000h");
  EXPECT_TRUE(Contains(back, "\x1b[?1049h"));
  EXPECT_TRUE(Contains(back, "child")) << "the picture is drawn again";
  Type("f");  // the child answers once it reads keys again
  ReadUntil(kMarker);
  kill(child_, SIGTERM);
  ASSERT_EQ(waitpid(child_, &status, 0), child_);
  child_ = -1;
}

TEST_F(PtySignalTest, CtrlZStopsAfterTheKeysBeforeItAndFgShowsTheScreenAgain) {
  StartChild();
  Type("f\x1a");  // a key, then Ctrl-Z, in one read: the key is answered before the stop
  ReadUntil(kMarker);
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  ExpectRestored(Received());

  kill(child_, SIGCONT);
  const std::string back = ReadUntil("\x1b[?1000h");
  EXPECT_TRUE(Contains(back, "\x1b[?1049h"));
  EXPECT_TRUE(Contains(back, "child")) << "the picture is drawn again";
  Type("f");
  ReadUntil(kMarker);
  kill(child_, SIGTERM);
  ASSERT_EQ(waitpid(child_, &status, 0), child_);
  child_ = -1;
}

}  // namespace
