#pragma once
// Every call the program makes on files, directories, locks, syncs and the clock, behind
// one interface: a test installs a wrapper to inject a failure or a crash at any call.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace sys {

class Env {
 public:
  virtual ~Env() = default;
  // Each returns what the POSIX call returns and leaves errno set on failure.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int OpenAt(int dirFd, const char* name, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t PRead(int fd, void* buf, size_t n, off_t off);
  virtual ssize_t PWrite(int fd, const void* buf, size_t n, off_t off);
  virtual int FTruncate(int fd, off_t len);
  virtual int FStat(int fd, struct stat* st);
  virtual int LStat(const char* path, struct stat* st);
  // fstatat: the name in the folder open as `dirFd` (AT_SYMLINK_NOFOLLOW: a link itself).
  virtual int FStatAt(int dirFd, const char* name, struct stat* st, int flags);
  virtual int FSync(int fd);
  virtual int FDataSync(int fd);
  virtual int Unlink(const char* path);
  virtual int UnlinkAt(int dirFd, const char* name, int flags);
  virtual int Rename(const char* from, const char* to);  // replaces an existing target
  // renameat2(RENAME_NOREPLACE); fails with ENOSYS or EINVAL where the kernel lacks it.
  virtual int RenameNoReplace(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int MkDir(const char* path, mode_t mode);
  virtual int ChDir(const char* path);
  virtual std::string GetCwd();                    // empty on failure
  virtual std::string ReadLink(const char* path);  // empty on failure
  // The names in a directory, "." and ".." left out; -1 with errno when it cannot be read.
  virtual int ListDir(const char* path, std::vector<std::string>& names);
  // An exclusive lock on the whole file that belongs to the open file description
  // (F_OFD_SETLK), so it lasts while any descriptor of it is open; -1 (EAGAIN) when
  // another description holds one.
  virtual int LockFile(int fd);
  virtual std::time_t Now();

  // Size of an open file from FStat, -1 on failure.
  off_t FileSize(int fd);
  // Syncs a directory, so a create, rename or delete inside it is on disk.
  int SyncDir(const std::string& path);
};

// The interface in force; tests install their own and restore the default after.
Env& Os();
void SetEnv(Env* env);  // nullptr restores the plain POSIX calls

}  // namespace sys
