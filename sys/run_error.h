#pragma once
// The run-time error exit: restores the terminal, prints "Runtime error N" with the
// operation and the file to standard error, exits with status N.
#include <string_view>

namespace sys {

[[noreturn]] void RunError(int code, std::string_view operation, std::string_view file);

// The UI registers how to put the terminal back before the report is printed.
// The hook must be safe to call more than once.
using RestoreHook = void (*)();
void SetRestoreHook(RestoreHook hook);
void CallRestoreHook();

}  // namespace sys
