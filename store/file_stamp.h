#pragma once
// What a data file was like when this process last read its state or wrote it, as the
// kernel tells it. Another program's write moves the file's change time (and, unless it
// sets it on purpose, its modification time) to the nanosecond, even when it keeps the
// length, as `cp backup.ckb HOUSE.CKB` over an open register does. Where a file system keeps
// only coarse times, two writes within one tick of its clock look alike.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

namespace store {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;  // no stamp taken: matches no file
  timespec modified{};
  timespec changed{};
};

FileStamp StampOf(const struct stat& st);
// Whether `now` is the file `was` stamped, untouched since.
bool SameStamp(const FileStamp& was, const FileStamp& now);
// The same for a file whose name was removed, which moves its change time too: only its
// length and modification time tell a write then.
bool SameWritten(const FileStamp& was, const FileStamp& now);

}  // namespace store
