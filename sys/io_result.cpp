/*
 * Folds errno values into the DOS numbers and keeps a single pending outcome, which fetching
 * resets to 0.
 */
#include "sys/io_result.h"

#include <cerrno>

namespace sys {

namespace {
int pending = 0;
}

int CodeFromErrno(int err) {
  switch (err) {
    case 0:
      return kIoOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EEXIST:
    case EISDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return kAccessDenied;
    case EIO:
      return kDiskReadError;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskWriteError;
    case EBADF:
      return 6;  // invalid handle
    // An unlisted errno, such as EINVAL, still reports failure, never kIoOk.
    default:
      return kAccessDenied;
  }
}

// Replaces a code not yet fetched, even with 0.
void SetIOResult(int code) {
  pending = code;
}

int FetchIOResult() {
  // Copied before clearing, so a second fetch returns 0.
  const int code = pending;
  pending = 0;
  return code;
}

}  // namespace sys
