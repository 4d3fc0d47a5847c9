/*
 * Checks folder paths and makes missing ones through Os(), and finds the user's home. No state is
 * kept between calls, so an answer can be out of date once it is used. IsFolder serves both the
 * write check and the climb in MkDirWithParents; FolderProblem calls Stat itself because it needs
 * errno.
 */
#include "sys/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys/dos.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace sys {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return Os().Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanWriteFolder(const std::string& path) {
  return IsFolder(path) && Os().Access(path.c_str(), W_OK | X_OK) == 0;
}

std::string FolderProblem(const std::string& path) {
  struct stat st {};
  if (Os().Stat(path.c_str(), &st) != 0) {
    switch (errno) {
      case ENOENT:
        return "does not exist";
      case ENOTDIR:
        return "does not exist (a part of its path is not a folder)";
      case EACCES:
        return "cannot be reached (access denied)";
      default:
        return std::string("cannot be reached (") + std::strerror(errno) + ")";
    }
  }
  if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a folder";
  if (S_ISREG(st.st_mode)) return "is a file, not a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a folder";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a folder";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  // Only search permission is asked: a folder that is read-only for the user still gives the empty
  // answer.
  if (Os().Access(path.c_str(), X_OK) != 0) {
    return "cannot be entered (access denied)";
  }
  return "";
}

int MkDirWithParents(const std::string& path) {
  // The missing folders, deepest last; "/" and existing ones are left as they are.
  std::vector<std::string> missing;
  // With only /a there, /a/b/c gives {/a/b/c, /a/b}; the loop below makes /a/b and leaves entry 0
  // to the final MkDir.
  for (std::string dir = path; !dir.empty() && dir != "/" && !IsFolder(dir);) {
    missing.push_back(dir);
    if (dir.find('/') == std::string::npos) break;
    dir = DirName(dir);
  }
  if (missing.empty()) return MkDir(path);  // reports why it exists already
  for (std::size_t i = missing.size() - 1; i > 0; --i) {
    // EEXIST is passed over, as another process may have made the folder since the climb.
    if (Os().MkDir(missing[i].c_str(), 0700) != 0 && errno != EEXIST) return CodeFromErrno(errno);
  }
  return MkDir(path);
}

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // An empty or relative HOME falls through to the password entry.
  if (home != nullptr && home[0] == '/') return home;
  const struct passwd* pw = ::getpwuid(::geteuid());
  return pw != nullptr && pw->pw_dir != nullptr ? std::string(pw->pw_dir) : std::string();
}

}  // namespace sys
