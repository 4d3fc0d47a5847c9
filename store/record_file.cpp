/*
 * Turns record positions into byte offsets and hands the work to a SharedFile, which objects
 * opened on the same file have in common. A successful Open comes first: without it, reading,
 * writing, counting and cutting end in a run-time error, while NoteMove does nothing. Writes and
 * cuts declare a Transaction before touching the file, since the file joins the running operation
 * at its first change.
 */
#include "store/record_file.h"

#include <climits>
#include <utility>

#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "sys/run_error.h"

namespace store {

RecordFile::~RecordFile() = default;

int RecordFile::Open(const std::string& path, bool create) {
  path_ = path;
  int code = sys::kIoOk;
  // The new hold is taken before the old one is let go, so reopening in place never
  // drops the lock of a file this process keeps open.
  std::shared_ptr<SharedFile> file = SharedFile::Acquire(path_, create, code);
  // A failed open stores null here, so an earlier hold is lost too; path_ stays, and Reopen can
  // try again.
  file_ = std::move(file);
  sys::SetIOResult(code);
  return code;
}

int RecordFile::Reopen() {
  return Open(path_, false);
}

int RecordFile::Close() {
  int code = sys::kFileNotOpen;
  if (file_ != nullptr) {
    code = sys::kIoOk;
    // Only the last holder closes the descriptor here, to get the error the destructor would drop;
    // other holders keep it and its lock.
    if (file_.use_count() == 1) {
      const int err = file_->CloseNow();
      if (err != 0) code = sys::CodeFromErrno(err);
    }
    file_.reset();
  }
  sys::SetIOResult(code);
  return code;
}

int32_t RecordFile::Count() {
  if (file_ == nullptr) Fail(sys::kFileNotOpen, "size");
  const off_t n = file_->Size() / static_cast<off_t>(recordSize_);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

void RecordFile::Read(int32_t pos, uint8_t* buf, int32_t n) {
  if (file_ == nullptr) Fail(sys::kFileNotOpen, "read");
  if (pos < 0 || n < 0) Fail(sys::kDiskReadError, "read");
  const std::size_t total = recordSize_ * static_cast<std::size_t>(n);
  const off_t base = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  if (!file_->Read(base, buf, total)) Fail(sys::kDiskReadError, "read");
}

void RecordFile::Write(int32_t pos, const uint8_t* buf, int32_t n) {
  if (file_ == nullptr) Fail(sys::kFileNotOpen, "write");
  if (pos < 0 || n < 0) Fail(sys::kDiskWriteError, "write");
  const std::size_t total = recordSize_ * static_cast<std::size_t>(n);
  const off_t base = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  Transaction op;
  // A write fails only when the original bytes it must keep cannot be read, hence the read error.
  if (!file_->Write(base, buf, total)) Fail(sys::kDiskReadError, "read");
}

void RecordFile::Write(int32_t pos, std::vector<uint8_t>&& bytes) {
  if (file_ == nullptr) Fail(sys::kFileNotOpen, "write");
  if (pos < 0) Fail(sys::kDiskWriteError, "write");
  // With 48-byte records, 100 bytes are cut to 96.
  bytes.resize(bytes.size() - bytes.size() % recordSize_);
  const off_t base = static_cast<off_t>(pos) * static_cast<off_t>(recordSize_);
  Transaction op;
  if (!file_->Write(base, std::move(bytes))) Fail(sys::kDiskReadError, "read");
}

void RecordFile::NoteMove(int32_t from, int32_t to, int32_t n) {
  // Outside an operation there is nothing it could describe.
  if (file_ == nullptr || n <= 0 || !Transaction::Active()) return;
  const auto size = static_cast<off_t>(recordSize_);
  // In bytes: 10 records of 48 moved from 3 to 4 give 144, 192 and 480.
  file_->NoteMove({from * size, to * size, n * size});
}

void RecordFile::Truncate(int32_t pos) {
  if (file_ == nullptr) Fail(sys::kFileNotOpen, "truncate");
  if (pos < 0) Fail(sys::kDiskWriteError, "truncate");
  Transaction op;
  // A position at or past the end changes nothing.
  if (!file_->Truncate(static_cast<off_t>(pos) * static_cast<off_t>(recordSize_))) {
    Fail(sys::kDiskReadError, "read");
  }
}

void RecordFile::Fail(int code, const char* operation) const {
  sys::RunError(code, operation, path_);
}

}  // namespace store
