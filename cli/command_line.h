#pragma once
// `tallywick` with arguments: help, version, the data directory, import and export.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Exit statuses of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line (`args` without the program name); DataDir must already hold the
// default. Returns false when the full-screen program is to run (DataDir then set from
// --data or TALLYWICK_DATA); otherwise true with the exit status in `exitCode`.
bool RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    int& exitCode);

}  // namespace cli
