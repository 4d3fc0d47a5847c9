#pragma once
// A reader's copy of data files as they stood after the last change that was finished,
// taken without their locks, while another copy of the program may hold and write them
// (an export while the screens run). Nothing on disk is written or locked.
//
// A change is on disk in three steps: its journal (the original bytes) is written and
// synced, the files are written, the journal is marked done. A copy of the files taken
// while a journal is whole may hold part of its change: the journal's original bytes are
// put back in the copy, as recovery would put them back on disk. A copy during which any
// journal or file changed is taken again, so no copy mixes two moments.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct SnapshotFile {
  std::string path;  // as asked (the caller's resolved name)
  int code = 0;      // 0, or the DOS-numbered outcome of opening it (2 when it is missing)
  std::vector<uint8_t> bytes;
};

// Fills the bytes of every file from one moment: 0, each file with its own code (2 missing,
// 5 no regular file, 100 a failed read or longer than a record file can be); or
// kSharingViolation when the files kept changing for as long as a reader waits (a few
// seconds). Journals are looked for in `journalDir`, and only this user's own are believed.
int TakeSnapshot(std::vector<SnapshotFile>& files, const std::string& journalDir);

}  // namespace store
