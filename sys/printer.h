#pragma once
// The printer channel LPT1: a text stream appended to a file (LPT1.TXT in the data
// directory, given by the program). Lines end with CR LF; CP437 text is written as UTF-8.
// Lines are collected and written in large blocks; Flush writes what is pending. A failed
// open or write asks the registered fault handler (the framework's Retry/Cancel prompt);
// Retry tries again, Cancel ends the program with a run-time error.
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// The DOS run-time error for a device that refuses a write.
inline constexpr int kDeviceWriteFault = 160;

// Shown `message`, answers true to try again and false to give up.
using PrinterFaultHandler = std::function<bool(std::string_view message)>;

class Printer {
 public:
  Printer() = default;
  // Writes what is still pending, without asking anyone on failure, and closes.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Names the file the channel appends to; the file is opened at the first Flush.
  // A file already open is flushed and closed first.
  void Bind(std::string path);
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Without a handler a failure ends the program at once.
  void SetFaultHandler(PrinterFaultHandler handler) { handler_ = std::move(handler); }

  // Queues one line (CP437 bytes, no line end); writes a block when enough is pending.
  void WriteLine(std::string_view cp437);
  // Writes everything pending. Returns only once it is all written.
  void Flush();
  std::size_t Pending() const { return buffer_.size(); }

  // Pending bytes above which WriteLine writes a block.
  static constexpr std::size_t kBlockSize = 64 * 1024;

 private:
  // Both return 0 or the errno of the failure.
  int TryOpen();
  int TryWrite();
  // Asks the handler about `err`; returns only for Retry.
  void Fault(int err, int code, std::string_view operation);
  void CloseQuietly();

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t written_ = 0;  // bytes of buffer_ already out (a partial write)
  PrinterFaultHandler handler_;
};

// The program's one printer channel.
Printer& Lpt1();

}  // namespace sys
