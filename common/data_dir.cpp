#include "common/data_dir.h"

#include <cstdlib>

#include "common/globals.h"
#include "sys/folders.h"

std::string UserDataDir() {
  // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = sys::HomeDir();
    if (home.empty()) return "";
    base = home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  return base + "/tallywick/CHKFILES";
}

std::string ChooseDataDir(const std::string& programPath) {
  const std::string beside = DataDirFor(programPath);
  const std::string programDir = beside.substr(0, beside.size() - std::string("CHKFILES").size());
  if (sys::IsFolder(beside) || sys::CanWriteFolder(programDir.empty() ? "." : programDir)) {
    return beside;
  }
  const std::string user = UserDataDir();
  return user.empty() ? beside : user;
}
