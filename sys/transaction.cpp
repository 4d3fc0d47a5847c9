#include "sys/transaction.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/journal.h"
#include "sys/run_error.h"
#include "sys/shared_file.h"

namespace sys {

namespace {

// A journal that never became whole is left by a copy that died before it changed any
// data file. Its owner takes the lock only just after creating it, so an unlocked one is
// removed only when its owner is known to be gone, or when it is this old.
constexpr std::time_t kUnfinishedAge = 60;

// The process id in ".tallywick-<pid>.journal-new"; 0 when there is none.
long OwnerOf(const std::string& name) {
  const std::size_t dash = name.find('-');
  const std::size_t dot = name.find('.', dash == std::string::npos ? 0 : dash);
  if (dash == std::string::npos || dot == std::string::npos) return 0;
  try {
    return std::stol(name.substr(dash + 1, dot - dash - 1));
  } catch (...) {
    return 0;
  }
}

bool OwnerGone(const std::string& name) {
  const long pid = OwnerOf(name);
  if (pid <= 0) return false;
  // This process writes journals only while it commits, never while it recovers.
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

struct Running {
  int depth = 0;
  bool refused = false;
  std::vector<std::shared_ptr<SharedFile>> files;
  sigset_t savedMask{};
};
Running running;
JournalDirSource journalDirSource = nullptr;
CommitObserver commitObserver;

std::string JournalDir() {
  return journalDirSource != nullptr ? journalDirSource() : std::string();
}

void BlockEndingSignals(sigset_t& saved) {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &saved);
}

std::string DirOf(const std::string& absPath) {
  const std::size_t slash = absPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : absPath.substr(0, slash);
}

int WriteAll(int fd, const uint8_t* data, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = Os().PWrite(fd, data + done, n - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

int SyncData(int fd) {
  while (Os().FDataSync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The journal file of this process. It is made at the first operation and reused by the
// next ones, which then write into pages the file already has rather than a new file's
// (that costs several times the writing); a journal that has done its job is marked as
// such at its beginning. Locked while open, so other copies leave it alone; closed once no
// record file is open, and removed at the end of the program or by the next recovery that
// finds it.
class LiveJournal {
 public:
  // Writes the journal durably; 0 or an errno. From here until Retire the journal is live.
  int Write(const std::string& dir, const JournalImage& image) {
    if (fd_ >= 0 && dir != dir_) RemoveIfIdle();  // an operation in another directory
    if (fd_ < 0) {
      if (const int err = Create(dir); err != 0) return err;
    }
    live_ = true;
    off_t at = 0;
    for (const JournalImage::Piece& piece : image.Pieces()) {
      if (const int err = WriteAll(fd_, piece.data, piece.size, at); err != 0) return err;
      at += static_cast<off_t>(piece.size);
    }
    return SyncData(fd_);
  }
  // Marks the journal as done with, durably; 0 or an errno (it may then still be whole).
  int Retire() {
    static constexpr uint8_t kDone[kJournalMarkSize] = {};
    if (const int err = WriteAll(fd_, kDone, sizeof kDone, 0); err != 0) return err;
    if (const int err = SyncData(fd_); err != 0) return err;
    live_ = false;
    return 0;
  }
  // After a failure: a journal still needed stays for the next start; otherwise it goes.
  void Abandon(bool needed) {
    if (fd_ < 0) return;
    if (!needed) Os().Unlink(path_.c_str());
    Close();
    path_.clear();  // gone, or to stay for the next start
  }
  // Removes the file when no operation needs it.
  void RemoveIfIdle() {
    if (path_.empty() || live_) return;
    Os().Unlink(path_.c_str());
    Close();
    path_.clear();
  }
  // No record file is open: the file is let go (it is no longer live).
  void Close() {
    if (fd_ < 0) return;
    Os().Close(fd_);
    fd_ = -1;
    live_ = false;
  }
  bool Live() const { return live_; }
  const std::string& Path() const { return path_; }

 private:
  int Create(const std::string& dir) {
    dir_ = dir;
    path_ = JournalPath(dir_, ::getpid());
    fd_ = Os().Open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) return errno;
    Os().LockFile(fd_);  // only tells other copies it is alive; nothing to do if it fails
    // Its name must last before any data file changes.
    if (Os().SyncDir(dir_) != 0) {
      const int err = errno;
      Abandon(false);
      return err;
    }
    return 0;
  }

  std::string dir_;
  std::string path_;
  int fd_ = -1;
  bool live_ = false;
};

LiveJournal liveJournal;

[[noreturn]] void Fail(int code, const char* operation, const std::string& file) {
  RunError(code, operation, file);
}

// Puts back what the files held before; true when every one of them is restored.
bool RestoreAll(const std::vector<SharedFile*>& files, std::size_t count) {
  bool restored = true;
  for (std::size_t k = 0; k < count; ++k) restored = files[k]->RestoreOnDisk() == 0 && restored;
  return restored;
}

void Commit(std::vector<std::shared_ptr<SharedFile>>& files) {
  std::vector<SharedFile*> changed;
  for (auto& f : files) {
    if (f->HasChanges()) {
      changed.push_back(f.get());
    } else {
      f->Discard();
    }
  }
  if (changed.empty()) return;
  if (commitObserver.changing != nullptr) commitObserver.changing(changed);

  if (liveJournal.Write(JournalDirFor(changed.front()->AbsolutePath()), JournalImage(changed)) !=
      0) {
    // No data file was touched: the operation simply did not happen. The user is told of
    // the file the operation was writing.
    liveJournal.Abandon(false);
    const std::string file = changed.front()->AbsolutePath();
    for (SharedFile* f : changed) f->Discard();
    Fail(kDiskWriteError, "write", file);
  }
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]->Apply() == 0) continue;
    // Restored: the journal has done its job. Not restored: it stays for the next start.
    liveJournal.Abandon(!RestoreAll(changed, i + 1));
    for (SharedFile* f : changed) f->Discard();
    Fail(kDiskWriteError, "write", changed[i]->AbsolutePath());
  }
  if (const int err = liveJournal.Retire(); err != 0) {
    // The journal may still be whole and would undo the operation at the next start: undo
    // it now, so what the user is told matches the files.
    const std::string journal = liveJournal.Path();
    liveJournal.Abandon(!RestoreAll(changed, changed.size()));
    for (SharedFile* f : changed) f->Discard();
    Fail(CodeFromErrno(err), "write", journal);
  }
  if (commitObserver.committed != nullptr) commitObserver.committed();
  for (SharedFile* f : changed) f->Committed();
}

// The whole of an open file; 0 or an errno.
int ReadWhole(int fd, std::vector<uint8_t>& bytes) {
  struct stat st {};
  if (Os().FStat(fd, &st) != 0) return errno;
  bytes.assign(static_cast<std::size_t>(st.st_size), 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r =
        Os().PRead(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r == 0 ? EIO : errno;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

// Puts the original bytes and lengths of a journal back into its files. Every file is
// opened and locked first, so no other copy works on one while it is put back.
int RestoreFiles(const std::vector<JournalFile>& files) {
  std::vector<int> fds;
  struct FdsCloser {
    std::vector<int>& fds;
    ~FdsCloser() {
      for (int f : fds) Os().Close(f);
    }
  } fdsCloser{fds};
  for (const JournalFile& f : files) {
    const int dfd = Os().Open(f.path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK, 0);
    if (dfd < 0) return errno;
    fds.push_back(dfd);
    if (Os().LockFile(dfd) != 0 && (errno == EAGAIN || errno == EACCES)) return EAGAIN;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const auto& r : files[i].regions)
      if (const int err = WriteAll(fds[i], r.bytes.data(), r.bytes.size(), r.offset); err != 0)
        return err;
    if (Os().FTruncate(fds[i], files[i].originalSize) != 0) return errno;
    if (Os().FDataSync(fds[i]) != 0) return errno;
  }
  return 0;
}

// Rolls back one journal found in a directory; 0 or an errno.
int RollBack(const std::string& path) {
  const int fd = Os().Open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return errno == ENOENT ? 0 : errno;  // another copy finished it
  struct Closer {
    int fd;
    ~Closer() { Os().Close(fd); }
  } closer{fd};
  if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) return 0;  // alive
  std::vector<uint8_t> bytes;
  if (const int err = ReadWhole(fd, bytes); err != 0) return err;
  // A journal that does not decode was never complete: no data file was touched.
  std::vector<JournalFile> files;
  if (DecodeJournal(bytes, files)) {
    if (const int err = RestoreFiles(files); err != 0) return err;
  }
  if (Os().Unlink(path.c_str()) != 0) return errno;
  return Os().SyncDir(DirOf(path)) != 0 ? errno : 0;
}

void RemoveIfAbandoned(const std::string& name, const std::string& path) {
  const int fd = Os().Open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return;
  struct stat st {};
  if (Os().LockFile(fd) == 0 && Os().FStat(fd, &st) == 0 &&
      (OwnerGone(name) || Os().Now() - st.st_mtime > kUnfinishedAge)) {
    Os().Unlink(path.c_str());
  }
  Os().Close(fd);
}

}  // namespace

Transaction::Transaction() {
  if (running.depth++ == 0) {
    BlockEndingSignals(running.savedMask);
    running.refused = false;
  }
}

Transaction::~Transaction() {
  if (--running.depth > 0) return;
  std::vector<std::shared_ptr<SharedFile>> files;
  files.swap(running.files);
  if (running.refused) {
    for (auto& f : files) f->Discard();
  } else {
    Commit(files);
  }
  running.refused = false;
  files.clear();
  // A signal that came meanwhile is delivered now, with the files whole.
  sigprocmask(SIG_SETMASK, &running.savedMask, nullptr);
}

void Transaction::Refuse() {
  if (running.depth > 0) running.refused = true;
}
bool Transaction::Active() {
  return running.depth > 0;
}
bool Transaction::Refused() {
  return running.refused;
}
void Transaction::Join(std::shared_ptr<SharedFile> file) {
  running.files.push_back(std::move(file));
}

void ReleaseJournal() {
  if (!liveJournal.Live()) liveJournal.Close();
}

void RemoveIdleJournal() {
  liveJournal.RemoveIfIdle();
}

void SetCommitObserver(CommitObserver observer) {
  commitObserver = observer;
}

void SetJournalDirSource(JournalDirSource source) {
  journalDirSource = source;
}

std::string JournalDirFor(const std::string& absFilePath) {
  const std::string dir = JournalDir();
  struct stat st {};
  const bool usable = !dir.empty() && Os().LStat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return usable ? dir : DirOf(absFilePath);
}

int RecoverJournals(const std::string& dir) {
  std::vector<std::string> names;
  if (Os().ListDir(dir.c_str(), names) != 0) return kIoOk;  // nothing to find there
  int code = kIoOk;
  for (const std::string& name : names) {
    std::string path = dir;
    path += '/';
    path += name;
    if (IsUnfinishedJournalName(name)) {
      RemoveIfAbandoned(name, path);
    } else if (IsJournalName(name)) {
      const int err = RollBack(path);
      if (err == EAGAIN) {
        code = kSharingViolation;
      } else if (err != 0) {
        code = kDiskWriteError;
      }
    }
  }
  return code;
}

}  // namespace sys
