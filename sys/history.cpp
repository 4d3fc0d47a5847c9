#include "sys/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/shared_file.h"
#include "sys/transaction.h"

namespace sys {

namespace {

// ---- the file's bytes ----
//
// "TWHIST01", then records one after another, each
//   "STEP" | kind (1) | 3 zero bytes | body length (u32) | step number (u64) | checksum (u64)
// the checksum covering the first 20 bytes and the body. A step's body:
//   time (i64) | label length (u8) | label | file count (u8) | per file:
//     name length (u8) | name | length before (i64) | length after (i64) |
//     whole-file checksum flag (u8) | its value (u64) | stretch count (u32) | per stretch:
//       offset (i64) | before length (u32) | after length (u32) | before | after
// An Undo or Redo mark has no body: it names the step it undid or redid. Little-endian.

constexpr uint8_t kFileMagic[8] = {'T', 'W', 'H', 'I', 'S', 'T', '0', '1'};
constexpr uint8_t kRecordMagic[4] = {'S', 'T', 'E', 'P'};
enum : uint8_t { kStepRecord = 1, kUndoRecord = 2, kRedoRecord = 3 };
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kHashedHeader = 20;
// What one step may hold: three registers rewritten whole, before and after, fit easily.
constexpr uint32_t kMaxBody = 64u << 20;
constexpr std::size_t kMaxFiles = 16;
constexpr off_t kMaxFileLength = off_t{1} << 40;
// A file this small is checked whole before an Undo or Redo, not only where the step
// changed it.
constexpr off_t kWholeFileCheck = off_t{64} * 1024;
// The history is written again, holding the kept steps only, when it holds this many records.
constexpr std::size_t kCompactAt = 2 * kKeptSteps + 20;

uint64_t Hash(uint64_t h, const uint8_t* p, std::size_t n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w = 0;
    for (int k = 7; k >= 0; --k) w = (w << 8) | p[k];
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  for (; n > 0; ++p, --n) {
    h = (h ^ *p) * kMul;
    h ^= h >> 29;
  }
  return h;
}
constexpr uint64_t kHashSeed = 0x6C62272E07BB0142ULL;

class Writer {
 public:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void Int(uint64_t v, int n) {
    for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void Text(const std::string& s) {
    Int(s.size(), 1);
    Bytes(s.data(), s.size());
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  uint64_t Int(int n) {
    if (!Has(static_cast<std::size_t>(n))) return 0;
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | p_[at_ + static_cast<std::size_t>(k)];
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  int64_t Signed() { return static_cast<int64_t>(Int(8)); }
  std::string Text() {
    const auto n = static_cast<std::size_t>(Int(1));
    if (!Has(n)) return {};
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }
  std::vector<uint8_t> Bytes(std::size_t n) {
    if (!Has(n)) return {};
    std::vector<uint8_t> v(p_ + at_, p_ + at_ + n);
    at_ += n;
    return v;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == n_; }
  void Fail() { ok_ = false; }

 private:
  bool Has(std::size_t n) {
    if (!ok_ || n > n_ - at_) ok_ = false;
    return ok_;
  }
  const uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

struct Stretch {
  off_t offset = 0;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
};

struct StepFile {
  std::string name;
  off_t sizeBefore = 0;
  off_t sizeAfter = 0;
  bool whole = false;
  uint64_t wholeHash = 0;
  std::vector<Stretch> stretches;
};

struct StepBody {
  std::time_t time = 0;
  std::string label;
  std::vector<StepFile> files;
};

// A name the history may use: a file in the data directory itself.
bool BareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

void EncodeStep(Writer& w, const StepBody& body) {
  w.Int(static_cast<uint64_t>(body.time), 8);
  w.Text(body.label);
  w.Int(body.files.size(), 1);
  for (const StepFile& f : body.files) {
    w.Text(f.name);
    w.Int(static_cast<uint64_t>(f.sizeBefore), 8);
    w.Int(static_cast<uint64_t>(f.sizeAfter), 8);
    w.Int(f.whole ? 1 : 0, 1);
    w.Int(f.wholeHash, 8);
    w.Int(f.stretches.size(), 4);
    for (const Stretch& s : f.stretches) {
      w.Int(static_cast<uint64_t>(s.offset), 8);
      w.Int(s.before.size(), 4);
      w.Int(s.after.size(), 4);
      w.Bytes(s.before.data(), s.before.size());
      w.Bytes(s.after.data(), s.after.size());
    }
  }
}

// Decodes and checks one file of a step: every size within the lengths it states,
// stretches in order, each length covered by the bytes that restore it.
bool DecodeFile(Reader& r, std::size_t limit, StepFile& f) {
  f.name = r.Text();
  f.sizeBefore = r.Signed();
  f.sizeAfter = r.Signed();
  f.whole = r.Int(1) != 0;
  f.wholeHash = r.Int(8);
  const uint64_t count = r.Int(4);
  if (!r.Ok() || !BareName(f.name) || f.sizeBefore < 0 || f.sizeAfter < 0 ||
      f.sizeBefore > kMaxFileLength || f.sizeAfter > kMaxFileLength || count > limit)
    return false;
  off_t end = 0;
  off_t beforeEnd = 0;
  off_t afterEnd = 0;
  for (uint64_t k = 0; k < count; ++k) {
    Stretch s;
    s.offset = r.Signed();
    const auto nBefore = static_cast<std::size_t>(r.Int(4));
    const auto nAfter = static_cast<std::size_t>(r.Int(4));
    s.before = r.Bytes(nBefore);
    s.after = r.Bytes(nAfter);
    // Bounded before the sums below: a damaged offset near the top of the range would
    // overflow them.
    if (!r.Ok() || s.offset < end || s.offset > kMaxFileLength) return false;
    beforeEnd = s.offset + static_cast<off_t>(nBefore);
    afterEnd = s.offset + static_cast<off_t>(nAfter);
    if (beforeEnd > f.sizeBefore || afterEnd > f.sizeAfter) return false;
    end = std::max(beforeEnd, afterEnd);
    f.stretches.push_back(std::move(s));
  }
  // A file that grows or shrinks: the bytes beyond the shorter length are all there.
  return !(f.sizeBefore > f.sizeAfter && beforeEnd != f.sizeBefore) &&
         !(f.sizeAfter > f.sizeBefore && afterEnd != f.sizeAfter);
}

// Decodes and checks a step; false when anything is off.
bool DecodeStep(const std::vector<uint8_t>& bytes, StepBody& body) {
  Reader r(bytes.data(), bytes.size());
  body.time = static_cast<std::time_t>(r.Signed());
  body.label = r.Text();
  const auto fileCount = static_cast<std::size_t>(r.Int(1));
  if (!r.Ok() || fileCount == 0 || fileCount > kMaxFiles) return false;
  body.files.assign(fileCount, {});
  for (std::size_t i = 0; i < fileCount; ++i) {
    if (!DecodeFile(r, bytes.size(), body.files[i])) return false;
    for (std::size_t k = 0; k < i; ++k)
      if (body.files[k].name == body.files[i].name) return false;
  }
  return r.AtEnd();
}

std::vector<uint8_t> EncodeRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  Writer w;
  w.Bytes(kRecordMagic, sizeof kRecordMagic);
  w.Int(kind, 1);
  w.Int(0, 3);
  w.Int(body.size(), 4);
  w.Int(number, 8);
  const uint64_t h = Hash(Hash(kHashSeed, w.out.data(), kHashedHeader), body.data(), body.size());
  w.Int(h, 8);
  w.Bytes(body.data(), body.size());
  return std::move(w.out);
}

int WriteAll(int fd, const uint8_t* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = Os().PWrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return 0;
}

bool ReadAll(int fd, uint8_t* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t r = Os().PRead(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

// ---- the history in memory ----

struct Entry {
  uint64_t number = 0;
  off_t at = 0;  // where its record begins
  uint32_t bodySize = 0;
  std::time_t time = 0;
  std::string label;
};

// The files of one step, opened and locked for the check and the change.
struct OpenStep {
  StepBody body;
  std::vector<std::shared_ptr<SharedFile>> files;
  std::string refusal;
};

HistoryStep Summary(const Entry& e) {
  return {e.number, e.time, e.label};
}

class History {
 public:
  int Open(const std::string& dir);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The step of the operation about to write its files, kept until it is on disk.
  void Prepare(const std::vector<SharedFile*>& files);
  void Record();
  std::vector<HistoryStep> Steps(bool undo) const;
  bool Next(bool undo, HistoryStep& step) const {
    if (undo ? applied_ == 0 : applied_ == steps_.size()) return false;
    step = Summary(steps_[undo ? applied_ - 1 : applied_]);
    return true;
  }
  HistoryOutcome Move(bool undo, bool dryRun);
  std::string label;  // of the running operation

 private:
  int Load();
  // Reads and replays the record at `at`; false where the history ends (a record cut or
  // damaged, or one that does not follow from those before it).
  bool ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body);
  // Writes the step's "before" (Undo) or "after" bytes as one operation; why not, or nothing.
  std::string Apply(const OpenStep& step, bool undo);
  bool Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body);
  void Compact();
  bool Body(const Entry& e, std::vector<uint8_t>& bytes) const;
  OpenStep Prepare(const Entry& e);
  // Whether the file holds what the step left (`after`) or found.
  bool Holds(const StepFile& f, bool after) const;
  void Settle();
  bool InDirectory(const std::string& absPath, std::string& name) const;

  std::string dir_;
  std::string path_;
  int fd_ = -1;
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  std::vector<Entry> steps_;
  std::size_t applied_ = 0;  // steps_[0, applied_) are done; the rest were undone
  std::size_t records_ = 0;
  off_t end_ = 0;
  uint64_t nextNumber_ = 1;
  bool moving_ = false;           // an Undo or Redo is writing: no step of its own
  std::vector<uint8_t> pending_;  // the body of the step of the operation committing
  std::time_t pendingTime_ = 0;
  std::string pendingLabel_;
};

int History::Open(const std::string& dir) {
  Close();
  struct stat dst {};
  if (Os().LStat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return kPathNotFound;
  dir_ = dir;
  dirDev_ = dst.st_dev;
  dirIno_ = dst.st_ino;
  path_ = dir + "/" + kHistoryName;
  // A second copy may be writing the history again under its name: the file locked must be
  // the one the name leads to.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd =
        Os().Open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return errno == ELOOP ? kAccessDenied : CodeFromErrno(errno);
    struct stat st {};
    struct stat named {};
    int code = kIoOk;
    if (Os().FStat(fd, &st) != 0) {
      code = kDiskReadError;
    } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0600) {
      code = kAccessDenied;  // not the user's own history
    } else if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) {
      code = kSharingViolation;
    } else if (Os().LStat(path_.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
               named.st_dev != st.st_dev) {
      Os().Close(fd);
      continue;
    }
    if (code != kIoOk) {
      Os().Close(fd);
      return code;
    }
    fd_ = fd;
    if (const int loaded = Load(); loaded != kIoOk) {
      Close();
      return loaded;
    }
    Settle();
    return kIoOk;
  }
  return kSharingViolation;
}

void History::Close() {
  if (fd_ >= 0) Os().Close(fd_);
  fd_ = -1;
  steps_.clear();
  applied_ = records_ = 0;
  end_ = 0;
  nextNumber_ = 1;
}

int History::Load() {
  const off_t size = Os().FileSize(fd_);
  if (size < 0) return kDiskReadError;
  uint8_t magic[sizeof kFileMagic] = {};
  if (size < static_cast<off_t>(sizeof magic) || !ReadAll(fd_, magic, sizeof magic, 0) ||
      std::memcmp(magic, kFileMagic, sizeof magic) != 0) {
    // New, or not a history at all: a file under this name that is no history is not
    // written over.
    if (size != 0) return kAccessDenied;
    if (WriteAll(fd_, kFileMagic, sizeof kFileMagic, 0) != 0) return kDiskWriteError;
    end_ = sizeof kFileMagic;
    return kIoOk;
  }
  off_t at = sizeof kFileMagic;
  std::vector<uint8_t> body;
  while (ReadRecord(at, size, body)) at += static_cast<off_t>(kHeaderSize + body.size());
  end_ = at;
  // What follows the last whole record was cut by a crash: it goes, so nothing appended
  // later can be read together with it.
  if (end_ < size && Os().FTruncate(fd_, end_) != 0) return kDiskWriteError;
  return kIoOk;
}

bool History::ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body) {
  if (at + static_cast<off_t>(kHeaderSize) > size) return false;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd_, head, sizeof head, at)) return false;
  Reader r(head, sizeof head);
  const std::vector<uint8_t> magic = r.Bytes(4);
  const auto kind = static_cast<uint8_t>(r.Int(1));
  r.Int(3);
  const auto bodySize = static_cast<uint32_t>(r.Int(4));
  const uint64_t number = r.Int(8);
  const uint64_t hash = r.Int(8);
  if (std::memcmp(magic.data(), kRecordMagic, 4) != 0 || bodySize > kMaxBody ||
      at + static_cast<off_t>(kHeaderSize + bodySize) > size)
    return false;
  body.resize(bodySize);
  if (!ReadAll(fd_, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) ||
      Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) != hash)
    return false;
  if (kind == kStepRecord) {
    StepBody step;
    if (!DecodeStep(body, step)) return false;
    steps_.resize(applied_);
    steps_.push_back({number, at, bodySize, step.time, step.label});
    ++applied_;
    nextNumber_ = std::max(nextNumber_, number + 1);
  } else if (kind == kUndoRecord && bodySize == 0 && applied_ > 0 &&
             steps_[applied_ - 1].number == number) {
    --applied_;
  } else if (kind == kRedoRecord && bodySize == 0 && applied_ < steps_.size() &&
             steps_[applied_].number == number) {
    ++applied_;
  } else {
    return false;
  }
  ++records_;
  return true;
}

