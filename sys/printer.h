#pragma once
// The printer channel LPT1: a text stream appended to a file (LPT1.TXT in the data
// directory, given by the program). Lines end with CR LF; CP437 text is written as UTF-8.
// Lines are collected and written in large blocks; Flush writes what is pending. A failed
// open or write asks the registered fault handler (the framework's Retry/Cancel prompt);
// Retry tries again, Cancel ends the program with a run-time error.
#include <cstddef>
#include <functional>
#include <memory>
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
  // The same for a line built in place, which saves copying it: BeginLine gives room for
  // `maxBytes` CP437 bytes, the line is written there, and EndLine, given its end, queues
  // it. Nothing else may touch the channel in between.
  char* BeginLine(std::size_t maxBytes);
  void EndLine(const char* end);
  // Writes everything pending. Returns only once it is all written.
  void Flush();
  std::size_t Pending() const { return size_; }

  // Pending bytes above which WriteLine writes a block.
  static constexpr std::size_t kBlockSize = 64 * 1024;

 private:
  // Makes room for `bytes` more after what is pending.
  void Reserve(std::size_t bytes);
  // Both return 0 or the errno of the failure.
  int TryOpen();
  int TryWrite();
  // Asks the handler about `err`; returns only for Retry.
  void Fault(int err, int code, std::string_view operation);
  void CloseQuietly();

  std::string path_;
  int fd_ = -1;
  // Not a std::string: lines are built straight into it, and growing a string would first
  // fill the room with zeros.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;      // bytes pending in buffer_
  std::size_t capacity_ = 0;  // bytes buffer_ holds
  std::size_t written_ = 0;   // bytes of buffer_ already out (a partial write)
  PrinterFaultHandler handler_;
};

// The program's one printer channel.
Printer& Lpt1();

}  // namespace sys
