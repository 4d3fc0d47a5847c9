#include "sys/transaction.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sys/env.h"
#include "sys/folder_file.h"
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
  // Whether `st` is the status of this journal's file, open or let go, while no failed
  // operation left it for the next start.
  bool IsFile(const struct stat& st) const {
    return !path_.empty() && st.st_dev == dev_ && st.st_ino == ino_;
  }

 private:
  int Create(const std::string& dir) {
    dir_ = dir;
    const std::string path = JournalPath(dir_, ::getpid());
    // Never through a link, and never a file this user does not own alone: a file planted
    // under the name must not be written for a journal.
    const HeldFolder folder(dir_);
    if (!folder.IsOpen()) return errno;
    const int fd = Os().OpenAt(folder.Fd(), NameOf(path).c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kDataFileMode);
    if (fd < 0) return errno;
    struct stat st {};
    if (Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink > 1) {
      Os().Close(fd);
      return EEXIST;
    }
    if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    fd_ = fd;
    path_ = path;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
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
  dev_t dev_ = 0;
  ino_t ino_ = 0;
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

// Checked under the lock, right before the journal: a file written by another program
// since this process last read it or wrote it.
bool ChangedByAnother(const std::vector<SharedFile*>& files) {
  for (const SharedFile* f : files)
    if (f->ChangedOnDisk()) return true;
  return false;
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
  if (ChangedByAnother(changed)) {
    // What the operation computed rests on bytes the disk no longer holds: nothing of it
    // is written. The files are read again before the next event, which says so.
    for (SharedFile* f : changed) f->Discard();
    running.givenUp = running.givenUpUntold = true;
    return;
  }
  if (commitObserver.changing != nullptr) commitObserver.changing(changed);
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
    Fail(kDiskWriteError, "write", file);
  }
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]->Apply() == 0) continue;
    // Restored: the journal has done its job. Not restored: it stays for the next start.
    liveJournal.Abandon(!RestoreAll(changed, i + 1));
    abandon();
    Fail(kDiskWriteError, "write", changed[i]->AbsolutePath());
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
    Fail(CodeFromErrno(err), "write", journal);
  }
  for (SharedFile* f : changed) f->Committed();
}

// Closes what it holds on every way out.
struct Fds {
  std::vector<int> fds;
  ~Fds() {
    for (const int f : fds) Os().Close(f);
  }
  int Keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
};

// Why a file found in a folder is not this user's own to act on; "" when it is.
std::string NotOwnProblem(const struct stat& st, bool journal) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_uid != ::geteuid())
    return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (journal && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "can be written by other users";
  return {};
}

// The outcome of one journal, and of putting its files back.
struct Verdict {
  int err = 0;          // a failure of the system; EAGAIN when another copy holds a file
  std::string refused;  // why the journal is not applied, when it is not
  std::vector<std::string> restored;
};

std::string Shown(const JournalFile& f) {
  return "\"" + f.name + "\"";
}

