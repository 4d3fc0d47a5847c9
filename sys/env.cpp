/*
 * Passes the program's file, directory, lock and clock calls to the operating system through one
 * replaceable object. Os() returns the object SetEnv installed last, or plainEnv. Most methods
 * hand their arguments straight to one system call and leave errno as it set it. ListNames,
 * FileSize and SyncDir are built on the virtual methods, so an installed wrapper still meets their
 * steps.
 */
#include "sys/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sys {

int Env::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int Env::OpenAt(int dirFd, const char* name, int flags, mode_t mode) {
  return ::openat(dirFd, name, flags, mode);
}
int Env::Close(int fd) {
  return ::close(fd);
}
ssize_t Env::PRead(int fd, void* buf, size_t n, off_t off) {
  return ::pread(fd, buf, n, off);
}
ssize_t Env::PWrite(int fd, const void* buf, size_t n, off_t off) {
  return ::pwrite(fd, buf, n, off);
}
ssize_t Env::Read(int fd, void* buf, size_t n) {
  return ::read(fd, buf, n);
}
ssize_t Env::Write(int fd, const void* buf, size_t n) {
  return ::write(fd, buf, n);
}
off_t Env::LSeek(int fd, off_t off, int whence) {
  return ::lseek(fd, off, whence);
}
int Env::FTruncate(int fd, off_t len) {
  return ::ftruncate(fd, len);
}
int Env::FChmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int Env::SetNonBlocking(int fd, bool on) {
  // F_SETFL replaces the whole set of status flags, so the present ones are read first; setting
  // O_NONBLOCK alone would drop O_APPEND, for example.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}
int Env::FStat(int fd, struct stat* st) {
  return ::fstat(fd, st);
}
int Env::Stat(const char* path, struct stat* st) {
  return ::stat(path, st);
}
int Env::Access(const char* path, int mode) {
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}
int Env::LStat(const char* path, struct stat* st) {
  return ::lstat(path, st);
}
int Env::FStatAt(int dirFd, const char* name, struct stat* st, int flags) {
  return ::fstatat(dirFd, name, st, flags);
}
int Env::FSync(int fd) {
  return ::fsync(fd);
}
int Env::FDataSync(int fd) {
  return ::fdatasync(fd);
}
int Env::Unlink(const char* path) {
  return ::unlink(path);
}
int Env::UnlinkAt(int dirFd, const char* name, int flags) {
  return ::unlinkat(dirFd, name, flags);
}
int Env::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int Env::RenameNoReplace(const char* from, const char* to) {
  // Called by number, so no C library wrapper is needed; a kernel without it answers ENOSYS at run
  // time, on which RenameFile in sys/dos.cpp turns to LinkRename.
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}
int Env::Link(const char* from, const char* to) {
  return ::link(from, to);
}
int Env::MkDir(const char* path, mode_t mode) {
  return ::mkdir(path, mode);
}
int Env::ChDir(const char* path) {
  return ::chdir(path);
}

std::string Env::GetCwd() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // ERANGE means only that the buffer is too small, so it doubles (256, 512, ...); another error
    // ends the loop with an empty string.
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

std::string Env::ReadLink(const char* path) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink(path, buf.data(), buf.size());
    if (n < 0) return {};
    // readlink neither adds a NUL nor tells when it cut the text, so a result that fills the
    // buffer counts as cut: 256 bytes in 256 are read again with 512, while 255 are accepted.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

int Env::ListDir(const char* path, std::vector<DirEntry>& entries) {
  entries.clear();
  DIR* d = ::opendir(path);
  if (d == nullptr) return -1;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.push_back(DirEntry{e->d_name, e->d_type});
  }
  ::closedir(d);
  return 0;
}

int Env::ListNames(const char* path, std::vector<std::string>& names) {
  names.clear();
  std::vector<DirEntry> entries;
  if (ListDir(path, entries) != 0) return -1;
  names.reserve(entries.size());
  for (DirEntry& e : entries) names.push_back(std::move(e.Name));
  return 0;
}

int Env::LockFile(int fd) {
  // Zeroed because the F_OFD commands demand an l_pid of 0. The write lock needs a descriptor open
  // for writing; F_OFD_SETLK fails at once instead of waiting.
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  lk.l_len = 0;  // the whole file, however long it grows
  return ::fcntl(fd, F_OFD_SETLK, &lk);
}

int Env::Pipe(int fds[2]) {
  return ::pipe2(fds, O_CLOEXEC);
}

int Env::MemoryFile(const char* name) {
  return ::memfd_create(name, MFD_CLOEXEC);
}

std::time_t Env::Now() {
  return std::time(nullptr);
}

off_t Env::FileSize(int fd) {
  struct stat st {};
  if (FStat(fd, &st) != 0) return -1;
  return st.st_size;
}

int Env::SyncDir(const std::string& path) {
  const int fd = Open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int rc = FSync(fd);
  // Close may change errno; the caller is to see the one from the sync.
  const int err = errno;
  Close(fd);
  errno = err;
  return rc;
}

namespace {
Env plainEnv;
// Not owned: an installed object must stay alive until SetEnv replaces it.
Env* current = &plainEnv;
}  // namespace

Env& Os() {
  return *current;
}
void SetEnv(Env* env) {
  current = env != nullptr ? env : &plainEnv;
}

}  // namespace sys
