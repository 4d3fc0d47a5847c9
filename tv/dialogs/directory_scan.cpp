/*
 * Reads a directory into entries for the file dialog, in two sorted groups with the parent entry
 * in front. Each name is kept as raw bytes for opening the file and also converted to CP437 for
 * matching typed text. File types come from a stat, with the type in the listing as the fallback.
 */
#include "tv/dialogs/directory_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/utf8.h"
#include "tv/dialogs/file_path.h"

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through untouched.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares bytes as unsigned, which puts non-ASCII names after ASCII ones. Names that differ only
// in case fall through to the plain comparison, so their order does not depend on the listing.
bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Upper(a[i]));
    const unsigned char y = static_cast<unsigned char>(Upper(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

TFileEntry MakeEntry(const std::string& name, bool isDir, const struct stat& st) {
  TFileEntry e;
  e.Name = name;
  e.IsDir = isDir;
  e.Shown = sys::Utf8ToCp437(name);
  if (isDir) e.Shown += '/';
  e.Size = isDir ? 0 : static_cast<int64_t>(st.st_size);
  e.Time = st.st_mtime;
  return e;
}

}  // namespace

std::string ScreenName(const TFileEntry& e) {
  std::string name = sys::ValidUtf8(e.Name);
  if (e.IsDir) name += '/';
  return name;
}

std::vector<TFileEntry> ScanDirectory(const std::string& dir, std::string_view wildCard) {
  std::vector<TFileEntry> dirs;
  std::vector<TFileEntry> files;
  std::vector<sys::DirEntry> entries;
  sys::Os().ListDir(dir.c_str(), entries);  // an unreadable folder lists as empty
  for (const sys::DirEntry& ent : entries) {
    const std::string& name = ent.Name;
    // This drops "." and ".." too, which is why the parent is added separately below.
    if (name.empty() || name[0] == '.') continue;
    // Most of a large directory is files of other kinds: skip them without a stat.
    if (ent.Type == DT_REG && !WildMatch(wildCard, name)) continue;
    // Zeroed so that an entry whose Stat fails gets size 0 and time 0.
    struct stat st {};
    const std::string path = ExpandPath(dir, name);
    bool isDir;
    if (sys::Os().Stat(path.c_str(), &st) == 0) {
      isDir = S_ISDIR(st.st_mode);
    } else {
      isDir = ent.Type == DT_DIR;  // a dangling link or a vanished entry
    }
    if (isDir) {
      dirs.push_back(MakeEntry(name, true, st));
    } else if (WildMatch(wildCard, name)) {
      // Links and entries of unknown type passed the early test unmatched, so the wildcard is
      // applied here. Directories are listed whatever it says.
      files.push_back(MakeEntry(name, false, st));
    }
  }
  auto byName = [](const TFileEntry& a, const TFileEntry& b) { return LessNoCase(a.Name, b.Name); };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);

  std::vector<TFileEntry> out;
  out.reserve(dirs.size() + files.size() + 1);
  if (NormalizePath(dir) != "/") {
    struct stat st {};
    sys::Os().Stat(ExpandPath(dir, "..").c_str(), &st);
    out.push_back(MakeEntry("..", true, st));
  }
  out.insert(out.end(), dirs.begin(), dirs.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}
