#pragma once
// The arguments of the upgrade program: none, or the data folder (`--data DIR`).
#include <string>
#include <vector>

namespace upgrade {

struct UpgradeArgs {
  enum Action { kRun, kHelp, kRefused } What = kRun;
  std::string DataDir;  // empty: TALLYWICK_DATA, else the default rule
  std::string Error;    // kRefused: what was wrong
};

// `args` without the program name. Anything but --data DIR (or --data=DIR) is refused, so a
// mistyped option never starts the renames.
UpgradeArgs ParseUpgradeArgs(const std::vector<std::string>& args);

// The usage, naming the program as it was started (`upgrade` or `tallywick-upgrade`).
std::string UpgradeUsage(const std::string& program);

}  // namespace upgrade
