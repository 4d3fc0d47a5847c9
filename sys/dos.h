#pragma once
// Directory and file-name services in the form the program expects them. Each returns
// a DOS-numbered outcome code (0 on success).
#include <string>

namespace sys {

std::string ProgramFile();  // full path of the running program (/proc/self/exe)
std::string GetCurDir();
int ChDir(const std::string& path);
int MkDir(const std::string& path);  // mode 0700: a data folder is the user's alone
int DeleteFile(const std::string& path);
// Renames; never replaces an existing file (the DOS rename refuses: code 5).
int RenameFile(const std::string& from, const std::string& to);
// Size in bytes of a regular file, or -1 when it cannot be opened or is none (a directory,
// FIFO or device, a symbolic link another user may have made). Never blocks.
long long FileSize(const std::string& path);
// The path as a DOS user means it: unchanged when it exists as typed; otherwise, when
// exactly one entry of its directory has the same name ignoring ASCII case, that entry's
// path (`home.ckb` finds `HOME.CKB`); else unchanged, so the caller meets "not found".
std::string ResolveNameIgnoringCase(const std::string& path);

}  // namespace sys
