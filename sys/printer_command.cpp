// The printer channel as a command (TALLYWICK_PRINTER, e.g. "lp -d office"): each report is
// spooled to an anonymous file, which becomes the command's standard input once the report is
// complete. The command line is the user's own and runs with /bin/sh -c; the report only
// ever reaches it as input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/printer.h"
#include "sys/printer_output.h"
#include "sys/utf8.h"

extern char** environ;

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

PrinterFault CommandFault(std::string message) {
  return {kDeviceWriteFault, "print", std::move(message)};
}

// Attributes of the child: a session of its own, so it has no controlling terminal to draw
// on or take keys from and can be stopped as a group; the default action for the signals
// the program itself handles or blocks.
class SpawnSetup {
 public:
  // Its errors go to `errors` (or with its output to /dev/null when that is -1).
  SpawnSetup(int input, int errors) {
    posix_spawn_file_actions_init(&files_);
    posix_spawn_file_actions_adddup2(&files_, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files_, errors >= 0 ? errors : STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_init(&attr_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH,
                          SIGCHLD, SIGTTIN, SIGTTOU}) {
      sigaddset(&defaults, sig);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&files_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* Files() const { return &files_; }
  const posix_spawnattr_t* Attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t files_{};
  posix_spawnattr_t attr_{};
};

// The standard error of one run of the command: a pipe, read while the command runs, of
// which only the last few lines are kept for the message (a command may say gigabytes).
// The command is the user's, but what it says is still input: what cannot be shown is
// blanked out.
class ErrorsPipe {
 public:
  ErrorsPipe() {
    int fds[2];
    if (Os().Pipe(fds) != 0) return;
    read_ = fds[0];
    write_ = fds[1];
    Os().SetNonBlocking(read_, true);
  }
  ~ErrorsPipe() {
    CloseWriteEnd();
    if (read_ >= 0) Os().Close(read_);
  }
  ErrorsPipe(const ErrorsPipe&) = delete;
  ErrorsPipe& operator=(const ErrorsPipe&) = delete;

  // The end the command writes to; -1 when there is no pipe.
  int WriteEnd() const { return write_; }
  // The command has it: this process keeps only the end it reads.
  void CloseWriteEnd() {
    if (write_ >= 0) Os().Close(write_);
    write_ = -1;
  }

  // Waits up to `pause` for the command to say something, then takes what it said.
  void Drain(std::chrono::milliseconds pause) {
    if (read_ < 0) {
      const timespec sleep{0, static_cast<long>(pause.count()) * 1'000'000};
      ::nanosleep(&sleep, nullptr);
      return;
    }
    pollfd p{read_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(pause.count())) <= 0) return;
    char buf[65536];
    // A bounded share each time: a writer faster than this loop must not hold it.
    for (int reads = 0; reads < 16; ++reads) {
      const ssize_t got = Os().Read(read_, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;  // all of it for now, or the end
      tail_.append(buf, static_cast<std::size_t>(got));
      if (tail_.size() > kKept) tail_.erase(0, tail_.size() - kKept);
    }
  }

  std::string LastLine() const {
    constexpr std::size_t kLongest = 120;
    std::string tail = tail_;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
      tail.pop_back();
    std::string line = tail.substr(tail.find_last_of('\n') + 1);  // npos + 1 is 0
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    line = ValidUtf8(line);
    if (line.size() > kLongest) {
      std::size_t cut = kLongest;
      while (cut > 0 && IsUtf8Continuation(static_cast<uint8_t>(line[cut]))) --cut;
      line.resize(cut);
    }
    return line;
  }

 private:
  static constexpr std::size_t kKept = 4096;  // the last lines, whatever came before

  int read_ = -1;
  int write_ = -1;
  std::string tail_;
};

class Command : public PrinterOutput {
 public:
  Command(std::string command, std::chrono::milliseconds timeout)
      : command_(std::move(command)), timeout_(timeout) {}
  ~Command() override {
    if (spool_ >= 0) Os().Close(spool_);
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  PrinterFault Write(const char* data, std::size_t size, std::size_t& done) override {
    if (spool_ < 0) {
      spool_ = Os().MemoryFile("tallywick-report");
      if (spool_ < 0) return {kDeviceWriteFault, "write", std::strerror(errno)};
    }
    while (done < size) {
      const ssize_t put = Os().Write(spool_, data + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return {kDeviceWriteFault, "write", std::strerror(put == 0 ? ENOSPC : errno)};
      done += static_cast<std::size_t>(put);
      spooled_ = true;
    }
    return {};
  }

  PrinterFault EndReport() override {
    if (!spooled_) return {};
    if (Os().LSeek(spool_, 0, SEEK_SET) != 0) return CommandFault(std::strerror(errno));
    PrinterFault fault = Run();
    if (!fault) Clear();
    return fault;
  }

  void Abandon() override { Clear(); }

  bool IsOpen() const override { return spool_ >= 0; }

 private:
  PrinterFault Run() {
    // What the command says on its standard error explains a failure.
    ErrorsPipe errors;
    const SpawnSetup setup(spool_, errors.WriteEnd());
    std::string shell = "sh", dashC = "-c", line = command_;
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
    pid_t pid = -1;
    if (const int err = posix_spawn(&pid, "/bin/sh", setup.Files(), setup.Attr(), argv, environ);
        err != 0) {
      return CommandFault(std::string("cannot start the command: ") + std::strerror(err));
    }
    errors.CloseWriteEnd();
    int status = 0;
    const Clock::time_point deadline = Clock::now() + timeout_;
    // A command that is done at once is not worth a word on the screen; after that the
    // user is asked a few times a second.
    const Clock::time_point start = Clock::now();
    std::chrono::milliseconds nextAsk{100};
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      if (done < 0 && errno != EINTR) return CommandFault(std::strerror(errno));
      const bool late = Clock::now() >= deadline;
      bool givenUp = false;
      if (!late && waited >= nextAsk) {
        givenUp = !KeepWaiting();
        nextAsk = waited + kPrinterWaitSlice;
      }
      // A command that never ends (or never reads) must not hold the program; the user
      // may give it up sooner.
      if (late || givenUp) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return late ? CommandFault("the command did not finish") : PrinterFault::Cancelled();
      }
      errors.Drain(std::chrono::milliseconds(5));
    }
    // What it said just before it ended; a child of it that keeps the pipe open is not
    // waited for.
    errors.Drain(std::chrono::milliseconds(0));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    std::string message =
        WIFEXITED(status) ? "the command ended with status " + std::to_string(WEXITSTATUS(status))
                          : "the command ended by signal " + std::to_string(WTERMSIG(status));
    const std::string said = errors.LastLine();
    if (!said.empty()) message += ": " + said;
    return CommandFault(std::move(message));
  }

  void Clear() {
    spooled_ = false;
    if (spool_ < 0) return;
    if (Os().FTruncate(spool_, 0) != 0 || Os().LSeek(spool_, 0, SEEK_SET) != 0) {
      Os().Close(spool_);  // a fresh spool at the next report
      spool_ = -1;
    }
  }

  std::string command_;
  std::chrono::milliseconds timeout_;
  int spool_ = -1;
  bool spooled_ = false;  // the report in progress has bytes in the spool
};

}  // namespace

std::unique_ptr<PrinterOutput> CommandOutput(std::string command,
                                             std::chrono::milliseconds timeout) {
  return std::make_unique<Command>(std::move(command), timeout);
}

}  // namespace sys
