// upgrade: renames the data files of the previous release to the names tallywick uses.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/globals.h"
#include "sys/dos.h"
#include "sys/path_names.h"
#include "sys/standard_fds.h"
#include "upgrade/key_wait.h"
#include "upgrade/rename_steps.h"
#include "upgrade/upgrade_args.h"

namespace {

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

std::string ProgramName(const char* argv0) {
  const std::string path = argv0 != nullptr ? argv0 : "upgrade";
  return sys::BaseName(path);
}

// A relative folder is taken from where the program was started.
std::string Absolute(std::string dir) {
  if (!dir.starts_with('/')) dir = sys::GetCurDir() + "/" + dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  sys::OpenMissingStandardFds();
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  const upgrade::UpgradeArgs args =
      upgrade::ParseUpgradeArgs(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (args.What == upgrade::UpgradeArgs::kHelp) {
    std::fputs(upgrade::UpgradeUsage(program).c_str(), stdout);
    return 0;
  }
  if (args.What == upgrade::UpgradeArgs::kRefused) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), args.Error.c_str(),
                 upgrade::UpgradeUsage(program).c_str());
    return 2;
  }
  Say("tallywick Personal Bookkeeping Version 2.0 Upgrade Utility");
  Say("");
  Say("This program will change pre-V2.0 data files to V2.0 compatible");
  Say("names.  Checkbook filenames will become CHKBK001.CKB and so forth.");
  Say("");
  Say("Press any key to continue");
  std::fflush(stdout);
  WaitForKey();

  const char* env = std::getenv("TALLYWICK_DATA");
  if (!args.DataDir.empty()) {
    DataDir = Absolute(args.DataDir);
  } else if (env != nullptr && *env != '\0') {
    DataDir = Absolute(env);
  } else {
    ComputeDataDir();
  }
  // Without the data directory the plain names below would reach files of whatever
  // directory happens to be current: rename nothing there.
  if (sys::ChDir(DataDir) != 0) {
    std::fprintf(stderr, "Cannot find the data directory %s\n", DataDir.c_str());
    return 0;
  }
  upgrade::RenameDataFiles(Say);
  sys::ChDir("..");
  std::fflush(stdout);
  return 0;
}
