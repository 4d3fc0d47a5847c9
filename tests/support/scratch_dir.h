#pragma once
// A fresh temporary directory, removed with everything in it when the object goes. Header
// only, so the benches use it without linking the test support library.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

[[noreturn]] inline void ScratchDirFailed(const std::string& why) {
  std::fprintf(stderr, "cannot make a temporary directory: %s\n", why.c_str());
  std::abort();
}

// A new folder named by `prefix` in the temporary directory; never a fallback to the current
// directory, since the folder is removed with everything in it at the end.
inline std::string MakeScratchFolder(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) ScratchDirFailed(ec.message());
  std::string tmpl = (tmp / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr) ScratchDirFailed(tmpl + ": " + std::strerror(errno));
  return tmpl;
}

// Every scratch folder of one run of a test program is listed in one file, made by the first
// process, which removes the folders and the list when it ends. A death test's child ends
// with _exit and never removes its own folders (one run again from the start, in the
// "threadsafe" style, finds the list in its environment): they go with the first process.
class ScratchList {
 public:
  static void Add(const std::string& folder) {
    static ScratchList list;
    std::ofstream(list.path_, std::ios::app) << folder << '\n';
  }
  ~ScratchList() {
    if (owner_ != getpid()) return;
    std::ifstream in(path_);
    std::error_code ec;
    for (std::string folder; std::getline(in, folder);) std::filesystem::remove_all(folder, ec);
    std::filesystem::remove(path_, ec);
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

 private:
  static constexpr const char* kVariable = "TW_SCRATCH_LIST";
  ScratchList() {
    if (const char* inherited = std::getenv(kVariable); inherited && *inherited) {
      path_ = inherited;
      return;
    }
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) ScratchDirFailed(ec.message());
    std::string tmpl = (tmp / "tw_scratch_list_XXXXXX").string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) ScratchDirFailed(tmpl + ": " + std::strerror(errno));
    close(fd);
    path_ = tmpl;
    owner_ = getpid();
    setenv(kVariable, path_.c_str(), 1);
  }

  std::string path_;
  pid_t owner_ = 0;
};

class ScratchDir {
 public:
  // `prefix` names the folder, so a leftover says who left it.
  explicit ScratchDir(std::string_view prefix = "tw_test_") : path_(MakeScratchFolder(prefix)) {
    ScratchList::Add(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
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