bool History::Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  const std::vector<uint8_t> rec = EncodeRecord(kind, number, body);
  if (WriteAll(fd_, rec.data(), rec.size(), end_) != 0) {
    // Lost: the files will not match the newest step left, which then refuses.
    Os().FTruncate(fd_, end_);
    return false;
  }
  end_ += static_cast<off_t>(rec.size());
  ++records_;
  return true;
}

bool History::Body(const Entry& e, std::vector<uint8_t>& bytes) const {
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd_, head, sizeof head, e.at)) return false;
  bytes.resize(e.bodySize);
  if (!ReadAll(fd_, bytes.data(), bytes.size(), e.at + static_cast<off_t>(kHeaderSize)))
    return false;
  Reader r(head, sizeof head);
  r.Bytes(kHashedHeader);
  return Hash(Hash(kHashSeed, head, kHashedHeader), bytes.data(), bytes.size()) == r.Int(8);
}

void History::Compact() {
  const std::string newPath = path_ + "-new";
  const int fd =
      Os().Open(newPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const std::size_t first = applied_ > kKeptSteps ? applied_ - kKeptSteps : 0;
  std::vector<Entry> kept;
  off_t at = sizeof kFileMagic;
  bool ok = Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0;
  std::vector<uint8_t> body;
  for (std::size_t i = first; ok && i < steps_.size(); ++i) {
    ok = Body(steps_[i], body);
    const std::vector<uint8_t> rec = EncodeRecord(kStepRecord, steps_[i].number, body);
    ok = ok && WriteAll(fd, rec.data(), rec.size(), at) == 0;
    kept.push_back(steps_[i]);
    kept.back().at = at;
    at += static_cast<off_t>(rec.size());
  }
  for (std::size_t i = steps_.size(); ok && i > applied_; --i) {
    const std::vector<uint8_t> rec = EncodeRecord(kUndoRecord, steps_[i - 1].number, {});
    ok = WriteAll(fd, rec.data(), rec.size(), at) == 0;
    at += static_cast<off_t>(rec.size());
  }
  // Whole on disk before it takes the name, so a crash leaves the old or the new one.
  ok = ok && Os().FDataSync(fd) == 0 && Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Os().Unlink(newPath.c_str());
    Os().Close(fd);
    return;
  }
  Os().SyncDir(dir_);
  Os().Close(fd_);
  fd_ = fd;
  records_ = kept.size() + (steps_.size() - applied_);
  applied_ -= first;
  steps_ = std::move(kept);
  end_ = at;
}

