/*
 * Finds the last slash of a path and returns the part asked for as a new string, which stays valid
 * after the viewed path is gone.
 */
#include "sys/path_names.h"

namespace sys {

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // Cutting "/a" at slash 0 would leave an empty name.
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string DirPrefix(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace sys
