// The printer channel as a stream appended to LPT1.TXT: a regular file, a FIFO that a
// spooler reads, a character device, or the user's own symlink to any of them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "sys/printer.h"
#include "sys/printer_output.h"

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

PrinterFault WriteFault(int err) {
  return {kDeviceWriteFault, "write", std::strerror(err)};
}

// A FIFO whose reader has gone raises SIGPIPE at the write, which would end the program with
// the terminal left raw. While this is alive the signal is blocked, and one raised meanwhile
// is taken back, so the write fails with EPIPE and the user is asked instead.
class SigPipeBlocked {
 public:
  SigPipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigPipeBlocked() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigPipeBlocked(const SigPipeBlocked&) = delete;
  SigPipeBlocked& operator=(const SigPipeBlocked&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t old_{};
  bool wasPending_ = false;
};

class Stream : public PrinterOutput {
 public:
  Stream(std::string path, std::chrono::milliseconds timeout)
      : path_(std::move(path)), timeout_(timeout) {}
  ~Stream() override { Close(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  PrinterFault Write(const char* data, std::size_t size, std::size_t& done) override {
    if (fd_ < 0) {
      if (const int err = Open(); err != 0) return OpenFault(err);
    }
    SigPipeBlocked guard;
    if (!inReport_) {
      inReport_ = true;
      struct stat st {};
      reportStart_ = regular_ && Os().FStat(fd_, &st) == 0 ? st.st_size : -1;
      // A report given up while the reader took nothing could not end its line then.
      owesLineEnd_ = lastByte_ != '\n' && !regular_;
    }
    if (owesLineEnd_) {
      std::size_t ended = 0;
      if (PrinterFault fault = Put("\r\n", 2, ended); fault) return fault;
      owesLineEnd_ = false;
    }
    return Put(data, size, done);
  }

  PrinterFault EndReport() override {
    inReport_ = false;
    return {};
  }

  void Abandon() override {
    if (!inReport_) return;
    inReport_ = false;
    if (fd_ >= 0 && regular_ && reportStart_ >= 0) {
      // The file as it was before the report.
      if (Os().FTruncate(fd_, reportStart_) == 0) lastByte_ = '\n';
      return;
    }
    // What went out cannot be taken back: at least end its line, if the device (or the
    // FIFO's next reader, a spooler that appends) takes it now.
    if (lastByte_ != '\n' && (fd_ >= 0 || Open() == 0)) {
      SigPipeBlocked guard;
      if (Os().Write(fd_, "\r\n", 2) == 2) lastByte_ = '\n';
    }
  }

  bool IsOpen() const override { return fd_ >= 0; }

 private:
  // Writes data[done..size), waiting while the printer has no room.
  PrinterFault Put(const char* data, std::size_t size, std::size_t& done) {
    Clock::time_point deadline = Clock::now() + timeout_;
    while (done < size) {
      const ssize_t put = Os().Write(fd_, data + done, size - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
        lastByte_ = data[done - 1];
        deadline = Clock::now() + timeout_;  // the limit is on a printer that takes nothing
        continue;
      }
      const int err = put == 0 ? ENOSPC : errno;
      if (err == EINTR) continue;
      if (err == EAGAIN) {
        // A full FIFO or a busy device: wait for room, but not for ever.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return {kDeviceWriteFault, "write", "Not ready"};
        if (!KeepWaiting()) return PrinterFault::Cancelled();
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min(left, kPrinterWaitSlice).count()));
        continue;
      }
      // A reader that has gone or a device that failed: Retry opens it afresh.
      if (!regular_) Close();
      return WriteFault(err);
    }
    return {};
  }

  int Open() {
    // O_NONBLOCK: a FIFO without a reader or a busy device fails at once instead of holding
    // the program in open(). Looked up in the data folder held open, never through a link
    // another user could have made (the user's own link to a device is followed).
    const HeldFolder folder(DirName(path_));
    if (!folder.IsOpen()) return errno != 0 ? errno : EIO;
    const int fd = OpenInFolder(folder, BaseName(path_),
                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                kDataFileMode);
    if (fd < 0) return errno != 0 ? errno : EIO;
    struct stat st {};
    int err = Os().FStat(fd, &st) != 0 ? errno : 0;
    // In a folder others share, a file or FIFO another user made would take the reports
    // to them.
    if (err == 0 && folder.Shared() && !S_ISCHR(st.st_mode) && st.st_uid != ::geteuid())
      err = EACCES;
    if (err != 0) {
      Os().Close(fd);
      return err;
    }
    fd_ = fd;
    regular_ = S_ISREG(st.st_mode);
    return 0;
  }

  // A FIFO nobody has open for reading refuses a writer (ENXIO, "No such device or
  // address"): the user is told what to do about it.
  PrinterFault OpenFault(int err) const {
    PrinterFault fault{CodeFromErrno(err), "open", std::strerror(err)};
    struct stat st {};
    const std::string name = BaseName(path_);
    if (err == ENXIO && Os().Stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      fault.prompt = "Nothing is reading " + name + " (a FIFO): start the printer program";
    } else if ((err == ELOOP || err == EACCES) && Os().LStat(path_.c_str(), &st) == 0) {
      // A link refused by this program (or by the kernel's rule for sticky folders).
      if (S_ISLNK(st.st_mode)) {
        fault.prompt = name + " is a symbolic link another user may have made: not followed";
      } else if (st.st_uid != ::geteuid()) {
        fault.prompt = name + " belongs to another user: reports are not written there";
      }
    }
    return fault;
  }

  void Close() {
    if (fd_ >= 0) Os().Close(fd_);
    fd_ = -1;
  }

  std::string path_;
  std::chrono::milliseconds timeout_;
  int fd_ = -1;
  bool regular_ = false;
  bool inReport_ = false;
  off_t reportStart_ = -1;    // size of a regular file when the report began
  char lastByte_ = '\n';      // the last byte that went out
  bool owesLineEnd_ = false;  // the report starts by ending the line of one given up
};

}  // namespace

std::unique_ptr<PrinterOutput> StreamOutput(std::string path, std::chrono::milliseconds timeout) {
  return std::make_unique<Stream>(std::move(path), timeout);
}

}  // namespace sys
