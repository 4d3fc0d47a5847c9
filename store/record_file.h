#pragma once
// A file of fixed-size records. Open, create and close yield outcome codes and never stop
// the program; every other failure is a run-time error with its code. Changes are made
// inside an operation (store::Transaction); a change made outside one is an operation of
// its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace store {

class SharedFile;

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Binds the name; with `create` the file is first created empty (an existing one is cut
  // to zero). Then opens it for reading and writing. Returns the outcome code, also left
  // pending (SetIOResult): 5 for what is not a regular file, 32 for a file another copy
  // of the program has open.
  int Open(const std::string& path, bool create);
  // Opens the bound name again (never creates); the file stays held meanwhile. Outcome as
  // Open.
  int Reopen();
  // Closes; 103 when not open. Outcome as Open.
  int Close();

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  std::size_t RecordSize() const { return recordSize_; }

  // Whole records in the file (a trailing fragment does not count).
  int32_t Count();
  // Reads `n` records starting at `pos` into `buf`; reading past the end is error 100.
  void Read(int32_t pos, uint8_t* buf, int32_t n = 1);
  // Writes `n` records starting at `pos`.
  void Write(int32_t pos, const uint8_t* buf, int32_t n = 1);
  // Writes the whole records of `bytes` starting at `pos`, handing the block over.
  void Write(int32_t pos, std::vector<uint8_t>&& bytes);
  // The running operation moved `n` records from `from` to `to` (see SharedFile::NoteMove).
  void NoteMove(int32_t from, int32_t to, int32_t n);
  // Cuts the file so that it ends after `pos` records.
  void Truncate(int32_t pos);

 private:
  [[noreturn]] void Fail(int code, const char* operation) const;

  std::size_t recordSize_;
  std::string path_;
  std::shared_ptr<SharedFile> file_;
};

}  // namespace store