bool History::InDirectory(const std::string& absPath, std::string& name) const {
  const std::size_t slash = absPath.rfind('/');
  if (slash == std::string::npos) return false;
  name = absPath.substr(slash + 1);
  const std::string dir = slash == 0 ? "/" : absPath.substr(0, slash);
  struct stat st {};
  return BareName(name) && Os().LStat(dir.c_str(), &st) == 0 && st.st_dev == dirDev_ &&
         st.st_ino == dirIno_;
}

void History::Prepare(const std::vector<SharedFile*>& files) {
  pending_.clear();
  if (fd_ < 0 || moving_) return;
  StepBody body;
  body.time = Os().Now();
  std::string names;
  for (SharedFile* file : files) {
    StepFile f;
    // A file outside the data directory cannot be named safely by a bare name: such an
    // operation leaves no step (and the steps before it no longer match its files).
    if (!InDirectory(file->AbsolutePath(), f.name) || body.files.size() == kMaxFiles) return;
    f.sizeBefore = file->DiskSize();
    f.sizeAfter = file->Size();
    for (SharedFile::ChangedStretch& c : file->Changes())
      f.stretches.push_back({c.offset, std::move(c.before), std::move(c.after)});
    if (f.sizeAfter <= kWholeFileCheck) {
      std::vector<uint8_t> whole(static_cast<std::size_t>(f.sizeAfter));
      if (!file->Read(0, whole.data(), whole.size())) return;
      f.whole = true;
      f.wholeHash = Hash(kHashSeed, whole.data(), whole.size());
    }
    names += names.empty() ? "" : ", ";
    names += f.name;
    body.files.push_back(std::move(f));
  }
  body.label = label.empty() ? "Change of " + names : label;
  if (body.label.size() > 255) body.label.resize(255);
  Writer w;
  EncodeStep(w, body);
  if (w.out.size() > kMaxBody) return;  // too large to keep: the step is not recorded
  pending_ = std::move(w.out);
  pendingTime_ = body.time;
  pendingLabel_ = body.label;
}

