#pragma once
// Outcome codes keep the DOS numbers users see in the error boxes.
#include <string_view>

namespace sys {

enum IOCode : int {
  kIoOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kSharingViolation = 32,  // the file is locked by another copy of the program
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  // The books are closed to changes: a journal was refused or could not be applied, or no
  // journal can be made where it must be (store::HeldJournals, store::JournalFolderProblem).
  kJournalHeld = 150,
  kFloatOverflow = 205,
};

// The one table from errno to the DOS-numbered codes.
int CodeFromErrno(int err);

// Pending outcome of the last checked open, create or close (Pascal's IOResult):
// SetIOResult records it, FetchIOResult returns it and clears it.
void SetIOResult(int code);
int FetchIOResult();

// Keeps the pending outcome across work that is not the caller's business: takes it on
// construction, so that work starts from 0, and puts it back on destruction, whatever the
// work left pending.
class KeepIOResult {
 public:
  KeepIOResult() : saved_(FetchIOResult()) {}
  ~KeepIOResult() { SetIOResult(saved_); }
  KeepIOResult(const KeepIOResult&) = delete;
  KeepIOResult& operator=(const KeepIOResult&) = delete;

 private:
  int saved_;
};

}  // namespace sys
