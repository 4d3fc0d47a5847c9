#pragma once
// A file the program keeps beside the registers in the data folder (the schedules, the card
// due dates): a hidden name the file dialog does not list, the user's own file (owner, not
// writable by others, never through a link), read whole with its size bounded, and changed
// whole inside the running operation, so it changes in the same all-or-nothing step as the
// records it follows and is a step of the undo history like them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace store {
class SharedFile;
}

namespace data {

class TSideFile {
 public:
  TSideFile() = default;
  ~TSideFile();
  TSideFile(const TSideFile&) = delete;
  TSideFile& operator=(const TSideFile&) = delete;

  // Opens `name` of folder `dir`; with `create` a missing one is made (mode 0600). 0, or
  // the DOS-numbered outcome: 2 missing, 5 not the user's own plain file, 32 held by
  // another copy.
  int Open(const std::string& dir, const std::string& name, bool create);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  std::size_t Size() const;

  // The whole file (a read failure is a run-time error). The caller bounds Size() first.
  std::vector<uint8_t> ReadAll();
  // The file's bytes become `bytes`, in the running operation (or one of its own).
  void Replace(const std::vector<uint8_t>& bytes);

 private:
  std::shared_ptr<store::SharedFile> file_;
  std::string path_;
};

}  // namespace data
