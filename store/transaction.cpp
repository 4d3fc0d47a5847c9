#include "store/transaction.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "store/full_io.h"
#include "store/journal.h"
#include "store/journal_recovery.h"
#include "store/shared_file.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "sys/run_error.h"

namespace store {

namespace {

struct Running {
  int depth = 0;
  bool refused = false;
  // An operation found a file changed outside and wrote nothing: the last one, any since
  // the screens last asked.
  bool givenUp = false;
  bool givenUpUntold = false;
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
    if (!needed) sys::Os().Unlink(path_.c_str());
    Close();
    path_.clear();  // gone, or to stay for the next start
  }
  // Removes the file when no operation needs it.
  void RemoveIfIdle() {
    if (path_.empty() || live_) return;
    sys::Os().Unlink(path_.c_str());
    Close();
    path_.clear();
  }
  // No record file is open: the file is let go (it is no longer live).
  void Close() {
    if (fd_ < 0) return;
    sys::Os().Close(fd_);
    fd_ = -1;
    live_ = false;
  }
  bool Live() const { return live_; }
  const std::string& Path() const { return path_; }
  // Whether `st` is the status of this journal's file, open or let go, while no failed
  // operation left it for the next start. Only while the file is still under its name: once
  // removed (a recovery, the user), its inode may be reused by any other file.
  bool IsFile(const struct stat& st) const {
    if (path_.empty() || st.st_dev != dev_ || st.st_ino != ino_) return false;
    struct stat now {};
    return sys::Os().LStat(path_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_;
  }

 private:
  int Create(const std::string& dir) {
    dir_ = dir;
    const std::string path = JournalPath(dir_, ::getpid());
    // Never through a link, and never a file this user does not own alone: a file planted
    // under the name must not be written for a journal.
    const sys::HeldFolder folder(dir_);
    if (!folder.IsOpen()) return errno;
    const int fd = sys::Os().OpenAt(folder.Fd(), sys::BaseName(path).c_str(),
                                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, sys::kDataFileMode);
    if (fd < 0) return errno;
    struct stat st {};
    if (sys::Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink > 1) {
      sys::Os().Close(fd);
      return EEXIST;
    }
    // A journal others can write would be refused after a crash, and is theirs to change.
    if ((st.st_mode & 07777) != 0600 && sys::Os().FChmod(fd, 0600) != 0) {
      const int err = errno;
      sys::Os().Close(fd);
      return err;
    }
    fd_ = fd;
    path_ = path;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    sys::Os().LockFile(fd_);  // only tells other copies it is alive; nothing to do if it fails
    // Its name must last before any data file changes.
    if (sys::Os().SyncDir(dir_) != 0) {
      const int err = errno;
      Abandon(false);
      return err;
    }
    return 0;
  }

  std::string dir_;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  int fd_ = -1;
  bool live_ = false;
};

LiveJournal liveJournal;

[[noreturn]] void Fail(int code, const char* operation, const std::string& file) {
  sys::RunError(code, operation, file);
}

// Puts back what the files held before; true when every one of them is restored.
bool RestoreAll(const std::vector<SharedFile*>& files, std::size_t count) {
  bool restored = true;
  for (std::size_t k = 0; k < count; ++k) restored = files[k]->RestoreOnDisk() == 0 && restored;
  return restored;
}

// Checked under the lock, right before the journal: a file written by another program
// since this process last read it or wrote it.
bool ChangedByAnother(const std::vector<SharedFile*>& files) {
  for (const SharedFile* f : files)
    if (f->ChangedOnDisk()) return true;
  return false;
}

// The files the operation changed; the others let go of what they kept.
std::vector<SharedFile*> ChangedOf(std::vector<std::shared_ptr<SharedFile>>& files) {
  std::vector<SharedFile*> changed;
  for (auto& f : files) {
    if (f->HasChanges()) {
      changed.push_back(f.get());
    } else {
      f->Discard();
    }
  }
  return changed;
}

// The journal first, then the files, then the journal is done with. A failure puts back
// what it can and ends in a run-time error.
void WriteChanged(const std::vector<SharedFile*>& changed) {
  const auto abandon = [&changed] {
    if (commitObserver.abandoned != nullptr) commitObserver.abandoned();
    for (SharedFile* f : changed) f->Discard();
  };

  const std::string dir = JournalDirFor(changed.front()->AbsolutePath());
  if (liveJournal.Write(dir, JournalImage(changed, dir)) != 0) {
    // No data file was touched: the operation simply did not happen. The user is told of
    // the file the operation was writing.
    liveJournal.Abandon(false);
    const std::string file = changed.front()->AbsolutePath();
    abandon();
    Fail(sys::kDiskWriteError, "write", file);
  }
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]->Apply() == 0) continue;
    // Restored: the journal has done its job. Not restored: it stays for the next start.
    liveJournal.Abandon(!RestoreAll(changed, i + 1));
    abandon();
    Fail(sys::kDiskWriteError, "write", changed[i]->AbsolutePath());
  }
  // The undo history's step goes to disk while the journal still stands: a crash before the
  // journal is done with puts the files back (and the step stands undone), one after keeps
  // both.
  if (commitObserver.committed != nullptr) commitObserver.committed();
  if (const int err = liveJournal.Retire(); err != 0) {
    // The journal may still be whole and would undo the operation at the next start: undo
    // it now, so what the user is told matches the files.
    const std::string journal = liveJournal.Path();
    liveJournal.Abandon(!RestoreAll(changed, changed.size()));
    abandon();
    Fail(sys::CodeFromErrno(err), "write", journal);
  }
  for (SharedFile* f : changed) f->Committed();
}

void Commit(std::vector<std::shared_ptr<SharedFile>>& files) {
  const std::vector<SharedFile*> changed = ChangedOf(files);
  if (changed.empty()) return;
  if (ChangedByAnother(changed)) {
    // What the operation computed rests on bytes the disk no longer holds: nothing of it
    // is written. The files are read again before the next event, which says so.
    for (SharedFile* f : changed) f->Discard();
    running.givenUp = running.givenUpUntold = true;
    return;
  }
  if (commitObserver.changing != nullptr) commitObserver.changing(changed);
  WriteChanged(changed);
}

bool readingOnly = false;

}  // namespace

Transaction::Transaction() {
  if (running.depth++ == 0) {
    BlockEndingSignals(running.savedMask);
    running.refused = false;
    running.givenUp = false;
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

bool Transaction::GivenUp() {
  return running.givenUp;
}

bool Transaction::TakeGivenUp() {
  const bool was = running.givenUpUntold;
  running.givenUpUntold = false;
  return was;
}

void Transaction::Join(std::shared_ptr<SharedFile> file) {
  running.files.push_back(std::move(file));
}

bool IsLiveJournal(const struct stat& st) {
  return liveJournal.IsFile(st);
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
  const bool usable = !dir.empty() && sys::Os().LStat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return usable ? dir : sys::DirName(absFilePath);
}

std::string JournalFolderProblem(const std::string& dir) {
  if (sys::Os().Access(dir.c_str(), W_OK | X_OK) == 0) return {};
  return std::strerror(errno);
}

void SetReadingOnly(bool readingOnlyRun) {
  readingOnly = readingOnlyRun;
}

bool ReadingOnly() {
  return readingOnly;
}

}  // namespace store
