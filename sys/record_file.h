#pragma once
// A file of fixed-size records on a file descriptor. Open, create and close yield outcome
// codes and never stop the program; every other failure is a run-time error with its code.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sys {

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();  // closes quietly
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Binds the name; with `create` the file is first created empty (an existing one is cut
  // to zero). Then opens it for reading and writing. Returns the outcome code, also left
  // pending (SetIOResult).
  int Open(const std::string& path, bool create);
  // Closes if open and opens the bound name again (never creates). Outcome as Open.
  int Reopen();
  // Closes; 103 when not open. Outcome as Open.
  int Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  std::size_t RecordSize() const { return recordSize_; }

  // Whole records in the file (a trailing fragment does not count).
  int32_t Count();
  // Reads `n` records starting at `pos` into `buf`; reading past the end is error 100.
  void Read(int32_t pos, uint8_t* buf, int32_t n = 1);
  // Writes `n` records starting at `pos`.
  void Write(int32_t pos, const uint8_t* buf, int32_t n = 1);
  // Cuts the file so that it ends after `pos` records.
  void Truncate(int32_t pos);

 private:
  [[noreturn]] void Fail(int code, const char* operation) const;

  std::size_t recordSize_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace sys
