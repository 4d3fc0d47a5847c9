#include "store/book_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "store/journal.h"
#include "sys/env.h"
#include "sys/io_result.h"

namespace store {

namespace {

// How long a reader waits for files that keep changing: tries, and the pause between them.
constexpr int kTries = 200;
constexpr long kPauseNs = 20'000'000;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) sys::Os().Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// What tells that a file was written meanwhile: its identity, length and times.
using Stamp = std::tuple<dev_t, ino_t, off_t, long, long, long, long>;
Stamp StampOf(const struct stat& st) {
  return {st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// A journal of the folder as it was seen: how it stood, and the files it holds the original
// bytes of when it is whole (a change not finished).
struct SeenJournal {
  std::string name;
  Stamp stamp;
  std::vector<JournalFile> files;
  friend bool operator==(const SeenJournal& a, const SeenJournal& b) {
    return a.name == b.name && a.stamp == b.stamp;
  }
};

// Only this user's own journals, which nobody else could have written, say what to undo.
bool Believed(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool FolderBelieved(const std::string& dir) {
  struct stat st {};
  return sys::Os().LStat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ((st.st_mode & S_IWOTH) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// The journals of `dir`, read. False when one cannot be looked at (taken again later).
bool SeeJournals(const std::string& dir, std::vector<SeenJournal>& seen) {
  seen.clear();
  std::vector<std::string> names;
  if (sys::Os().ListNames(dir.c_str(), names) != 0) return true;  // no folder: no journal
  const bool believed = FolderBelieved(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsJournalName(name)) continue;
    std::string path = dir;
    path += '/';
    path += name;
    const Fd fd(sys::Os().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
    struct stat st {};
    if (fd.Get() < 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      if (errno == ELOOP) continue;   // a link: no journal of ours
      return false;
    }
    if (sys::Os().FStat(fd.Get(), &st) != 0) return false;
    SeenJournal j{name, StampOf(st), {}};
    if (believed && Believed(st) && st.st_size <= MaxJournalBytes()) {
      const JournalBytes read = [&fd](uint8_t* buf, std::size_t n, off_t off) {
        return sys::Os().PRead(fd.Get(), buf, n, off);
      };
      std::string why;
      if (ReadJournal(read, st.st_size, dir, j.files, why) != JournalCheck::kWhole) j.files.clear();
    }
    seen.push_back(std::move(j));
  }
  return true;
}

// 1 when the bytes were read, 0 when the file ended first (cut meanwhile), -1 on a failure
// of the system.
int ReadWhole(int fd, std::vector<uint8_t>& bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r =
        sys::Os().PRead(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r == 0 ? 0 : -1;
    got += static_cast<std::size_t>(r);
  }
  return 1;
}

// Reads one file; false when it changed while it was read (or could not be looked at).
bool ReadOne(SnapshotFile& f, Stamp& stamp) {
  f.bytes.clear();
  f.code = 0;
  const Fd fd(sys::Os().Open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (fd.Get() < 0) {
    f.code = sys::CodeFromErrno(errno);
    stamp = {};
    return true;
  }
  struct stat before {
  }, after{};
  if (sys::Os().FStat(fd.Get(), &before) != 0 || !S_ISREG(before.st_mode)) {
    f.code = sys::kAccessDenied;  // a FIFO, a device: no register
    return true;
  }
  if (before.st_size > kMaxRecordFileBytes) {
    f.code = sys::kDiskReadError;
    return true;
  }
  f.bytes.resize(static_cast<std::size_t>(before.st_size));
  if (const int read = ReadWhole(fd.Get(), f.bytes); read <= 0) {
    if (read == 0) return false;  // cut meanwhile: taken again
    f.code = sys::kDiskReadError;
    f.bytes.clear();
    return true;
  }
  if (sys::Os().FStat(fd.Get(), &after) != 0) return false;
  stamp = StampOf(before);
  return StampOf(after) == stamp;
}

// Puts the journal's original bytes and length back into the copy of the file it names.
void RollBackInCopy(const std::string& dir, const JournalFile& jf, std::vector<SnapshotFile>& files,
                    const std::vector<Stamp>& stamps) {
  uint64_t dev = jf.dev, ino = jf.ino;
  if (jf.bare) {
    struct stat st {};
    if (sys::Os().LStat((dir + "/" + jf.name).c_str(), &st) != 0) return;
    dev = st.st_dev;
    ino = st.st_ino;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].code != 0 || std::get<0>(stamps[i]) != dev || std::get<1>(stamps[i]) != ino)
      continue;
    std::vector<uint8_t>& bytes = files[i].bytes;
    for (const JournalFile::Region& r : jf.regions) {
      const std::size_t end = static_cast<std::size_t>(r.offset) + r.bytes.size();
      if (bytes.size() < end) bytes.resize(end);
      std::copy(r.bytes.begin(), r.bytes.end(), bytes.begin() + r.offset);
    }
    bytes.resize(static_cast<std::size_t>(jf.originalSize));
  }
}

}  // namespace

int TakeSnapshot(std::vector<SnapshotFile>& files, const std::string& journalDir) {
  std::vector<SeenJournal> before, after;
  std::vector<Stamp> stamps(files.size());
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) {
      const struct timespec pause = {0, kPauseNs};
      ::nanosleep(&pause, nullptr);
    }
    if (!SeeJournals(journalDir, before)) continue;
    bool steady = true;
    for (std::size_t i = 0; i < files.size() && steady; ++i) steady = ReadOne(files[i], stamps[i]);
    if (!steady || !SeeJournals(journalDir, after) || after != before) continue;
    // Read again: a file written and put back in the same instant shows in its times.
    bool same = true;
    for (std::size_t i = 0; i < files.size() && same; ++i) {
      if (files[i].code != 0) continue;
      const Fd fd(sys::Os().Open(files[i].path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
      struct stat st {};
      same = fd.Get() >= 0 && sys::Os().FStat(fd.Get(), &st) == 0 && StampOf(st) == stamps[i];
    }
    if (!same) continue;
    for (const SeenJournal& j : before)
      for (const JournalFile& jf : j.files) RollBackInCopy(journalDir, jf, files, stamps);
    return sys::kIoOk;
  }
  return sys::kSharingViolation;
}

}  // namespace store
