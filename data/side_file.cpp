/*
 * Holds one small file beside the records through a shared store::SharedFile handle, and reads or
 * rewrites it whole. Open drops the earlier file first and keeps the new one only once its
 * identity, owner and mode pass, so a refusal leaves nothing held. ReadAll and Replace need a held
 * file and raise a run-time error without one.
 */
#include "data/side_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/run_error.h"

namespace data {

namespace {

// Whether the file held is the one under the name, a plain file of this user that no one
// else may write: another user's file planted under the name is refused, not read.
bool OwnPlainFile(const std::string& dir, const std::string& name, const store::SharedFile& file) {
  const sys::HeldFolder folder(dir);
  struct stat st {};
  if (!folder.IsOpen() ||
      sys::Os().FStatAt(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  // Device and inode together identify a file, so a match shows the name still leads to the file
  // already opened. Mode 0644 passes; 0664 fails on its group write bit.
  return S_ISREG(st.st_mode) && st.st_dev == file.Device() && st.st_ino == file.Inode() &&
         st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

TSideFile::~TSideFile() {
  Close();
}

int TSideFile::Open(const std::string& dir, const std::string& name, bool create) {
  Close();
  path_ = dir + "/" + name;
  int code = sys::kIoOk;
  std::shared_ptr<store::SharedFile> file = store::SharedFile::Acquire(path_, false, code);
  if (file == nullptr && code == sys::kFileNotFound && create)
    file = store::SharedFile::Acquire(path_, true, code);
  if (file == nullptr) return code;
  if (!OwnPlainFile(dir, name, *file)) return sys::kAccessDenied;
  file_ = std::move(file);
  return sys::kIoOk;
}

void TSideFile::Close() {
  // The handle may be shared, so it is closed at once only by its last holder.
  if (file_ != nullptr && file_.use_count() == 1) file_->CloseNow();
  file_.reset();
}

std::size_t TSideFile::Size() const {
  return file_ == nullptr ? 0 : static_cast<std::size_t>(file_->Size());
}

std::vector<uint8_t> TSideFile::ReadAll() {
  if (file_ == nullptr) sys::RunError(sys::kFileNotOpen, "read", path_);
  std::vector<uint8_t> bytes(Size());
  if (!bytes.empty() && !file_->Read(0, bytes.data(), bytes.size()))
    sys::RunError(sys::kDiskReadError, "read", path_);
  return bytes;
}

void TSideFile::Replace(const std::vector<uint8_t>& bytes) {
  if (file_ == nullptr) sys::RunError(sys::kFileNotOpen, "write", path_);
  store::Transaction op;
  // Ten bytes written over 25 would leave 15 old ones behind, so the length is set too; empty
  // input only truncates.
  if ((!bytes.empty() && !file_->Write(0, bytes.data(), bytes.size())) ||
      !file_->Truncate(static_cast<off_t>(bytes.size())))
    sys::RunError(sys::kDiskWriteError, "write", path_);
}

}  // namespace data
