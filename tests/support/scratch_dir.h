#pragma once
// A fresh temporary directory, removed with everything in it when the object goes. Header
// only, so the benches use it without linking the test support library.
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

class ScratchDir {
 public:
  // `prefix` names the folder in the temporary directory, so a leftover says who left it.
  explicit ScratchDir(std::string_view prefix = "tw_test_") {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) Die(ec.message());
    std::string tmpl = (tmp / (std::string(prefix) + "XXXXXX")).string();
    // Never a fallback to the current directory: the folder is removed with everything in
    // it at the end.
    if (mkdtemp(tmpl.data()) == nullptr) Die(tmpl + ": " + std::strerror(errno));
    path_ = tmpl;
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
  [[noreturn]] static void Die(const std::string& why) {
    std::fprintf(stderr, "cannot make a temporary directory: %s\n", why.c_str());
    std::abort();
  }

  std::string path_;
};
