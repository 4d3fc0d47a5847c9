// upgrade: renames the data files of the previous release to the names tallywick uses.
#include <cstdio>
#include <string>

#include "common/globals.h"
#include "sys/dos.h"
#include "sys/standard_fds.h"
#include "upgrade/key_wait.h"
#include "upgrade/rename_steps.h"

namespace {

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main() {
  sys::OpenMissingStandardFds();
  Say("tallywick Personal Bookkeeping Version 2.0 Upgrade Utility");
  Say("");
  Say("This program will change pre-V2.0 data files to V2.0 compatible");
  Say("names.  Checkbook filenames will become CHKBK001.CKB and so forth.");
  Say("");
  Say("Press any key to continue");
  std::fflush(stdout);
  WaitForKey();

  ComputeDataDir();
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