void History::Record() {
  if (fd_ < 0 || pending_.empty()) return;
  const Entry e{nextNumber_, end_, static_cast<uint32_t>(pending_.size()), pendingTime_,
                pendingLabel_};
  const bool kept = Append(kStepRecord, e.number, pending_);
  pending_.clear();
  if (!kept) return;
  ++nextNumber_;
  steps_.resize(applied_);
  steps_.push_back(e);
  ++applied_;
  if (records_ >= kCompactAt) Compact();
}

std::vector<HistoryStep> History::Steps(bool undo) const {
  std::vector<HistoryStep> out;
  if (undo) {
    for (std::size_t i = applied_; i > 0; --i) out.push_back(Summary(steps_[i - 1]));
  } else {
    for (std::size_t i = applied_; i < steps_.size(); ++i) out.push_back(Summary(steps_[i]));
  }
  return out;
}

OpenStep History::Prepare(const Entry& e) {
  OpenStep step;
  std::vector<uint8_t> bytes;
  if (!Body(e, bytes) || !DecodeStep(bytes, step.body)) {
    step.refusal = "The history of this step is damaged.";
    return step;
  }
  for (const StepFile& f : step.body.files) {
    const std::string path = dir_ + "/" + f.name;
    struct stat st {};
    if (Os().LStat(path.c_str(), &st) != 0) {
      step.refusal = f.name + " is no longer in the data directory.";
      return step;
    }
    if (!S_ISREG(st.st_mode)) {
      step.refusal = f.name + " is not a plain file.";
      return step;
    }
    int code = kIoOk;
    std::shared_ptr<SharedFile> file = SharedFile::Acquire(path, false, code);
    if (file == nullptr) {
      step.refusal = code == kSharingViolation
                         ? f.name + " is in use by another copy of the program."
                         : f.name + " cannot be opened (error " + std::to_string(code) + ").";
      return step;
    }
    step.files.push_back(std::move(file));
  }
  return step;
}