// Opens the file a journal names, for writing, only when it is the one the journal was
// written for: a regular file of this user, reached without a symbolic link at its end, and
// for a file of another folder the same device and inode. In a folder other users can change
// (`shared`) a bare name may name another file than it did: there too the device and inode
// must match, and a journal that recorded none is not applied.
int OpenNamed(int dirFd, bool shared, const JournalFile& f, Fds& held, std::string& refused) {
  int at = dirFd;
  std::string base = f.name;
  if (!f.bare) {
    const std::size_t slash = f.name.rfind('/');
    const std::string parent = slash == 0 ? "/" : f.name.substr(0, slash);
    at = held.Keep(Os().Open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    base = f.name.substr(slash + 1);
    if (at < 0) {
      refused = "names " + Shown(f) + ", whose folder cannot be opened: " + std::strerror(errno);
      return -1;
    }
  }
  const int fd =
      held.Keep(Os().OpenAt(at, base.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
  if (fd < 0) {
    refused = errno == ELOOP
                  ? "names " + Shown(f) + ", a symbolic link"
                  : "names " + Shown(f) + ", which cannot be opened: " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (Os().FStat(fd, &st) != 0) {
    refused = "names " + Shown(f) + ", which cannot be read: " + std::strerror(errno);
    return -1;
  }
  if (const std::string problem = NotOwnProblem(st, false); !problem.empty()) {
    refused = "names " + Shown(f) + ", which " + problem;
    return -1;
  }
  if ((!f.bare || shared) && !f.identified) {
    refused = "names " + Shown(f) + " without its device and inode, in a folder others can change";
    return -1;
  }
  if ((!f.bare || shared) &&
      (static_cast<uint64_t>(st.st_dev) != f.dev || static_cast<uint64_t>(st.st_ino) != f.ino)) {
    refused = "names " + Shown(f) + ", which is not the file it was written for";
    return -1;
  }
  return fd;
}

// Puts the original bytes and lengths of a journal back into its files. Every file is
// opened, checked and locked first, so none is touched unless all of them can be, and no
// other copy works on one while it is put back.
Verdict RestoreFiles(int dirFd, const std::vector<JournalFile>& files) {
  Verdict v;
  Fds held;
  std::vector<int> fds;
  struct stat folder {};
  if (Os().FStat(dirFd, &folder) != 0) {
    v.err = errno;
    return v;
  }
  const bool shared = OthersCanChange(folder);
  for (const JournalFile& f : files) {
    const int fd = OpenNamed(dirFd, shared, f, held, v.refused);
    if (fd < 0) return v;
    fds.push_back(fd);
    if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) {
      v.err = EAGAIN;
      return v;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const auto& r : files[i].regions)
      if (const int err = WriteAll(fds[i], r.bytes.data(), r.bytes.size(), r.offset); err != 0) {
        v.err = err;
        return v;
      }
    if (Os().FTruncate(fds[i], files[i].originalSize) != 0 || Os().FDataSync(fds[i]) != 0) {
      v.err = errno;
      return v;
    }
    v.restored.push_back(files[i].name);
  }
  return v;
}

// Whether `name` is the journal of a copy of the program that another user is running in a
// folder both share: the process its name gives is alive and that user's. It is theirs and in
// use, no sign of a change cut short; once that copy is gone it is another user's journal.
bool AnotherUsersRunningJournal(const std::string& name, const struct stat& st) {
  const long pid = OwnerOf(name);
  if (pid <= 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid()) return false;
  struct stat process {};
  return Os().LStat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0 &&
         process.st_uid == st.st_uid;
}

// Journals this run was told to pass over (set aside where they could not be renamed).
std::vector<std::pair<dev_t, ino_t>> passedOver;
std::vector<JournalOutcome> heldJournals;

bool PassedOver(const struct stat& st) {
  for (const auto& [dev, ino] : passedOver)
    if (dev == st.st_dev && ino == st.st_ino) return true;
  return false;
}

// Whether a whole journal's files were restored; when not, `v` keeps the reason it stays in
// place (a refusal, or another copy holding a file) and names no file as restored.
bool Applied(Verdict& v) {
  if (v.err == 0 && v.refused.empty()) return true;
  if (v.err != 0 && v.err != EAGAIN)
    v.refused = std::string("could not be applied: ") + std::strerror(v.err);
  if (!v.refused.empty()) v.err = 0;
  v.restored.clear();
  return false;
}

// Rolls back one journal found in the folder open as `dirFd`.
Verdict RollBack(int dirFd, const std::string& dir, const std::string& name) {
  Verdict v;
  const std::string path = dir + "/" + name;
  struct stat st {};
  if (Os().LStat(path.c_str(), &st) != 0) return v;  // another copy finished it
  if (PassedOver(st) || AnotherUsersRunningJournal(name, st)) return v;
  if (std::string problem = NotOwnProblem(st, true); !problem.empty()) {
    v.refused = std::move(problem);
    return v;
  }
  // A file longer than any journal is not read at all.
  if (st.st_size > MaxJournalBytes()) {
    v.refused = "is " + std::to_string(st.st_size) + " bytes long, more than any journal holds";
    return v;
  }
  Fds held;
  const int fd =
      held.Keep(Os().OpenAt(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
  if (fd < 0) {
    if (errno != ENOENT) v.refused = std::string("cannot be opened: ") + std::strerror(errno);
    return v;
  }
  if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) return v;  // alive
  struct stat opened {};
  if (Os().FStat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    v.refused = "changed while it was looked at";
    return v;
  }
  std::vector<JournalFile> files;
  const JournalBytes read = [fd](uint8_t* buf, std::size_t n, off_t off) {
    return Os().PRead(fd, buf, n, off);
  };
  switch (ReadJournal(read, opened.st_size, dir, files, v.refused)) {
    case JournalCheck::kWhole:
      v = RestoreFiles(dirFd, files);
      if (!Applied(v)) return v;
      break;
    case JournalCheck::kUnsealed:
      break;  // never complete: no data file was touched
    case JournalCheck::kInvalid:
    case JournalCheck::kUnread:
      return v;
  }
  if (Os().Unlink(path.c_str()) != 0 || Os().SyncDir(dir) != 0) v.err = errno;
  return v;
}

void RemoveIfAbandoned(const std::string& name, const std::string& path) {
  struct stat own {};
  // Only this user's own, never through a link.
  if (Os().LStat(path.c_str(), &own) != 0 || !NotOwnProblem(own, false).empty()) return;
  const int fd = Os().Open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) return;
  struct stat st {};
  if (Os().LockFile(fd) == 0 && Os().FStat(fd, &st) == 0 &&
      (OwnerGone(name) || Os().Now() - st.st_mtime > kUnfinishedAge)) {
    Os().Unlink(path.c_str());
  }
  Os().Close(fd);
}

// Why no journal may be acted on in a folder: one that others can write (every user, or the
// members of its group), without the sticky bit that keeps each user's files their own, may
// hold anybody's journal under any name, and anybody may have renamed the files it names.
std::string FolderProblem(int dirFd) {
  struct stat st {};
  if (Os().FStat(dirFd, &st) != 0)
    return std::string("its folder cannot be read: ") + std::strerror(errno);
  if ((st.st_mode & S_ISVTX) != 0) return {};
  if ((st.st_mode & S_IWOTH) != 0) return "lies in a folder every user can write";
  if ((st.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(st.st_gid))
    return "lies in a folder its group can write, without the sticky bit";
  return {};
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

int RecoverJournals(const std::string& dir, std::vector<JournalOutcome>& outcomes) {
  outcomes.clear();
  heldJournals.clear();
  std::vector<std::string> names;
  if (Os().ListDir(dir.c_str(), names) != 0) return kIoOk;  // nothing to find there
  Fds folder;
  const int dirFd = folder.Keep(Os().Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dirFd < 0) return kIoOk;
  const std::string folderProblem = FolderProblem(dirFd);
  int code = kIoOk;
  for (const std::string& name : names) {
    std::string path = dir;
    path += '/';
    path += name;
    if (IsUnfinishedJournalName(name)) {
      if (folderProblem.empty()) RemoveIfAbandoned(name, path);
      continue;
    }
    if (!IsJournalName(name)) continue;
    Verdict v;
    if (folderProblem.empty()) {
      v = RollBack(dirFd, dir, name);
    } else {
      // This copy's own journal, or that of another user's copy still running, is in use.
      struct stat st {};
      if (Os().LStat(path.c_str(), &st) == 0 && !PassedOver(st) && !liveJournal.IsFile(st) &&
          !AnotherUsersRunningJournal(name, st))
        v.refused = folderProblem;
    }
    JournalOutcome out;
    out.dir = dir;
    out.journal = name;
    if (!v.refused.empty()) {
      out.why = std::move(v.refused);
      heldJournals.push_back(out);
      outcomes.push_back(std::move(out));
      code = kJournalHeld;
    } else if (v.err == EAGAIN) {
      if (code == kIoOk) code = kSharingViolation;
    } else if (v.err != 0) {
      out.why = std::string("could not be removed: ") + std::strerror(v.err);
      heldJournals.push_back(out);
      outcomes.push_back(std::move(out));
      code = kJournalHeld;
    } else if (!v.restored.empty()) {
      out.restored = true;
      out.files = std::move(v.restored);
      outcomes.push_back(std::move(out));
    }
  }
  return code;
}

int RecoverJournals(const std::string& dir) {
  std::vector<JournalOutcome> outcomes;
  return RecoverJournals(dir, outcomes);
}

const std::vector<JournalOutcome>& HeldJournals() {
  return heldJournals;
}

int SetJournalAside(const JournalOutcome& journal, std::string* asideAs) {
  const std::string path = journal.dir + "/" + journal.journal;
  struct stat st {};
  if (Os().LStat(path.c_str(), &st) != 0) return errno;
  // Never over another file: a second refusal of the same name gets a number.
  int err = 0;
  for (int n = 1; n < 100; ++n) {
    std::string to = path + kRefusedSuffix;
    if (n > 1) {
      to += '-';
      to += std::to_string(n);
    }
    if (Os().RenameNoReplace(path.c_str(), to.c_str()) == 0) {
      Os().SyncDir(journal.dir);
      if (asideAs != nullptr) *asideAs = to;
      err = 0;
      break;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  if (err != 0) passedOver.emplace_back(st.st_dev, st.st_ino);  // not renamed: passed over
  std::erase_if(heldJournals, [&](const JournalOutcome& h) {
    return h.dir == journal.dir && h.journal == journal.journal;
  });
  return err;
}

std::string JournalFolderProblem(const std::string& dir) {
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return {};
  return std::strerror(errno);
}

void SetReadingOnly(bool readingOnlyRun) {
  readingOnly = readingOnlyRun;
}

bool ReadingOnly() {
  return readingOnly;
}

}  // namespace sys
