#pragma once
// Every call the program makes on files, directories, locks, syncs and the clock, behind
// one interface: a test installs a wrapper to inject a failure or a crash at any call.
// The printer's descriptors (its file, FIFO or device, the spool of a command and the pipe
// of what the command says) go through here too. Left with the plain calls on purpose: the
// terminal, the start-up fix of descriptors 0 to 2, and the run-time error report, which must
// get out whatever a test has installed.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace sys {

// A name in a directory with the kind readdir gives it (`d_type`: DT_REG, DT_DIR, ...;
// DT_UNKNOWN where the file system does not say), so a listing needs no stat per name.
struct DirEntry {
  std::string Name;
  unsigned char Type = 0;
};

class Env {
 public:
  virtual ~Env() = default;
  // Each returns what the POSIX call returns and leaves errno set on failure.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int OpenAt(int dirFd, const char* name, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t PRead(int fd, void* buf, size_t n, off_t off);
  virtual ssize_t PWrite(int fd, const void* buf, size_t n, off_t off);
  // read and write at the descriptor's own offset: pipes, FIFOs, devices, appends.
  virtual ssize_t Read(int fd, void* buf, size_t n);
  virtual ssize_t Write(int fd, const void* buf, size_t n);
  virtual off_t LSeek(int fd, off_t off, int whence);
  virtual int FTruncate(int fd, off_t len);
  virtual int FChmod(int fd, mode_t mode);
  // fcntl(F_GETFL/F_SETFL): switches O_NONBLOCK on or off and keeps the other flags.
  virtual int SetNonBlocking(int fd, bool on);
  virtual int FStat(int fd, struct stat* st);
  virtual int Stat(const char* path, struct stat* st);  // follows a symbolic link
  virtual int LStat(const char* path, struct stat* st);
  // faccessat(AT_EACCESS): whether the effective ids may use the path as `mode` (R_OK,
  // W_OK, X_OK) asks.
  virtual int Access(const char* path, int mode);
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
  // The entries of a directory, "." and ".." left out; -1 with errno when it cannot be read.
  virtual int ListDir(const char* path, std::vector<DirEntry>& entries);
  // An exclusive lock on the whole file that belongs to the open file description
  // (F_OFD_SETLK), so it lasts while any descriptor of it is open; -1 (EAGAIN) when
  // another description holds one.
  virtual int LockFile(int fd);
  // pipe2(O_CLOEXEC): fds[0] the end to read, fds[1] the end to write.
  virtual int Pipe(int fds[2]);
  // memfd_create(MFD_CLOEXEC): a file in memory only, gone with its last descriptor.
  virtual int MemoryFile(const char* name);
  virtual std::time_t Now();

  // The names only, from ListDir.
  int ListNames(const char* path, std::vector<std::string>& names);
  // Size of an open file from FStat, -1 on failure.
  off_t FileSize(int fd);
  // Syncs a directory, so a create, rename or delete inside it is on disk.
  int SyncDir(const std::string& path);
};

// The interface in force; tests install their own and restore the default after.
Env& Os();
void SetEnv(Env* env);  // nullptr restores the plain POSIX calls

}  // namespace sys
