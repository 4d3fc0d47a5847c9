#include "sys/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "sys/io_result.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sys {

namespace {

int Outcome(int rc) {
  return rc == 0 ? kIoOk : CodeFromErrno(errno);
}

// Link and unlink: the fallback where renameat2 is missing; link refuses an existing target.
int LinkRename(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const int err = errno;
      ::unlink(to.c_str());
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
  if (::lstat(to.c_str(), &st) == 0) return kAccessDenied;
  return Outcome(::rename(from.c_str(), to.c_str()));
}

}  // namespace

std::string ProgramFile() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

std::string GetCurDir() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

int ChDir(const std::string& path) {
  return Outcome(::chdir(path.c_str()));
}

int MkDir(const std::string& path) {
  return Outcome(::mkdir(path.c_str(), 0777));
}

int DeleteFile(const std::string& path) {
  return Outcome(::unlink(path.c_str()));
}

int RenameFile(const std::string& from, const std::string& to) {
  const long rc =
      ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc == 0) return kIoOk;
  if (errno != ENOSYS && errno != EINVAL) return CodeFromErrno(errno);
  return LinkRename(from, to);
}

long long FileSize(const std::string& path) {
  // Only a regular file has a size to count: a FIFO or a device named like a data file
  // counts as one that cannot be opened. O_NONBLOCK, so that even opening one never waits
  // (for a FIFO's writer, a device's carrier).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok ? static_cast<long long>(st.st_size) : -1;
}

std::string ResolveNameIgnoringCase(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  const std::size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  std::string match;
  int matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      match = e->d_name;
      ++matches;
    }
  }
  ::closedir(d);
  if (matches != 1) return path;
  return slash == std::string::npos ? match : path.substr(0, slash + 1) + match;
}

}  // namespace sys
