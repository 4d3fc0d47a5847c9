/*
 * Opens, reads and rewrites files named by path, refusing those that fail the checks on type,
 * owner, mode and length. OpenSideFile and ReadSideFile both examine the name first, then open it
 * and compare device and inode with what was examined, so a swap between the two steps is noticed.
 * ReadWhole and WriteWhole work on a file that is already open and raise a run-time error when the
 * disk fails.
 */
#include "data/side_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "sys/run_error.h"

namespace data {

namespace {

// Why the file the folder holds under `name` is not taken; empty when it is; `missing`
// when there is none.
std::string Refusal(const std::string& path, std::size_t maxBytes, bool& missing, struct stat& st) {
  missing = false;
  sys::HeldFolder folder(sys::DirName(path));
  if (!folder.IsOpen()) return "its folder cannot be opened";
  // The link itself is examined, not its target; if links were followed, the S_ISLNK test below
  // could not succeed.
  if (sys::Os().FStatAt(folder.Fd(), sys::BaseName(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing file is no refusal: the reason stays empty and `missing` alone tells the caller,
    // who decides whether that is an error.
    missing = errno == ENOENT;
    return missing ? std::string() : "it cannot be looked at";
  }
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  if (st.st_uid != geteuid()) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write it";
  if (static_cast<std::size_t>(st.st_size) > maxBytes)
    return "it is longer than such a file can be";
  return {};
}

}  // namespace

std::shared_ptr<store::SharedFile> OpenSideFile(const std::string& path, bool create,
                                                std::size_t maxBytes, int& code, std::string& why) {
  bool missing = false;
  struct stat st {};
  why = Refusal(path, maxBytes, missing, st);
  if (!why.empty()) {
    code = sys::kAccessDenied;
    return nullptr;
  }
  if (missing && !create) {
    code = sys::kFileNotFound;
    return nullptr;
  }
  // `missing` doubles as the create flag, so a file that was there when checked is never made anew
  // if it has vanished since.
  std::shared_ptr<store::SharedFile> file = store::SharedFile::Acquire(path, missing, code);
  if (file == nullptr) return nullptr;
  // The file opened is the file checked: another one put under the name meanwhile is not.
  if (!missing && (file->Device() != st.st_dev || file->Inode() != st.st_ino)) {
    why = "it was replaced while it was opened";
    code = sys::kAccessDenied;
    return nullptr;
  }
  return file;
}

int ReadSideFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                 std::string& why) {
  bytes.clear();
  bool missing = false;
  struct stat st {};
  why = Refusal(path, maxBytes, missing, st);
  if (!why.empty()) return sys::kAccessDenied;
  if (missing) return sys::kFileNotFound;
  sys::HeldFolder folder(sys::DirName(path));
  const int fd = folder.IsOpen() ? sys::OpenInFolder(folder, sys::BaseName(path), O_RDONLY, 0) : -1;
  if (fd < 0) return errno == ENOENT ? sys::kFileNotFound : sys::kAccessDenied;
  struct stat now {};
  int code = sys::kIoOk;
  // The descriptor is examined, not the name, so the answer is about the very file that will be
  // read.
  if (sys::Os().FStat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    why = "it was replaced while it was opened";
    code = sys::kAccessDenied;
  } else {
    bytes.resize(static_cast<std::size_t>(now.st_size));
    const ssize_t got = bytes.empty() ? 0 : sys::Os().PRead(fd, bytes.data(), bytes.size(), 0);
    // A short read counts as a failure too, and the bytes are cleared below so that no caller sees
    // part of a file.
    if (got < 0 || static_cast<std::size_t>(got) != bytes.size()) code = sys::kDiskReadError;
  }
  sys::Os().Close(fd);
  if (code != sys::kIoOk) bytes.clear();
  return code;
}

std::string ReadWhole(store::SharedFile& file) {
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  if (!bytes.empty() && !file.Read(0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()))
    sys::RunError(sys::kDiskReadError, "read", file.AbsolutePath());
  return bytes;
}

void WriteWhole(store::SharedFile& file, std::string_view bytes) {
  store::Transaction op;
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  const auto size = static_cast<off_t>(image.size());
  // The size was taken beforehand because Write receives the vector by move. A file of 30 bytes
  // given 12 is cut to 12; one that is no longer than the new bytes needs no cut.
  if ((!image.empty() && !file.Write(0, std::move(image))) ||
      (file.Size() > size && !file.Truncate(size)))
    sys::RunError(sys::kDiskWriteError, "write", file.AbsolutePath());
}

}  // namespace data
