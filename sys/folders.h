#pragma once
// Folders as the data directory needs them: whether one can hold new files, what is wrong
// with one that cannot be used, making one with its parents, and the user's home.
#include <string>

namespace sys {

// True when `path` is a folder (after symlinks) that exists.
bool IsFolder(const std::string& path);
// True when the effective user may create files in the folder `path` (write and search
// permission, as the kernel judges them for this user: a read-only mount refuses even root).
bool CanWriteFolder(const std::string& path);
// Empty when `path` is a folder the user can enter; otherwise what is wrong with it, as words
// that follow its name in a message: "does not exist", "is a FIFO, not a folder", ...
std::string FolderProblem(const std::string& path);
// Makes the folder `path` and each missing folder above it (those private to the user, as
// folders under the user's home are made); the outcome code of the last step.
int MkDirWithParents(const std::string& path);
// The user's home folder: $HOME when it is an absolute path, else that of the effective
// user's password entry; empty when there is neither.
std::string HomeDir();

}  // namespace sys
