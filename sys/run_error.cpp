#include "sys/run_error.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace sys {

namespace {
RestoreHook restoreHook = nullptr;
}

void SetRestoreHook(RestoreHook hook) {
  restoreHook = hook;
}

void CallRestoreHook() {
  if (restoreHook != nullptr) restoreHook();
}

void RunError(int code, std::string_view operation, std::string_view file) {
  CallRestoreHook();
  std::string line = "Runtime error " + std::to_string(code);
  if (!operation.empty()) line.append(" during ").append(operation);
  if (!file.empty()) line.append(" of ").append(file);
  line += '\n';
  std::fflush(nullptr);
  // Straight to the descriptor, and around sys::Env: the report must get out even if stdio
  // is in a bad state or a test's environment fails every write.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // No destructors or exit handlers: the program is in the middle of a failed operation.
  _exit(code);
}

}  // namespace sys
