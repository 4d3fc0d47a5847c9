/*
 * Scans the command line once from left to right, stopping at the first help option or refusal,
 * and supplies the usage text for both outcomes.
 */
#include "upgrade/upgrade_args.h"

namespace upgrade {

UpgradeArgs ParseUpgradeArgs(const std::vector<std::string>& args) {
  UpgradeArgs out;
  const auto refuse = [&](std::string error) {
    out.What = UpgradeArgs::kRefused;
    out.Error = std::move(error);
    return out;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.What = UpgradeArgs::kHelp;
      return out;
    }
    std::string dir;
    if (a == "--data") {
      if (i + 1 >= args.size()) return refuse("--data needs a directory");
      // The next argument is taken whatever it looks like, so "--data --help" names a folder
      // "--help".
      dir = args[++i];
    } else if (a.starts_with("--data=")) {
      dir = a.substr(7);
    } else {
      return refuse("unknown argument " + a);
    }
    // Catches both "--data=" and an empty separate argument.
    if (dir.empty()) return refuse("--data needs a directory");
    // A repeated option overwrites the earlier folder.
    out.DataDir = dir;
  }
  return out;
}

std::string UpgradeUsage(const std::string& program) {
  return "Usage: " + program +
         " [--data DIR]\n"
         "Renames the data files of tallywick 1 in the data folder to the names tallywick 2\n"
         "uses. The data folder is --data, else $TALLYWICK_DATA, else the one tallywick uses.\n";
}

}  // namespace upgrade
