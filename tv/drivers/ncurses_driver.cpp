#include "tv/drivers/ncurses_driver.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/run_error.h"
// Last: it brings curses, which defines many short macros.
#include "tv/drivers/ncurses_impl.h"

namespace {

// Button presses and releases, drags, SGR coordinates (any width).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  // ncurses answers (char*)-1 for a capability that is not a string.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool NamesUtf8(const char* name) {
  if (name == nullptr) return false;
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return lower.find("utf8") != std::string::npos;
}

// The character type of the user's locale (only LC_CTYPE: numbers and dates are the
// program's own); true when it is UTF-8. A UTF-8 locale the system does not have is the
// UTF-8 variant of C, as the terminal it names speaks UTF-8; any other character set stays,
// and the screen is drawn in it (narrow_glyphs.h).
bool UseTerminalCharacterType() {
  const char* set = std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  const char* named = std::getenv("LC_ALL");
  if (named == nullptr || *named == '\0') named = std::getenv("LC_CTYPE");
  if (named == nullptr || *named == '\0') named = std::getenv("LANG");
  if (set == nullptr && NamesUtf8(named)) std::setlocale(LC_CTYPE, "C.UTF-8");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

[[noreturn]] void NoTerminal(const char* why, const char* detail) {
  std::fprintf(stderr, "%s: %s%s\n", program_invocation_short_name, why, detail);
  std::exit(1);
}

// Keys that the terminal description names, for terminals whose sequences the built-in
// decoding does not know.
struct CapabilityKey {
  const char* name;
  uint16_t key;
};
constexpr CapabilityKey kCapabilityKeys[] = {
    {"kcuu1", kbUp},        {"kcud1", kbDown},     {"kcub1", kbLeft},      {"kcuf1", kbRight},
    {"khome", kbHome},      {"kend", kbEnd},       {"kpp", kbPgUp},        {"knp", kbPgDn},
    {"kich1", kbIns},       {"kdch1", kbDel},      {"kcbt", kbShiftTab},   {"kbs", kbBack},
    {"kent", kbEnter},      {"kUP", kbShiftUp},    {"kDN", kbShiftDown},   {"kLFT", kbShiftLeft},
    {"kRIT", kbShiftRight}, {"kLFT5", kbCtrlLeft}, {"kRIT5", kbCtrlRight}, {"kHOM5", kbCtrlHome},
    {"kEND5", kbCtrlEnd},   {"kPRV5", kbCtrlPgUp}, {"kNXT5", kbCtrlPgDn},  {"kf11", kbF11},
    {"kf12", kbF12},
};

TNcursesDriver* activeDriver = nullptr;

void RestoreActiveDriver() {
  if (activeDriver != nullptr) activeDriver->Restore();
}

}  // namespace

void TNcursesDriver::Impl::Open(const char* termType) {
  utf8 = UseTerminalCharacterType();
  if (termType == nullptr || *termType == '\0') NoTerminal("TERM is not set", "");
  if (tcgetattr(outFd, &original) != 0) NoTerminal("not a terminal", "");
  // Our handlers go in before ncurses starts, so that it keeps its own out.
  signals = std::make_unique<TTerminalSignals>(outFd, original);
  const int inDup = fcntl(inFd, F_DUPFD_CLOEXEC, 0);
  const int outDup = fcntl(outFd, F_DUPFD_CLOEXEC, 0);
  in = inDup >= 0 ? fdopen(inDup, "r") : nullptr;
  out = outDup >= 0 ? fdopen(outDup, "w") : nullptr;
  if (in == nullptr || out == nullptr) NoTerminal("cannot use the terminal: ", strerror(errno));
  use_tioctl(TRUE);  // the size from the terminal, even if LINES and COLUMNS are exported
  screen = newterm(termType, out, in);
  if (screen == nullptr) NoTerminal("unknown terminal type ", termType);
  set_term(screen);
  // Windows and dialogs are drawn at places on the screen: a terminal that cannot move its
  // cursor (dumb, a printing terminal) would show only scraps while keys act unseen.
  if (Capability("cup").empty()) {
    endwin();
    delscreen(screen);
    screen = nullptr;
    NoTerminal("terminal type cannot address the cursor: ", termType);
  }
  SetUpModes();
  SetUpKeys();
  SetUpColors();
  SetUpGlyphs();
  const std::string mouseCap = Capability("kmous");
  mouse = !mouseCap.empty() || std::strncmp(termType, "xterm", 5) == 0;
  Enter();
}

void TNcursesDriver::Impl::SetUpModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // never abandon an update for pending input: we read the input ourselves
  set_escdelay(25);
  // raw() leaves input translations on: Enter must arrive as CR and bytes with all 8 bits.
  termios t{};
  if (tcgetattr(outFd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(outFd, TCSANOW, &t);
  }
  def_prog_mode();
}

