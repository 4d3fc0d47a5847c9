#include "common/data_dir.h"

#include <cstdlib>
#include <string_view>

#include "common/globals.h"
#include "sys/folders.h"
#include "sys/path_names.h"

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

namespace {

// A bin folder holds programs only, in every install layout (/usr/bin, ~/.local/bin).
bool IsBinFolder(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const std::string name = sys::BaseName(d);
  return name == "bin" || name == "sbin";
}

}  // namespace

std::string ChooseDataDir(const std::string& programPath) {
  std::string beside = DataDirFor(programPath);
  const std::size_t dirLength = beside.size() - std::string_view("CHKFILES").size();
  const std::string programDir = dirLength == 0 ? std::string(".") : beside.substr(0, dirLength);
  if (sys::IsFolder(beside) || (sys::CanWriteFolder(programDir) && !IsBinFolder(programDir))) {
    return beside;
  }
  const std::string user = UserDataDir();
  return user.empty() ? beside : user;
}
