#include "store/journal_recovery.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "store/full_io.h"
#include "store/journal.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace store {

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

// Closes what it holds on every way out.
struct Fds {
  std::vector<int> fds;
  ~Fds() {
    for (const int f : fds) sys::Os().Close(f);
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

// Why the file open with `st` is not the one `f` names; "" when it is.
std::string NotTheNamedFile(const JournalFile& f, bool shared, const struct stat& st) {
  if (const std::string problem = NotOwnProblem(st, false); !problem.empty())
    return "names " + Shown(f) + ", which " + problem;
  if (f.bare && !shared) return {};
  if (!f.identified)
    return "names " + Shown(f) + " without its device and inode, in a folder others can change";
  if (static_cast<uint64_t>(st.st_dev) != f.dev || static_cast<uint64_t>(st.st_ino) != f.ino)
    return "names " + Shown(f) + ", which is not the file it was written for";
  return {};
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
    at = held.Keep(
        sys::Os().Open(sys::DirName(f.name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    base = sys::BaseName(f.name);
    if (at < 0) {
      refused = "names " + Shown(f) + ", whose folder cannot be opened: " + std::strerror(errno);
      return -1;
    }
  }
  const int fd = held.Keep(
      sys::Os().OpenAt(at, base.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
  if (fd < 0) {
    refused = errno == ELOOP
                  ? "names " + Shown(f) + ", a symbolic link"
                  : "names " + Shown(f) + ", which cannot be opened: " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (sys::Os().FStat(fd, &st) != 0) {
    refused = "names " + Shown(f) + ", which cannot be read: " + std::strerror(errno);
    return -1;
  }
  refused = NotTheNamedFile(f, shared, st);
  return refused.empty() ? fd : -1;
}

// Puts the original bytes and lengths of a journal back into its files. Every file is
// opened, checked and locked first, so none is touched unless all of them can be, and no
// other copy works on one while it is put back.
Verdict RestoreFiles(int dirFd, const std::vector<JournalFile>& files) {
  Verdict v;
  Fds held;
  std::vector<int> fds;
  struct stat folder {};
  if (sys::Os().FStat(dirFd, &folder) != 0) {
    v.err = errno;
    return v;
  }
  const bool shared = sys::OthersCanChange(folder);
  for (const JournalFile& f : files) {
    const int fd = OpenNamed(dirFd, shared, f, held, v.refused);
    if (fd < 0) return v;
    fds.push_back(fd);
    if (sys::Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) {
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
    if (sys::Os().FTruncate(fds[i], files[i].originalSize) != 0 ||
        sys::Os().FDataSync(fds[i]) != 0) {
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
  return sys::Os().LStat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0 &&
         process.st_uid == st.st_uid;
}

// Journals this run was told to pass over (set aside where they could not be renamed): the
// file under its path, as it was then. Its inode alone is not enough: once the file is gone,
// any new one may be given it.
struct PassedOverJournal {
  std::string path;
  dev_t dev;
  ino_t ino;
};
std::vector<PassedOverJournal> passedOver;
std::vector<JournalOutcome> heldJournals;

bool PassedOver(const std::string& path, const struct stat& st) {
  return std::any_of(passedOver.begin(), passedOver.end(), [&](const PassedOverJournal& p) {
    return p.path == path && p.dev == st.st_dev && p.ino == st.st_ino;
  });
}

// Why a journal found in a folder is not read at all; "" when it may be.
std::string NotReadable(const struct stat& st) {
  if (std::string problem = NotOwnProblem(st, true); !problem.empty()) return problem;
  // A file longer than any journal is not read at all.
  if (st.st_size > MaxJournalBytes())
    return "is " + std::to_string(st.st_size) + " bytes long, more than any journal holds";
  return {};
}

// Puts back the files of a journal read whole; false when it could not be, with `v` saying
// why (a file another copy holds leaves it for the next try).
bool ApplyWhole(int dirFd, const std::vector<JournalFile>& files, Verdict& v) {
  v = RestoreFiles(dirFd, files);
  if (v.err == 0 && v.refused.empty()) return true;
  if (v.err != 0 && v.err != EAGAIN)
    v.refused = std::string("could not be applied: ") + std::strerror(v.err);
  if (!v.refused.empty()) v.err = 0;
  v.restored.clear();
  return false;
}

// Reads the journal open as `fd` and puts its files back; true when it is done with.
bool Replay(int fd, off_t size, int dirFd, const std::string& dir, Verdict& v) {
  std::vector<JournalFile> files;
  const JournalBytes read = [fd](uint8_t* buf, std::size_t n, off_t off) {
    return sys::Os().PRead(fd, buf, n, off);
  };
  switch (ReadJournal(read, size, dir, files, v.refused)) {
    case JournalCheck::kWhole:
      return ApplyWhole(dirFd, files, v);
    case JournalCheck::kUnsealed:
      return true;  // never complete: no data file was touched
    case JournalCheck::kInvalid:
    case JournalCheck::kUnread:
      return false;
  }
  return false;
}

// Rolls back one journal found in the folder open as `dirFd`.
Verdict RollBack(int dirFd, const std::string& dir, const std::string& name) {
  Verdict v;
  const std::string path = dir + "/" + name;
  struct stat st {};
  if (sys::Os().LStat(path.c_str(), &st) != 0) return v;  // another copy finished it
  if (PassedOver(path, st) || AnotherUsersRunningJournal(name, st)) return v;
  if (v.refused = NotReadable(st); !v.refused.empty()) return v;
  Fds held;
  const int fd = held.Keep(
      sys::Os().OpenAt(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
  if (fd < 0) {
    if (errno != ENOENT) v.refused = std::string("cannot be opened: ") + std::strerror(errno);
    return v;
  }
  if (sys::Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) return v;  // alive
  struct stat opened {};
  if (sys::Os().FStat(fd, &opened) != 0 || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    v.refused = "changed while it was looked at";
    return v;
  }
  if (!Replay(fd, opened.st_size, dirFd, dir, v)) return v;
  if (sys::Os().Unlink(path.c_str()) != 0 || sys::Os().SyncDir(dir) != 0) v.err = errno;
  return v;
}

void RemoveIfAbandoned(const std::string& name, const std::string& path) {
  struct stat own {};
  // Only this user's own, never through a link.
  if (sys::Os().LStat(path.c_str(), &own) != 0 || !NotOwnProblem(own, false).empty()) return;
  const int fd = sys::Os().Open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) return;
  struct stat st {};
  if (sys::Os().LockFile(fd) == 0 && sys::Os().FStat(fd, &st) == 0 &&
      (OwnerGone(name) || sys::Os().Now() - st.st_mtime > kUnfinishedAge)) {
    sys::Os().Unlink(path.c_str());
  }
  sys::Os().Close(fd);
}

// Why no journal may be acted on in a folder: one that others can write (every user, or the
// members of its group), without the sticky bit that keeps each user's files their own, may
// hold anybody's journal under any name, and anybody may have renamed the files it names.
std::string FolderProblem(int dirFd) {
  struct stat st {};
  if (sys::Os().FStat(dirFd, &st) != 0)
    return std::string("its folder cannot be read: ") + std::strerror(errno);
  if ((st.st_mode & S_ISVTX) != 0) return {};
  if ((st.st_mode & S_IWOTH) != 0) return "lies in a folder every user can write";
  if ((st.st_mode & S_IWGRP) != 0 && !sys::IsPrivateGroup(st.st_gid))
    return "lies in a folder its group can write, without the sticky bit";
  return {};
}

// A journal in a folder where none may be acted on: refused, unless it is in use (this copy's
// own, or that of another user's copy still running).
Verdict Unapplied(const std::string& dir, const std::string& name,
                  const std::string& folderProblem) {
  Verdict v;
  const std::string path = dir + "/" + name;
  struct stat st {};
  if (sys::Os().LStat(path.c_str(), &st) == 0 && !PassedOver(path, st) && !IsLiveJournal(st) &&
      !AnotherUsersRunningJournal(name, st))
    v.refused = folderProblem;
  return v;
}

// Records what became of one journal in `outcomes`, and in the held ones when it was not
// done with; the recovery's code so far is `code`, the new one is returned.
int Recorded(const std::string& dir, const std::string& name, Verdict v,
             std::vector<JournalOutcome>& outcomes, int code) {
  if (v.refused.empty() && v.err == EAGAIN)
    return code == sys::kIoOk ? sys::kSharingViolation : code;
  JournalOutcome out;
  out.dir = dir;
  out.journal = name;
  if (!v.refused.empty() || v.err != 0) {
    out.why = !v.refused.empty() ? std::move(v.refused)
                                 : std::string("could not be removed: ") + std::strerror(v.err);
    heldJournals.push_back(out);
    outcomes.push_back(std::move(out));
    return sys::kJournalHeld;
  }
  if (!v.restored.empty()) {
    out.restored = true;
    out.files = std::move(v.restored);
    outcomes.push_back(std::move(out));
  }
  return code;
}

}  // namespace

int RecoverJournals(const std::string& dir, std::vector<JournalOutcome>& outcomes) {
  outcomes.clear();
  heldJournals.clear();
  std::vector<std::string> names;
  if (sys::Os().ListNames(dir.c_str(), names) != 0) return sys::kIoOk;  // nothing to find there
  Fds folder;
  const int dirFd = folder.Keep(sys::Os().Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dirFd < 0) return sys::kIoOk;
  const std::string folderProblem = FolderProblem(dirFd);
  int code = sys::kIoOk;
  for (const std::string& name : names) {
    std::string path = dir;
    path += '/';
    path += name;
    if (IsUnfinishedJournalName(name)) {
      if (folderProblem.empty()) RemoveIfAbandoned(name, path);
      continue;
    }
    if (!IsJournalName(name)) continue;
    Verdict v =
        folderProblem.empty() ? RollBack(dirFd, dir, name) : Unapplied(dir, name, folderProblem);
    code = Recorded(dir, name, std::move(v), outcomes, code);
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
  if (sys::Os().LStat(path.c_str(), &st) != 0) return errno;
  // Never over another file: a second refusal of the same name gets a number.
  int err = 0;
  for (int n = 1; n < 100; ++n) {
    std::string to = path + kRefusedSuffix;
    if (n > 1) {
      to += '-';
      to += std::to_string(n);
    }
    if (sys::Os().RenameNoReplace(path.c_str(), to.c_str()) == 0) {
      sys::Os().SyncDir(journal.dir);
      if (asideAs != nullptr) *asideAs = to;
      err = 0;
      break;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  if (err != 0) passedOver.push_back({path, st.st_dev, st.st_ino});  // not renamed: passed over
  std::erase_if(heldJournals, [&](const JournalOutcome& h) {
    return h.dir == journal.dir && h.journal == journal.journal;
  });
  return err;
}

}  // namespace store
