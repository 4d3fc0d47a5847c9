#pragma once
// Files of a data folder, which other users may share. Every name is looked up in the folder
// held open, so the folder checked is the folder used; a symbolic link is followed only where
// nobody else can have made or changed it (the user's own link, in a folder only the user can
// change); a file made new is made with O_EXCL, never through a link; and the caller checks
// what it opened with fstat (its kind, its owner), matching device and inode where it looked
// at the name before.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace sys {

// New data files and folders are the user's alone; a shared folder keeps the mode it has.
constexpr mode_t kDataFileMode = 0600;
constexpr mode_t kDataFolderMode = 0700;

// Whether `gid` is the user's own private group, as most systems give each user: named as
// the user, the user's primary group, and no other members listed. A folder writable by such
// a group is writable by the user alone.
bool IsPrivateGroup(gid_t gid);

// Whether users other than this one can add, remove or rename names in the folder whose
// status is `folder`: it is writable by others or by a group that is not the user's private
// one, or it belongs to another user (root excepted).
bool OthersCanChange(const struct stat& folder);

class HeldFolder {
 public:
  // Opens the folder `dir` (following links on its way: the folder is the user's choice).
  explicit HeldFolder(const std::string& dir);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // OthersCanChange, for this folder.
  bool Shared() const { return OthersCanChange(st_); }

 private:
  int fd_ = -1;
  struct stat st_ {};
};

// Opens the existing `name` of `folder` with `flags` (O_CREAT allowed, O_EXCL not): never
// through a symbolic link but the user's own in a folder that is not Shared. -1 with errno
// on failure; ELOOP for a link that is not followed.
int OpenInFolder(const HeldFolder& folder, const std::string& name, int flags, mode_t mode);

// Makes `name` new in `folder` (O_CREAT | O_EXCL, mode kDataFileMode) with `flags`. A
// symbolic link under the name is removed first, never written through: its target stays as
// it is. -1 with errno on failure; EEXIST when another file holds the name.
int CreateInFolder(const HeldFolder& folder, const std::string& name, int flags);

}  // namespace sys
