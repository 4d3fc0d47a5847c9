/*
 * Turns a stat result into a stamp and compares two stamps field by field, times to the
 * nanosecond.
 */
#include "store/file_stamp.h"

namespace store {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

bool SameStamp(const FileStamp& was, const FileStamp& now) {
  // Only `was` needs the size check: an untaken `now` has size -1 and fails the size comparison.
  return was.size >= 0 && was.dev == now.dev && was.ino == now.ino && was.size == now.size &&
         SameTime(was.modified, now.modified) && SameTime(was.changed, now.changed);
}

bool SameWritten(const FileStamp& was, const FileStamp& now) {
  return was.size >= 0 && was.size == now.size && SameTime(was.modified, now.modified);
}

}  // namespace store
