/*
 * Joins and normalises paths, matches names against wildcards and picks out extensions, nearly all
 * of it as plain text work. ExpandPath passes both of its cases through NormalizePath, and
 * WildcardExtension uses HasWildcards to refuse a wild extension. IsDirectory is the one that asks
 * the operating system.
 */
#include "tv/dialogs/file_path.h"

#include <sys/stat.h>

#include <vector>

#include "sys/env.h"
#include "sys/path_names.h"

namespace {

// Locale plays no part, and bytes above 0x7F come back unchanged.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool WildMatch(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one back-tracking point for the last "*": linear in practice
  // and never recursive, whatever the pattern.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and the rest of the pattern is tried again. "*.c"
      // against "a.b.c" fails at "b", comes back here and ends with the star holding "a.b".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string NormalizePath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      // A ".." at the root is dropped: "/a/../../b" gives "/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string ExpandPath(std::string_view dir, std::string_view name) {
  if (!name.empty() && name[0] == '/') return NormalizePath(name);
  std::string joined(dir);
  joined += '/';
  joined += name;
  return NormalizePath(joined);
}

std::string WildcardExtension(std::string_view wildCard) {
  const std::string base = sys::BaseName(wildCard);
  const size_t dot = base.rfind('.');
  // A dot in last place, as in "*.", counts as no extension.
  if (dot == std::string::npos || dot + 1 >= base.size()) return {};
  std::string ext = base.substr(dot);
  return HasWildcards(ext) ? std::string() : ext;
}

bool HasExtension(std::string_view path) {
  const std::string base = sys::BaseName(path);
  const size_t dot = base.rfind('.');
  return dot != std::string::npos && dot > 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  // A failed Stat gives false, as for a missing path.
  return sys::Os().Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
