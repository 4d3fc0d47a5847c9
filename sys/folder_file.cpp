/*
 * Opens and creates files by name inside a folder held open by descriptor, so a folder path
 * renamed or replaced meanwhile cannot lead a later step elsewhere. Symbolic links get special
 * care: OpenInFolder follows one only under strict conditions, and CreateInFolder removes one that
 * occupies the name.
 */
#include "sys/folder_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

#include "sys/env.h"

namespace sys {

HeldFolder::HeldFolder(const std::string& dir) {
  fd_ = Os().Open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // Taken from the descriptor, so the details belong to the very folder held; if that fails, fd_
  // returns to -1.
  if (fd_ >= 0 && Os().FStat(fd_, &st_) != 0) {
    const int err = errno;
    Os().Close(fd_);
    fd_ = -1;
    errno = err;
  }
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) Os().Close(fd_);
}

// True for a user "anna" whose primary group is also "anna" and lists no members; a failed lookup
// gives false.
bool IsPrivateGroup(gid_t gid) {
  const struct passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_gid != gid || user->pw_name == nullptr) return false;
  const std::string name = user->pw_name;
  const struct group* group = ::getgrgid(gid);
  return group != nullptr && group->gr_name != nullptr && name == group->gr_name &&
         (group->gr_mem == nullptr || group->gr_mem[0] == nullptr);
}

bool OthersCanChange(const struct stat& folder) {
  if ((folder.st_mode & S_IWOTH) != 0) return true;
  if ((folder.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(folder.st_gid)) return true;
  // An owner can grant himself write access at any time, so a folder of another user counts
  // whatever its mode; root is excepted.
  return folder.st_uid != ::geteuid() && folder.st_uid != 0;
}

int OpenInFolder(const HeldFolder& folder, const std::string& name, int flags, mode_t mode) {
  const int fd = Os().OpenAt(folder.Fd(), name.c_str(), flags | O_NOFOLLOW, mode);
  if (fd >= 0 || errno != ELOOP) return fd;
  // A link: followed only when nobody but this user can have put it there or changed it
  // since it was looked at.
  struct stat link {};
  if (folder.Shared() || Os().FStatAt(folder.Fd(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(link.st_mode) || link.st_uid != ::geteuid()) {
    // Set again, as the calls in the test may have changed errno.
    errno = ELOOP;
    return -1;
  }
  return Os().OpenAt(folder.Fd(), name.c_str(), flags, mode);
}

int CreateInFolder(const HeldFolder& folder, const std::string& name, int flags) {
  const int newFlags = flags | O_CREAT | O_EXCL | O_NOFOLLOW;
  const int fd = Os().OpenAt(folder.Fd(), name.c_str(), newFlags, kDataFileMode);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st {};
  if (Os().FStatAt(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(st.st_mode)) {
    errno = EEXIST;
    return -1;
  }
  // The link goes, not what it leads to; a name taken again meanwhile stays EEXIST.
  if (Os().UnlinkAt(folder.Fd(), name.c_str(), 0) != 0) return -1;
  return Os().OpenAt(folder.Fd(), name.c_str(), newFlags, kDataFileMode);
}

}  // namespace sys
