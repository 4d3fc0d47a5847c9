#pragma once
// The printer channel LPT1: a text stream appended to a file, FIFO or device (LPT1.TXT in
// the data directory, given by the program), or a command that takes each finished report on
// its standard input. Lines end with CR LF; CP437 text is written as UTF-8. Lines are
// collected and written in large blocks; Flush ends a report. A failed open or write asks
// the registered fault handler (the framework's Retry/Cancel prompt); Retry tries again,
// Cancel leaves the printer file at a line end and ends the program with a run-time error.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sys/printer_output.h"

namespace sys {

// The DOS run-time error for a device that refuses a write.
inline constexpr int kDeviceWriteFault = 160;

// Shown `message`, answers true to try again and false to give up.
using PrinterFaultHandler = std::function<bool(std::string_view message)>;
// Given the bytes of the report sent so far, answers true to go on waiting for the printer.
using PrinterWaitHandler = std::function<bool(std::size_t sent)>;

// True when every byte is printable ASCII (0x20..0x7E), which is its own UTF-8.
bool IsPlainAscii(std::string_view s);

class Printer {
 public:
  Printer() = default;
  // Writes what is still pending, without asking anyone on failure, and closes.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Names the file the channel appends to; the file is opened when the first block goes out.
  // A report in progress is finished and the file closed first.
  void Bind(std::string path);
  // Sends each report to `command` (run with /bin/sh -c) in place of a file.
  void BindCommand(std::string command);
  // The file or command, as the run-time error names it.
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return output_ && output_->IsOpen(); }
  // How long a printer may take nothing (a full FIFO, a busy device, a command still running)
  // before it counts as failed. Applies from the next Bind.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  static constexpr std::chrono::milliseconds kDefaultTimeout{30'000};

  // Without a handler a failure ends the program at once.
  void SetFaultHandler(PrinterFaultHandler handler) { handler_ = std::move(handler); }
  // Asked while the printer keeps the program waiting (a full FIFO, a command still running),
  // a few times a second, with the bytes of the report sent so far; false gives the report
  // up: it ends at a line end where it can, its remaining lines are dropped, and the next
  // Flush ends it without a word. The program goes on.
  void SetWaitHandler(PrinterWaitHandler handler) { waitHandler_ = std::move(handler); }
  // Whether the report in progress was given up.
  bool Cancelled() const { return cancelled_; }

  // Queues one line (CP437 bytes, no line end); writes a block when enough is pending.
  void WriteLine(std::string_view cp437);
  // Queues one line of UTF-8 text (a path), written as it is; a malformed byte becomes '?'.
  void WriteUtf8Line(std::string_view utf8);
  // The same for a line built in place, which saves copying it: BeginLine gives room for
  // `maxBytes` CP437 bytes, the line is written there, and EndLine, given its end, queues
  // it. Nothing else may touch the channel in between.
  char* BeginLine(std::size_t maxBytes) {
    // Room for the line as UTF-8 too, so that it can be converted where it stands.
    const std::size_t room = kMaxUtf8PerByte * maxBytes + kLineEndSize;
    if (capacity_ - size_ < room) Reserve(room);
    return buffer_.get() + size_;
  }
  void EndLine(const char* end) {
    char* const line = buffer_.get() + size_;
    const auto size = static_cast<std::size_t>(end - line);
    // Report lines are nearly all plain ASCII, which is its own UTF-8.
    char* const p = IsPlainAscii({line, size}) ? line + size : ToUtf8InPlace(line, size);
    p[0] = '\r';
    p[1] = '\n';
    size_ = static_cast<std::size_t>(p + kLineEndSize - buffer_.get());
    if (size_ >= kBlockSize) WritePending();
  }
  // Ends the report: writes everything pending and hands the report to the printer.
  // Returns only once it is all out.
  void Flush();
  std::size_t Pending() const { return size_; }

  // Pending bytes above which WriteLine writes a block: large, since every block costs
  // system calls (the write, and the signal mask around it) while a whole report is a few
  // megabytes at most.
  static constexpr std::size_t kBlockSize = std::size_t{1024} * 1024;
  // The UTF-8 of a CP437 byte takes at most this many bytes.
  static constexpr std::size_t kMaxUtf8PerByte = 3;
  // CR LF.
  static constexpr std::size_t kLineEndSize = 2;

 private:
  // The `size` CP437 bytes at `line` replaced by their UTF-8, for which there is room;
  // returns its end.
  static char* ToUtf8InPlace(char* line, std::size_t size);
  // Makes room for `bytes` more after what is pending.
  void Reserve(std::size_t bytes);
  // Writes what is pending, asking about each failure.
  void WritePending();
  void ClearPending();
  // Asks the handler about `fault`; returns only for Retry, or when the report was given up
  // while it waited.
  void Fault(const PrinterFault& fault);
  void Unbind();
  // A new output for path_, asking waitHandler_ while it waits.
  void MakeOutput(bool command);
  bool KeepWaiting() const;

  std::string path_;
  std::unique_ptr<PrinterOutput> output_;
  std::chrono::milliseconds timeout_ = kDefaultTimeout;
  // Not a std::string: lines are built straight into it, and growing a string would first
  // fill the room with zeros.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;      // bytes pending in buffer_
  std::size_t capacity_ = 0;  // bytes buffer_ holds
  std::size_t written_ = 0;   // bytes of buffer_ already out (a partial write)
  PrinterFaultHandler handler_;
  PrinterWaitHandler waitHandler_;
  std::size_t sent_ = 0;    // bytes of the report in progress out before buffer_'s
  bool cancelled_ = false;  // the report in progress was given up
};

// The program's one printer channel.
Printer& Lpt1();

}  // namespace sys