bool History::Holds(const StepFile& f, bool after) const {
  // Read from the disk, not through the open file's own view of it: another program may
  // have written the file while this one had it open.
  const std::string path = dir_ + "/" + f.name;
  const int fd = Os().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { Os().Close(fd); }
  } closer{fd};
  if (Os().FileSize(fd) != (after ? f.sizeAfter : f.sizeBefore)) return false;
  std::vector<uint8_t> got;
  for (const Stretch& s : f.stretches) {
    const std::vector<uint8_t>& want = after ? s.after : s.before;
    got.resize(want.size());
    if (!ReadAll(fd, got.data(), got.size(), s.offset) || got != want) return false;
  }
  if (after && f.whole) {
    got.resize(static_cast<std::size_t>(f.sizeAfter));
    if (!ReadAll(fd, got.data(), got.size(), 0) ||
        Hash(kHashSeed, got.data(), got.size()) != f.wholeHash)
      return false;
  }
  return true;
}

// A crash may have lost the mark of an Undo or Redo whose files are on disk: the files say
// where the history stands.
void History::Settle() {
  auto holdsAll = [this](OpenStep& step, bool after) {
    if (!step.refusal.empty()) return false;
    for (const StepFile& f : step.body.files)
      if (!Holds(f, after)) return false;
    return true;
  };
  bool moved = false;
  while (applied_ > 0) {
    OpenStep step = Prepare(steps_[applied_ - 1]);
    if (holdsAll(step, true) || !holdsAll(step, false)) break;
    if (!Append(kUndoRecord, steps_[applied_ - 1].number, {})) return;
    --applied_;
    moved = true;
  }
  while (!moved && applied_ < steps_.size()) {
    OpenStep step = Prepare(steps_[applied_]);
    if (holdsAll(step, false) || !holdsAll(step, true)) break;
    if (!Append(kRedoRecord, steps_[applied_].number, {})) return;
    ++applied_;
  }
}

