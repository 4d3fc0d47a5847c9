#include "store/history_check.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "store/full_io.h"
#include "store/history_diff.h"
#include "store/history_hash.h"
#include "sys/env.h"
#include "sys/folder_file.h"

namespace store::history_check {

namespace {

using namespace history_format;  // NOLINT: the layout is this file's vocabulary
using history_diff::RangeHash;

// More stretches than this are checked and written in memory rather than one by one.
constexpr std::size_t kFewStretches = 64;

// Opens a file of the step to read it, in the folder `dir` and never through a link, when it
// is still the file open as `file`; -1 when not.
int OpenStepFile(const std::string& dir, const std::string& name, const SharedFile& file) {
  const sys::HeldFolder folder(dir);
  if (!folder.IsOpen()) return -1;
  const int fd = sys::Os().OpenAt(folder.Fd(), name.c_str(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  struct stat st {};
  if (fd < 0 || (sys::Os().FStat(fd, &st) == 0 && IsFileLookedAt(file, st))) return fd;
  sys::Os().Close(fd);
  return -1;
}

// Whether a file of the step is checked and made again in memory, read whole.
bool InMemory(const StepFile& f) {
  return f.moved ||
         (f.stretches.size() > kFewStretches && std::max(f.MidSize(), f.sizeAfter) <= kInMemory);
}

// Whether a file read whole holds what the step left.
bool HoldsAfter(const StepFile& f, const std::vector<uint8_t>& img) {
  for (const Stretch& s : f.stretches)
    if (!std::equal(s.after.begin(), s.after.end(), img.data() + s.offset)) return false;
  if (f.whole && HistoryHash(kHistoryHashSeed, img.data(), img.size()) != f.wholeHash) return false;
  if (!f.moved) return true;
  // The moved bytes as the move left them, before the stretches changed some of them.
  const SharedFile::Move& m = f.move;
  std::vector<uint8_t> moved(img.data() + m.to, img.data() + m.to + m.length);
  for (const Stretch& s : f.stretches) {
    const off_t lo = std::max(s.offset, m.to);
    const off_t hi = std::min(s.offset + static_cast<off_t>(s.before.size()), m.to + m.length);
    if (lo < hi)
      std::memcpy(moved.data() + (lo - m.to), s.before.data() + (lo - s.offset),
                  static_cast<std::size_t>(hi - lo));
  }
  return RangeHash(moved.data(), moved.size()) == f.movedHash;
}

// Whether the bytes of [y, end) of the file with the move made are `want`.
bool MovedImageHolds(const StepFile& f, const std::vector<uint8_t>& img, off_t y, off_t end,
                     const uint8_t* want) {
  const SharedFile::Move& m = f.move;
  const off_t destFrom = f.moved ? m.to : 0;
  const off_t destTo = f.moved ? m.to + m.length : 0;
  const auto size = static_cast<off_t>(img.size());
  while (y < end) {
    // Inside the bytes moved they are found where the move took them from; outside them
    // and past the length before, the file with the move made holds nothing the file
    // before had.
    const bool inside = y >= destFrom && y < destTo;
    const off_t stop = inside         ? std::min(end, destTo)
                       : y < destFrom ? std::min(end, destFrom)
                                      : end;
    const off_t src = inside ? y - m.to + m.from : y;
    const off_t n = inside ? stop - y : std::min(stop, size) - y;
    if (n > 0 && std::memcmp(want, img.data() + src, static_cast<std::size_t>(n)) != 0)
      return false;
    want += stop - y;
    y = stop;
  }
  return true;
}

// Whether a file read whole holds what the step found.
bool HoldsBefore(const StepFile& f, const std::vector<uint8_t>& img) {
  if (f.moved) {
    const Span over = Overwritten(f.move, f.sizeBefore);
    if (!std::equal(f.overwritten.begin(), f.overwritten.end(), img.data() + over.at) ||
        RangeHash(img.data() + f.move.from, static_cast<std::size_t>(f.move.length)) != f.movedHash)
      return false;
  }
  for (const Stretch& s : f.stretches)
    if (!MovedImageHolds(f, img, s.offset, s.offset + static_cast<off_t>(s.before.size()),
                         s.before.data()))
      return false;
  return true;
}

// The file as the step found it (`undo`) or left it, made in memory from the file as the
// step left (found) it; the first offset that differs from `img` as given comes in `lo`.
void Remake(const StepFile& f, bool undo, std::vector<uint8_t>& img, off_t& lo) {
  const SharedFile::Move& m = f.move;
  img.resize(static_cast<std::size_t>(std::max(f.MidSize(), f.sizeAfter)));
  lo = undo ? f.sizeBefore : f.sizeAfter;
  if (f.moved) lo = std::min({lo, m.from, m.to});
  if (!f.stretches.empty()) lo = std::min(lo, f.stretches.front().offset);
  if (undo) {
    for (const Stretch& s : f.stretches)
      std::memcpy(img.data() + s.offset, s.before.data(), s.before.size());
    if (f.moved) {
      std::memmove(img.data() + m.from, img.data() + m.to, static_cast<std::size_t>(m.length));
      const Span over = Overwritten(m, f.sizeBefore);
      std::memcpy(img.data() + over.at, f.overwritten.data(), f.overwritten.size());
    }
  } else {
    if (f.moved)
      std::memmove(img.data() + m.to, img.data() + m.from, static_cast<std::size_t>(m.length));
    for (const Stretch& s : f.stretches)
      std::memcpy(img.data() + s.offset, s.after.data(), s.after.size());
  }
  img.resize(static_cast<std::size_t>(undo ? f.sizeBefore : f.sizeAfter));
}

}  // namespace

bool IsFileLookedAt(const SharedFile& file, const struct stat& looked) {
  return file.Device() == looked.st_dev && file.Inode() == looked.st_ino;
}

bool FileHolds(const std::string& dir, const StepFile& f, const SharedFile& file, bool after) {
  // Read from the disk, not through the open file's own view of it: another program may
  // have written the file while this one had it open.
  const int fd = OpenStepFile(dir, f.name, file);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { sys::Os().Close(fd); }
  } closer{fd};
  const off_t size = after ? f.sizeAfter : f.sizeBefore;
  if (sys::Os().FileSize(fd) != size) return false;
  std::vector<uint8_t> got;
  if (InMemory(f)) {
    got.resize(static_cast<std::size_t>(size));
    return ReadAll(fd, got.data(), got.size(), 0) &&
           (after ? HoldsAfter(f, got) : HoldsBefore(f, got));
  }
  for (const Stretch& s : f.stretches) {
    const std::span<const uint8_t> want = after ? s.after : s.before;
    got.resize(want.size());
    if (!ReadAll(fd, got.data(), got.size(), s.offset) ||
        !std::equal(got.begin(), got.end(), want.begin(), want.end()))
      return false;
  }
  if (after && f.whole) {
    got.resize(static_cast<std::size_t>(f.sizeAfter));
    if (!ReadAll(fd, got.data(), got.size(), 0) ||
        HistoryHash(kHistoryHashSeed, got.data(), got.size()) != f.wholeHash)
      return false;
  }
  return true;
}

// Writes the bytes of one file of the step as the step found (`undo`) or left them, but for
// the length; false when the file cannot be read.
bool WriteStep(SharedFile& file, const StepFile& f, bool undo) {
  if (!InMemory(f)) {
    for (const Stretch& s : f.stretches) {
      const std::span<const uint8_t> bytes = undo ? s.before : s.after;
      if (!file.Write(s.offset, std::vector<uint8_t>(bytes.begin(), bytes.end()))) return false;
    }
    return true;
  }
  if (file.Size() != (undo ? f.sizeAfter : f.sizeBefore)) return false;
  std::vector<uint8_t> img(static_cast<std::size_t>(file.Size()));
  off_t lo = 0;
  if (!file.Read(0, img.data(), img.size())) return false;
  Remake(f, undo, img, lo);
  return lo >= static_cast<off_t>(img.size()) ||
         file.Write(lo, std::vector<uint8_t>(img.begin() + lo, img.end()));
}

}  // namespace store::history_check
