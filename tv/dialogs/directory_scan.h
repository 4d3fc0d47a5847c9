#pragma once
// What the file dialog lists: the files of a directory that match a wildcard and its
// subdirectories.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct TFileEntry {
  std::string Name;   // as the operating system has it (opens the file)
  std::string Shown;  // CP437 text that typed names are matched with; "/" ends a directory's
  bool IsDir = false;
  int64_t Size = 0;
  std::time_t Time = 0;
};

// The name as the list shows it: valid UTF-8, so a character CP437 lacks (a CJK name) can be
// drawn as itself; "/" ends a directory's name.
std::string ScreenName(const TFileEntry& e);

// ".." first (except at the root), then the subdirectories, then the files that match
// `wildCard` without regard to case; each group sorted without regard to case. Hidden
// entries (a name beginning with ".") are left out. An unreadable directory gives no
// entries besides "..".
std::vector<TFileEntry> ScanDirectory(const std::string& dir, std::string_view wildCard);