std::string History::Apply(const OpenStep& step, bool undo) {
  std::string refusal;
  moving_ = true;
  {
    Transaction op;
    for (std::size_t i = 0; i < step.files.size() && refusal.empty(); ++i) {
      SharedFile& file = *step.files[i];
      const StepFile& f = step.body.files[i];
      bool read = true;
      for (const Stretch& s : f.stretches)
        read = read && file.Write(s.offset, std::vector<uint8_t>(undo ? s.before : s.after));
      if (!read || !file.Truncate(undo ? f.sizeBefore : f.sizeAfter)) {
        refusal = f.name + " cannot be read.";
        Transaction::Refuse();
      }
    }
  }
  moving_ = false;
  return refusal;
}

HistoryOutcome History::Move(bool undo, bool dryRun) {
  HistoryOutcome out;
  if (fd_ < 0) {
    out.refusal = "The undo history is not open.";
    return out;
  }
  Settle();
  if (undo ? applied_ == 0 : applied_ == steps_.size()) {
    out.refusal = undo ? "There is nothing to undo." : "There is nothing to redo.";
    return out;
  }
  const Entry e = steps_[undo ? applied_ - 1 : applied_];
  out.step = Summary(e);
  OpenStep step = Prepare(e);
  if (!step.refusal.empty()) {
    out.refusal = step.refusal;
    return out;
  }
  for (std::size_t i = 0; i < step.files.size(); ++i) {
    if (!Holds(step.body.files[i], undo)) {
      out.refusal = step.body.files[i].name + " was changed since, outside the undo history.";
      return out;
    }
  }
  out.possible = true;
  if (dryRun) return out;
  out.refusal = Apply(step, undo);
  if (!out.refusal.empty()) {
    out.possible = false;
    return out;
  }
  out.written = true;
  Append(undo ? kUndoRecord : kRedoRecord, e.number, {});
  undo ? --applied_ : ++applied_;
  return out;
}

History history;

void Changing(const std::vector<SharedFile*>& files) {
  history.Prepare(files);
}

void Committed() {
  history.Record();
}

}  // namespace

StepLabel::StepLabel(std::string text) : saved_(std::move(history.label)) {
  history.label = std::move(text);
}

StepLabel::~StepLabel() {
  history.label = std::move(saved_);
}

int OpenHistory(const std::string& dir) {
  const int code = history.Open(dir);
  SetCommitObserver(code == kIoOk ? CommitObserver{Changing, Committed} : CommitObserver{});
  return code;
}

void CloseHistory() {
  SetCommitObserver({});
  history.Close();
}

bool HistoryOpen() {
  return history.IsOpen();
}

std::vector<HistoryStep> UndoSteps() {
  return history.Steps(true);
}

std::vector<HistoryStep> RedoSteps() {
  return history.Steps(false);
}

bool NextStep(bool undo, HistoryStep& step) {
  return history.Next(undo, step);
}

HistoryOutcome UndoStep(bool dryRun) {
  return history.Move(true, dryRun);
}

HistoryOutcome RedoStep(bool dryRun) {
  return history.Move(false, dryRun);
}

}  // namespace sys
