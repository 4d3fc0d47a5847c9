#pragma once
// Where the printer channel's bytes go: a stream appended to a file, FIFO or device (LPT1.TXT),
// or a command (lp, lpr) that takes each finished report on its standard input. Nothing here
// ever waits without a limit: opens do not block, and a destination that takes nothing for
// the whole timeout counts as a failure. Every call they make on a descriptor goes through
// sys::Env, where a test can fail it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace sys {

// What went wrong, for the Retry/Cancel prompt and, once given up, the run-time error.
struct PrinterFault {
  PrinterFault() = default;
  PrinterFault(int c, std::string op, std::string msg)
      : code(c), operation(std::move(op)), message(std::move(msg)) {}
  int code = 0;  // the run-time error code; 0 when nothing failed
  std::string operation;
  std::string message;  // after "Printer error: "
  // What the prompt shows in place of "Printer error: " and the message, when set.
  std::string prompt;
  bool cancelled = false;  // the user gave the report up while it waited: no failure
  explicit operator bool() const { return code != 0 || cancelled; }
  static PrinterFault Cancelled() {
    PrinterFault f;
    f.cancelled = true;
    return f;
  }
};

// Asked again and again while an output waits for its printer: true to go on waiting,
// false when the report is given up.
using PrinterWait = std::function<bool()>;

// How long an output waits between two questions.
inline constexpr std::chrono::milliseconds kPrinterWaitSlice{50};

class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  // Sends data[done..size) of the report in progress, advancing `done` as bytes go out, so a
  // retry after a failure goes on where it stopped.
  virtual PrinterFault Write(const char* data, std::size_t size, std::size_t& done) = 0;
  // Everything of the report has been written: it goes to the printer now.
  virtual PrinterFault EndReport() = 0;
  // The report was given up at the prompt: what it left must not run into the next one.
  virtual void Abandon() = 0;
  virtual bool IsOpen() const = 0;

  void SetWait(PrinterWait wait) { wait_ = std::move(wait); }

 protected:
  bool KeepWaiting() const { return !wait_ || wait_(); }

 private:
  PrinterWait wait_;
};

std::unique_ptr<PrinterOutput> StreamOutput(std::string path, std::chrono::milliseconds timeout);
std::unique_ptr<PrinterOutput> CommandOutput(std::string command,
                                             std::chrono::milliseconds timeout);

}  // namespace sys