void TNcursesDriver::Impl::SetUpKeys() {
  auto add = [this](const char* name, uint16_t key) {
    std::string seq = Capability(name);
    if (!seq.empty() && DecodeKeySequence(seq) == kbNoKey) keys.Add(std::move(seq), key);
  };
  for (const CapabilityKey& ck : kCapabilityKeys) add(ck.name, ck.key);
  // kf1..kf10, then xterm's numbering of the modified ones: +12 Shift, +24 Ctrl, +48 Alt.
  for (int i = 0; i < 10; ++i) {
    const auto step = static_cast<uint16_t>(i << 8);
    const std::array<std::pair<int, uint16_t>, 4> groups = {
        {{1, kbF1}, {13, kbShiftF1}, {25, kbCtrlF1}, {49, kbAltF1}}};
    for (const auto& [first, code] : groups) {
      const std::string name = "kf" + std::to_string(first + i);
      add(name.c_str(), static_cast<uint16_t>(code + step));
    }
  }
}

void TNcursesDriver::Impl::SetUpColors() {
  const char* noColor = std::getenv("NO_COLOR");
  const bool wanted = noColor == nullptr || *noColor == '\0';
  if (wanted && has_colors() && start_color() == OK && COLORS >= 8) {
    // Every cell names its colours; pair 0 stays the terminal's own, which makes the
    // reset ncurses sends after each update shorter.
    use_default_colors();
    colors.Reset(COLORS >= 16 ? TColorMode::kColors16 : TColorMode::kColors8, COLOR_PAIRS);
  } else {
    colors.Reset(TColorMode::kMono, 0);
  }
}

void TNcursesDriver::Impl::UpdateResetBytes() {
  std::string bytes;
  if (mouse) bytes += kMouseOff;
  bytes += Capability("sgr0");
  const std::string cup = Capability("cup");
  if (!cup.empty()) {
    const char* s = tiparm(cup.c_str(), LINES - 1, 0);
    if (s != nullptr) bytes += s;
  }
  bytes += "\r\n";
  bytes += Capability("cnorm");
  bytes += Capability("rmcup");
  signals->SetResetBytes(bytes);
}

bool TNcursesDriver::Impl::UpdateSize() {
  winsize ws{};
  if (ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
  resize_term(ws.ws_row, ws.ws_col);
  UpdateResetBytes();
  return true;
}

// Takes the terminal: program modes, the alternate screen, the whole picture again, mouse.
void TNcursesDriver::Impl::Enter() {
  UpdateSize();
  UpdateResetBytes();
  cursorShape = -1;
  Repaint();
  if (mouse) WriteAll(outFd, kMouseOn);
  mouseTracker.Reset();
  active = true;
  signals->SetInScreen(true);
}

void TNcursesDriver::Impl::HandleSignals() {
  if (signals->TakeResume() && active) {
    // Back from a stop: the shell had the terminal; take it again as at the start.
    endwin();
    repaintAll = true;
    if (UpdateSize()) {
      TEvent e;
      e.What = evScreenResize;
      events.push_back(e);
    }
    Enter();
  }
  if (signals->TakeStop()) stopWanted = true;
  if (signals->TakeResize()) {
    UpdateSize();
    repaintAll = true;
    clearScreen = true;
    TEvent e;
    e.What = evScreenResize;
    events.push_back(e);
  }
}

void TNcursesDriver::Impl::Decode(int64_t now) {
  TInputToken t;
  while (input.Next(now, t)) {
    TEvent e;
    if (t.kind == TInputToken::kKey && t.key == kbCtrlZ && TTerminalSignals::CanStop()) {
      // Ctrl-Z suspends, as the terminal's own line discipline would outside raw mode.
      events.push_back(TEvent{});
    } else if (t.kind == TInputToken::kKey) {
      e.What = evKeyDown;
      e.KeyDown.KeyCode = t.key;
      events.push_back(e);
    } else if (t.kind == TInputToken::kMouse &&
               mouseTracker.Translate(t.mouse, NowMs(), {COLS, LINES}, e)) {
      events.push_back(e);
    }
  }
}

bool TNcursesDriver::Impl::PopEvent(TEvent& event) {
  if (events.empty()) return false;
  event = events.front();
  events.pop_front();
  if (event.What != evNothing) return true;
  stopWanted = true;
  return false;
}

// How long to sleep: until the end of an incomplete sequence, the next mouse auto-repeat or
// the caller's deadline, whichever comes first; -1 for no limit.
int TNcursesDriver::Impl::WaitMs(int64_t deadline) const {
  int64_t wakeAt = deadline;
  auto earliest = [&wakeAt](int64_t t) {
    if (t >= 0 && (wakeAt < 0 || t < wakeAt)) wakeAt = t;
  };
  earliest(input.DeadlineMs());
  earliest(mouseTracker.NextAutoMs());
  return wakeAt < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, wakeAt - NowMs()));
}

