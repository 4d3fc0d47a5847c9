#pragma once
// The renames that bring the previous release's data files to this release's names.
#include <cstdint>
#include <functional>
#include <string>

namespace upgrade {

// Old and new name of checkbook k: "CHEKBOOK." with k right-aligned in 3 columns, and
// "CHKBK" with k in 3 digits with leading zeros, then ".CKB". Wider numbers are kept whole.
std::string OldCheckbookName(int32_t k);
std::string NewCheckbookName(int32_t k);

// The most checkbooks the list CHKBOOKS.DAT can name: a record file holds at most 32,767
// records, numbered by 16-bit positions.
inline constexpr int32_t kMaxCheckbooks = 32767;

// Renames the files in the current directory; each line of progress goes to `say`.
// Every step is unchecked: a failed step is simply not done.
void RenameDataFiles(const std::function<void(const std::string&)>& say);

}  // namespace upgrade
