#include "sys/dos.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace sys {

namespace {

int Outcome(int rc) {
  return rc == 0 ? kIoOk : CodeFromErrno(errno);
}

// Link and unlink: the fallback where renameat2 is missing; link refuses an existing target.
int LinkRename(const std::string& from, const std::string& to) {
  if (Os().Link(from.c_str(), to.c_str()) == 0) {
    if (Os().Unlink(from.c_str()) != 0) {
      const int err = errno;
      Os().Unlink(to.c_str());
      return CodeFromErrno(err);
    }
    return kIoOk;
  }
  const int err = errno;
  if (err != EPERM && err != EOPNOTSUPP && err != EXDEV && err != EMLINK) {
    return CodeFromErrno(err);
  }
  // No hard links here (e.g. a FAT medium, or a directory): test first, then rename.
  struct stat st {};
  if (Os().LStat(to.c_str(), &st) == 0) return kAccessDenied;
  return Outcome(Os().Rename(from.c_str(), to.c_str()));
}

// A new, renamed or deleted name is on disk once its directory is synced. The change has
// been made either way; a failing sync is not a failure of the change.
void SyncDirOf(const std::string& path) {
  Os().SyncDir(DirName(path));
}

}  // namespace

std::string ProgramFile() {
  return Os().ReadLink("/proc/self/exe");
}

std::string GetCurDir() {
  return Os().GetCwd();
}

int ChDir(const std::string& path) {
  return Outcome(Os().ChDir(path.c_str()));
}

int MkDir(const std::string& path) {
  const int code = Outcome(Os().MkDir(path.c_str(), kDataFolderMode));
  if (code == kIoOk) SyncDirOf(path);
  return code;
}

int DeleteFile(const std::string& path) {
  const int code = Outcome(Os().Unlink(path.c_str()));
  if (code == kIoOk) SyncDirOf(path);
  return code;
}

int RenameFile(const std::string& from, const std::string& to) {
  int code = kIoOk;
  if (Os().RenameNoReplace(from.c_str(), to.c_str()) != 0) {
    if (errno != ENOSYS && errno != EINVAL) return CodeFromErrno(errno);
    code = LinkRename(from, to);
  }
  if (code == kIoOk) SyncDirOf(to);
  return code;
}

long long FileSize(const std::string& path) {
  // Only a regular file has a size to count: a FIFO or a device named like a data file
  // counts as one that cannot be opened. O_NONBLOCK, so that even opening one never waits
  // (for a FIFO's writer, a device's carrier). A link another user may have made is not
  // followed: what it leads to is none of the folder's files.
  const HeldFolder folder(DirName(path));
  if (!folder.IsOpen()) return -1;
  const int fd =
      OpenInFolder(folder, BaseName(path), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return -1;
  struct stat st {};
  const bool ok = Os().FStat(fd, &st) == 0 && S_ISREG(st.st_mode);
  Os().Close(fd);
  return ok ? static_cast<long long>(st.st_size) : -1;
}

std::string ResolveNameIgnoringCase(const std::string& path) {
  struct stat st {};
  if (path.empty() || Os().LStat(path.c_str(), &st) == 0) return path;
  const std::string dir = DirName(path);
  const std::string base = BaseName(path);
  if (base.empty()) return path;
  std::vector<std::string> names;
  if (Os().ListNames(dir.c_str(), names) != 0) return path;
  std::string match;
  int matches = 0;
  for (const std::string& name : names) {
    if (::strcasecmp(name.c_str(), base.c_str()) == 0) {
      match = name;
      ++matches;
    }
  }
  if (matches != 1) return path;
  return DirPrefix(path) + match;
}

}  // namespace sys