// Sleeps until input or a signal, at most `waitMs`; true when bytes were read.
bool TNcursesDriver::Impl::ReadInput(int waitMs) {
  std::array<pollfd, 2> fds{{{inFd, POLLIN, 0}, {signals->WakeFd(), POLLIN, 0}}};
  const int ready = poll(fds.data(), fds[1].fd >= 0 ? 2 : 1, waitMs);
  if (ready < 0 && errno != EINTR) TerminalLost();
  if (ready <= 0) return false;
  if (fds[1].revents & POLLIN) signals->DrainWake();
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
  char buf[4096];
  const ssize_t n = read(inFd, buf, sizeof buf);
  if (n > 0) {
    input.Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs());
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) TerminalLost();
  return false;
}

// What the passing of time brings: a lone Esc or a cut-off sequence, a mouse auto-repeat.
void TNcursesDriver::Impl::TimedEvents(int64_t now) {
  Decode(now);
  TEvent autoEvent;
  if (mouseTracker.Auto(now, autoEvent)) events.push_back(autoEvent);
}

// The terminal went away (hang-up, closed pseudo-terminal): nothing more can be read or
// shown. Every change is already on disk, so the program ends as a hang-up ends it.
void TNcursesDriver::Impl::TerminalLost() {
  TTerminalSignals::LeaveScreenNow();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void TNcursesDriver::Impl::Close() {
  if (screen != nullptr) {
    delscreen(screen);
    screen = nullptr;
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) std::fclose(out);
  in = out = nullptr;
  signals.reset();
  if (ownsFd) close(inFd);
}

TNcursesDriver::TNcursesDriver() : impl_(std::make_unique<Impl>()) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    impl_->inFd = STDIN_FILENO;
    impl_->outFd = STDOUT_FILENO;
  } else {
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) NoTerminal("no terminal to run in: ", strerror(errno));
    impl_->inFd = impl_->outFd = fd;
    impl_->ownsFd = true;
  }
  impl_->Open(std::getenv("TERM"));
  activeDriver = this;
  sys::SetRestoreHook(&RestoreActiveDriver);
}

TNcursesDriver::TNcursesDriver(int inFd, int outFd, const char* termType)
    : impl_(std::make_unique<Impl>()) {
  impl_->inFd = inFd;
  impl_->outFd = outFd;
  impl_->Open(termType);
  activeDriver = this;
  sys::SetRestoreHook(&RestoreActiveDriver);
}

TNcursesDriver::~TNcursesDriver() {
  Restore();
  if (activeDriver == this) activeDriver = nullptr;
  impl_->Close();
}

TPoint TNcursesDriver::ScreenSize() {
  return {std::max(1, COLS), std::max(1, LINES)};
}

void TNcursesDriver::Flush(const TScreenBuffer& screen) {
  Impl& d = *impl_;
  if (!d.active) return;
  d.PutChanged(screen);
  if (d.clearScreen) {
    clearok(curscr, TRUE);
    d.clearScreen = false;
  }
  d.cursorPos = screen.CursorPos;
  d.wantedShape = 0;
  if (screen.CursorVisible && screen.CursorPos.x >= 0 && screen.CursorPos.y >= 0 &&
      screen.CursorPos.x < screen.Width() && screen.CursorPos.y < screen.Height()) {
    d.wantedShape = screen.CursorInsert ? 2 : 1;
  }
  d.Update();
}

bool TNcursesDriver::GetEvent(TEvent& event, int timeoutMs) {
  Impl& d = *impl_;
  const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    d.HandleSignals();
    if (d.stopWanted) {
      d.stopWanted = false;
      Suspend();
      continue;
    }
    d.Decode(NowMs());
    if (d.PopEvent(event)) return true;
    if (d.stopWanted) continue;
    if (d.ReadInput(d.WaitMs(deadline))) continue;
    const int64_t now = NowMs();
    d.TimedEvents(now);
    if (d.events.empty() && deadline >= 0 && now >= deadline) {
      d.HandleSignals();
      if (d.events.empty()) return false;
    }
  }
}

void TNcursesDriver::Restore() {
  Impl& d = *impl_;
  if (!d.active) return;
  d.active = false;
  d.signals->SetInScreen(false);
  if (d.mouse) WriteAll(d.outFd, kMouseOff);
  endwin();
}

// Between two events, so that whatever the program was doing is done: the terminal goes back
// to the shell, the program stops, and once continued (fg) it takes the terminal again and
// shows the same screen.
void TNcursesDriver::Suspend() {
  if (!impl_->active) return;
  Restore();
  TTerminalSignals::StopNow();
  Resume();
}

void TNcursesDriver::Resume() {
  Impl& d = *impl_;
  if (d.active) return;
  d.repaintAll = true;
  if (d.UpdateSize()) {
    TEvent e;
    e.What = evScreenResize;
    d.events.push_back(e);
  }
  d.Enter();
}

bool TNcursesDriver::HasColors() {
  return impl_->colors.Mode() != TColorMode::kMono;
}
