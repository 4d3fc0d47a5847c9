/*
 * Ties a folder's life to an object: the constructor makes it under the system's temporary
 * directory, the helpers read and write whole files in it by bare name, and the destructor deletes
 * the tree.
 */
#pragma once
// A fresh temporary directory for one test, removed with everything in it afterwards.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp overwrites the six X's in place with the name it picked, so this has to be a
    // writable string of our own.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw_test_XXXXXX").string();
    // Never a fallback: the folder is removed with everything in it at the end.
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("cannot make a temporary directory for a test");
      std::abort();
    }
    path_ = tmpl;
  }
  ~ScratchDir() {
    // With an error_code a failed removal is ignored rather than thrown out of the destructor,
    // which would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same folder when it goes, while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
};
