#include "sys/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "sys/block_feed.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/history_hash.h"
#include "sys/history_load.h"
#include "sys/io_result.h"
#include "sys/shared_file.h"
#include "sys/transaction.h"

namespace sys {

namespace {

// ---- the file's bytes ----
//
// "TWHIST02" (or "TWHIST01", read and then written again as "TWHIST02"), then records one
// after another, each
//   "STEP" | kind (1) | 3 zero bytes | body length (u32) | step number (u64) | checksum (u64)
// the checksum covering the first 20 bytes and the body. A step's body (kind 1):
//   time (i64) | label length (u8) | label | file count (u8) | per file:
//     name length (u8) | name | length before (i64) | length after (i64) |
//     whole-file checksum flag (u8) | its value (u64) | stretch count (u32) | per stretch:
//       offset (i64) | before length (u32) | after length (u32) | before | after
// A step of kind 4 (only in "TWHIST02") has per file, after the whole-file checksum:
//     move flag (u8) | when set: from (i64) | to (i64) | length (i64) | checksum of the bytes
//       moved (u64) | length (u32) and bytes of what the move wrote over |
//     stretch count (u32) | per stretch, lengths as LEB128: gap since the end of the stretch
//       before | before length | after length | before | after
// A move says that the bytes [from, from + length) of the file before are at `to` after;
// the stretches then hold what differs from the file with the move made, so a Delete that
// shifts every later record keeps the record it removed, not the records it moved.
// An Undo or Redo mark has no body: it names the step it undid or redid. Little-endian.

constexpr uint8_t kFileMagicV1[8] = {'T', 'W', 'H', 'I', 'S', 'T', '0', '1'};
constexpr uint8_t kFileMagic[8] = {'T', 'W', 'H', 'I', 'S', 'T', '0', '2'};
constexpr uint8_t kRecordMagic[4] = {'S', 'T', 'E', 'P'};
enum : uint8_t { kStepRecord = 1, kUndoRecord = 2, kRedoRecord = 3, kMovingStepRecord = 4 };
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kHashedHeader = 20;
// What one step may hold: three registers rewritten whole, before and after, fit easily.
constexpr uint32_t kMaxBody = 64u << 20;
constexpr std::size_t kMaxFiles = 16;
constexpr off_t kMaxFileLength = off_t{1} << 40;
// A file this small is checked whole before an Undo or Redo, not only where the step
// changed it.
constexpr off_t kWholeFileCheck = off_t{64} * 1024;
// A file up to this length is read, checked and made again in memory by an Undo or Redo
// of a move or of many stretches; only such a file keeps a move.
constexpr off_t kInMemory = off_t{64} << 20;
// More stretches than this are checked and written in memory rather than one by one.
constexpr std::size_t kFewStretches = 64;
// The history is written again, holding the kept steps only, when it holds this many records.
constexpr std::size_t kCompactAt = 2 * kKeptSteps + 20;
// After the history's name: the file it is written again in (compaction, rotation).
constexpr char kNewSuffix[] = "-new";

uint64_t Hash(uint64_t h, const uint8_t* p, std::size_t n) {
  return HistoryHash(h, p, n);
}
constexpr uint64_t kHashSeed = kHistoryHashSeed;

// Eight bytes, little-endian (written out so that the compiler makes it one load).
uint64_t Word(const uint8_t* p) {
  return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24 |
         uint64_t{p[4]} << 32 | uint64_t{p[5]} << 40 | uint64_t{p[6]} << 48 | uint64_t{p[7]} << 56;
}

// The checksum of a moved range of `n` bytes: four lanes at once, as it covers a whole
// register; fed in pieces, as the range lies in the runs an operation keeps.
class RangeHasher {
 public:
  explicit RangeHasher(std::size_t n)
      : lane_{kHashSeed ^ n, kHashSeed + 1, kHashSeed + 2, kHashSeed + 3} {}
  void Add(const uint8_t* p, std::size_t n) {
    feed_.Add(p, n, [this](const uint8_t* block) {
      for (std::size_t k = 0; k < 4; ++k) lane_[k] = HistoryHashWord(lane_[k], Word(block + 8 * k));
    });
  }
  uint64_t Finish() const {
    uint64_t h = Hash(kHashSeed, feed_.Held(), feed_.HeldSize());
    for (const uint64_t l : lane_) h = HistoryHashWord(h, l);
    return h;
  }

 private:
  uint64_t lane_[4];
  BlockFeed<32> feed_;
};

uint64_t RangeHash(const uint8_t* p, std::size_t n) {
  RangeHasher h(n);
  h.Add(p, n);
  return h.Finish();
}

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
  void Varint(uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<uint8_t>(v | 0x80));
    out.push_back(static_cast<uint8_t>(v));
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
    const std::span<const uint8_t> s = Span(n);
    return {s.begin(), s.end()};
  }
  // The next `n` bytes where they lie.
  std::span<const uint8_t> Span(std::size_t n) {
    if (!Has(n)) return {};
    const std::span<const uint8_t> s(p_ + at_, n);
    at_ += n;
    return s;
  }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint64_t b = Int(1);
      if (!ok_) return 0;
      v |= (b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    ok_ = false;
    return 0;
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

// A stretch's bytes lie in the body of its step (StepBody::raw).
struct Stretch {
  off_t offset = 0;
  std::span<const uint8_t> before;
  std::span<const uint8_t> after;
};

struct StepFile {
  std::string name;
  off_t sizeBefore = 0;
  off_t sizeAfter = 0;
  bool whole = false;
  uint64_t wholeHash = 0;
  bool moved = false;
  SharedFile::Move move;
  uint64_t movedHash = 0;
  std::span<const uint8_t> overwritten;  // the bytes before that the move wrote over
  std::vector<Stretch> stretches;

  // The length of the file with the move made: the stretches' "before" bytes end there.
  off_t MidSize() const { return moved ? std::max(sizeBefore, move.to + move.length) : sizeBefore; }
};

// Where the move wrote over bytes of the file before that it did not move: [at, end).
struct Span {
  off_t at = 0;
  off_t end = 0;
};
Span Overwritten(const SharedFile::Move& m, off_t sizeBefore) {
  Span s = m.to < m.from ? Span{m.to, std::min(m.from, m.to + m.length)}
                         : Span{std::max(m.from + m.length, m.to), m.to + m.length};
  s.end = std::min(s.end, sizeBefore);
  s.at = std::min(s.at, s.end);
  return s;
}

struct StepBody {
  std::vector<uint8_t> raw;  // the encoded body the stretches point into
  std::time_t time = 0;
  std::string label;
  std::vector<StepFile> files;
};

// A name the history may use: a file in the data directory itself.
bool BareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Writes the stretches of one file of a step, their count first. A register may have tens
// of thousands of them: they are written in place, not byte by byte.
class StretchOut {
 public:
  StretchOut(Writer& w, bool compact)
      : out_(w.out), compact_(compact), countAt_(w.out.size()), at_(w.out.size() + 4) {
    out_.resize(std::max(out_.capacity(), at_ + 4096));
  }
  ~StretchOut() { out_.resize(at_); }
  StretchOut(const StretchOut&) = delete;
  StretchOut& operator=(const StretchOut&) = delete;

  void Add(off_t at, const uint8_t* before, std::size_t nBefore, const uint8_t* after,
           std::size_t nAfter) {
    const std::size_t need = at_ + 30 + nBefore + nAfter;
    if (need > out_.size()) out_.resize(std::max(2 * out_.size(), need));
    uint8_t* p = out_.data();
    const auto put = [&](uint64_t v, int bytes) {
      for (int k = 0; k < bytes; ++k) p[at_++] = static_cast<uint8_t>(v >> (8 * k));
    };
    const auto varint = [&](uint64_t v) {
      for (; v >= 0x80; v >>= 7) p[at_++] = static_cast<uint8_t>(v | 0x80);
      p[at_++] = static_cast<uint8_t>(v);
    };
    if (compact_) {
      varint(static_cast<uint64_t>(at - end_));
      varint(nBefore);
      varint(nAfter);
    } else {
      put(static_cast<uint64_t>(at), 8);
      put(nBefore, 4);
      put(nAfter, 4);
    }
    // Most stretches of a moved register are a byte or two of a balance: copied here
    // rather than through a call.
    const auto copy = [&](const uint8_t* from, std::size_t n) {
      if (n <= 8) {
        for (std::size_t k = 0; k < n; ++k) p[at_ + k] = from[k];
      } else {
        std::memcpy(p + at_, from, n);
      }
      at_ += n;
    };
    copy(before, nBefore);
    copy(after, nAfter);
    end_ = at + static_cast<off_t>(std::max(nBefore, nAfter));
    ++count_;
  }
  void Finish() {
    for (int k = 0; k < 4; ++k)
      out_[countAt_ + static_cast<std::size_t>(k)] = static_cast<uint8_t>(count_ >> (8 * k));
  }

 private:
  std::vector<uint8_t>& out_;
  bool compact_;
  std::size_t countAt_;
  std::size_t at_;  // where the next stretch goes; the vector is cut there at the end
  off_t end_ = 0;
  uint32_t count_ = 0;
};

// Adds the stretches where `now` differs from `old`, both beginning at file offset `base`;
// `old` stops at its length and `now` at its own. Equal runs shorter than `gap` stay inside
// one stretch (a record whose amount and balance changed is one change, not two).
void Diff(StretchOut& out, off_t base, const uint8_t* old, std::size_t nOld, const uint8_t* now,
          std::size_t nNow) {
  constexpr std::size_t kGap = 32;
  const std::size_t common = std::min(nOld, nNow);
  // One past the equal run that begins at `i` (within `common` and `limit`): eight bytes at
  // a time, the first that differs found from their difference, as a register moved whole
  // differs in a few bytes of every record.
  auto equalTo = [&](std::size_t i, std::size_t limit) {
    limit = std::min(limit, common);
    for (; i + 8 <= limit; i += 8) {
      if (const uint64_t x = Word(old + i) ^ Word(now + i); x != 0)
        return i + static_cast<std::size_t>(std::countr_zero(x) / 8);
    }
    while (i < limit && old[i] == now[i]) ++i;
    return i;
  };
  std::size_t i = 0;
  while (i < nNow) {
    i = equalTo(i, nNow);
    if (i >= nNow) break;
    const std::size_t first = i;
    std::size_t last = first + 1;
    while (last < nNow) {
      const std::size_t j = equalTo(last, last + kGap);
      if (j >= nNow || j == last + kGap) break;
      last = j + 1;
    }
    const std::size_t beforeEnd = std::min(last, nOld);
    out.Add(base + static_cast<off_t>(first), old + first,
            first < beforeEnd ? beforeEnd - first : 0, now + first, last - first);
    i = last;
  }
  if (nOld > nNow) out.Add(base + static_cast<off_t>(nNow), old + nNow, nOld - nNow, nullptr, 0);
}

// Decodes and checks the move of a file of a step: within the lengths before and after.
bool DecodeMove(Reader& r, StepFile& f) {
  f.moved = true;
  SharedFile::Move& m = f.move;
  m.from = r.Signed();
  m.to = r.Signed();
  m.length = r.Signed();
  f.movedHash = r.Int(8);
  f.overwritten = r.Span(static_cast<std::size_t>(r.Int(4)));
  if (!r.Ok() || f.sizeBefore > kInMemory || f.sizeAfter > kInMemory || m.from < 0 || m.to < 0 ||
      m.length <= 0 || m.from == m.to || m.from > f.sizeBefore - m.length ||
      m.to > f.sizeAfter - m.length)
    return false;
  const Span over = Overwritten(m, f.sizeBefore);
  return static_cast<off_t>(f.overwritten.size()) == over.end - over.at;
}

// Where a stretch stands and how long its two sides are: in the moving layout a gap after
// `end`, where the previous stretch ended, and lengths bounded by `limit`; else an offset.
// False for a gap no file can hold.
bool DecodeStretchHead(Reader& r, std::size_t limit, bool moving, off_t end, Stretch& s,
                       std::size_t& nBefore, std::size_t& nAfter) {
  if (!moving) {
    s.offset = r.Signed();
    nBefore = static_cast<std::size_t>(r.Int(4));
    nAfter = static_cast<std::size_t>(r.Int(4));
    return true;
  }
  const uint64_t gap = r.Varint();
  nBefore = static_cast<std::size_t>(std::min<uint64_t>(r.Varint(), limit));
  nAfter = static_cast<std::size_t>(std::min<uint64_t>(r.Varint(), limit));
  if (gap > static_cast<uint64_t>(kMaxFileLength)) return false;
  s.offset = end + static_cast<off_t>(gap);
  return true;
}

// Decodes and checks one file of a step: every size within the lengths it states,
// stretches in order, each length covered by the bytes that restore it.
// Without `keep` the stretches are checked only: reading the history at start holds none of
// them, however many a step claims.
bool DecodeFile(Reader& r, std::size_t limit, bool moving, StepFile& f, bool keep) {
  f.name = r.Text();
  f.sizeBefore = r.Signed();
  f.sizeAfter = r.Signed();
  f.whole = r.Int(1) != 0;
  f.wholeHash = r.Int(8);
  if (!r.Ok() || !BareName(f.name) || f.sizeBefore < 0 || f.sizeAfter < 0 ||
      f.sizeBefore > kMaxFileLength || f.sizeAfter > kMaxFileLength)
    return false;
  if (moving && r.Int(1) != 0 && !DecodeMove(r, f)) return false;
  const uint64_t count = r.Int(4);
  if (!r.Ok() || count > limit) return false;
  const off_t mid = f.MidSize();
  off_t end = 0;
  off_t beforeEnd = 0;
  off_t afterEnd = 0;
  for (uint64_t k = 0; k < count; ++k) {
    Stretch s;
    std::size_t nBefore = 0;
    std::size_t nAfter = 0;
    if (!DecodeStretchHead(r, limit, moving, end, s, nBefore, nAfter)) return false;
    // The program writes no stretch that holds nothing: a step of millions of them is not read.
    if (nBefore == 0 && nAfter == 0) return false;
    s.before = r.Span(nBefore);
    s.after = r.Span(nAfter);
    // Bounded before the sums below: a damaged offset near the top of the range would
    // overflow them.
    if (!r.Ok() || s.offset < end || s.offset > kMaxFileLength) return false;
    beforeEnd = s.offset + static_cast<off_t>(nBefore);
    afterEnd = s.offset + static_cast<off_t>(nAfter);
    if (beforeEnd > mid || afterEnd > f.sizeAfter) return false;
    // What the file holds only before (after) is given whole, from the shorter length on.
    if (moving &&
        ((beforeEnd > f.sizeAfter || afterEnd > mid) && s.offset > std::min(mid, f.sizeAfter)))
      return false;
    end = std::max(beforeEnd, afterEnd);
    if (keep) f.stretches.push_back(s);
  }
  // A file that grows or shrinks: the bytes beyond the shorter length are all there.
  return !(mid > f.sizeAfter && beforeEnd != mid) &&
         !(f.sizeAfter > mid && afterEnd != f.sizeAfter);
}

// Decodes and checks a step of the record kind given; false when anything is off.
bool DecodeStep(std::vector<uint8_t> bytes, uint8_t kind, StepBody& body, bool keep = true) {
  body.raw = std::move(bytes);
  Reader r(body.raw.data(), body.raw.size());
  body.time = static_cast<std::time_t>(r.Signed());
  body.label = r.Text();
  const auto fileCount = static_cast<std::size_t>(r.Int(1));
  if (!r.Ok() || fileCount == 0 || fileCount > kMaxFiles) return false;
  body.files.assign(fileCount, {});
  for (std::size_t i = 0; i < fileCount; ++i) {
    if (!DecodeFile(r, body.raw.size(), kind == kMovingStepRecord, body.files[i], keep))
      return false;
    for (std::size_t k = 0; k < i; ++k)
      if (body.files[k].name == body.files[i].name) return false;
  }
  return r.AtEnd();
}

// The record's header and (with `withBody`) its body.
std::vector<uint8_t> EncodeRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body,
                                  bool withBody = true) {
  Writer w;
  w.Bytes(kRecordMagic, sizeof kRecordMagic);
  w.Int(kind, 1);
  w.Int(0, 3);
  w.Int(body.size(), 4);
  w.Int(number, 8);
  const uint64_t h = Hash(Hash(kHashSeed, w.out.data(), kHashedHeader), body.data(), body.size());
  w.Int(h, 8);
  if (withBody) w.Bytes(body.data(), body.size());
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

// Why a step is not in the history, for the user.
std::string UnwrittenHistory(int err) {
  return std::string("the undo history could not be written (") + std::strerror(err) + ")";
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
  off_t at = 0;        // where its record begins
  bool older = false;  // in the older file (kOlderHistoryName), not the history itself
  uint32_t bodySize = 0;
  uint8_t kind = kStepRecord;
  std::time_t time = 0;
  std::string label;
};

// The files of one step, opened and locked for the check and the change.
struct OpenStep {
  StepBody body;
  std::vector<std::shared_ptr<SharedFile>> files;
  std::string refusal;
};

using Runs = std::vector<std::span<const uint8_t>>;

// The `n` bytes from `at` of what `runs` hold one after another.
void CopyOut(const Runs& runs, std::size_t at, uint8_t* out, std::size_t n) {
  for (const std::span<const uint8_t> run : runs) {
    if (n == 0) return;
    if (at >= run.size()) {
      at -= run.size();
      continue;
    }
    const std::size_t take = std::min(n, run.size() - at);
    std::memcpy(out, run.data() + at, take);
    out += take;
    n -= take;
    at = 0;
  }
}

// A file whose step keeps a move: its bytes before and after, from `lo` on, where the
// operation keeps them (read in place by the step's worker), or copies of them.
struct MoveJob {
  std::size_t at = 0;  // where its part goes in the step's body
  SharedFile::Move move;
  off_t lo = 0;
  off_t sizeBefore = 0;
  std::size_t midLength = 0;  // of the file with the move made, from `lo`
  std::size_t nowLength = 0;
  Runs before;
  Runs after;
  std::vector<uint8_t> tail;  // what the file holds only before, from the shorter length
  std::vector<uint8_t> now;   // the file now, where it is not one run
  std::vector<uint8_t> copy;  // the file before, where the operation does not keep it all
};

// Whether `file` is the one its name led to when it was looked at: a name swapped between the
// look and the open must not have the step written into another file.
bool IsFileLookedAt(const SharedFile& file, const struct stat& looked) {
  return file.Device() == looked.st_dev && file.Inode() == looked.st_ino;
}

// Opens a file of the step to read it, in the folder `dir` and never through a link, when it
// is still the file open as `file`; -1 when not.
int OpenStepFile(const std::string& dir, const std::string& name, const SharedFile& file) {
  const HeldFolder folder(dir);
  if (!folder.IsOpen()) return -1;
  const int fd = Os().OpenAt(folder.Fd(), name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  struct stat st {};
  if (fd < 0 || (Os().FStat(fd, &st) == 0 && IsFileLookedAt(file, st))) return fd;
  Os().Close(fd);
  return -1;
}

HistoryStep Summary(const Entry& e) {
  return {e.number, e.time, e.label};
}

class History {
 public:
  int Open(const std::string& dir);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Problem() const { return problem_; }
  // The step of the operation about to write its files, kept until it is on disk.
  void Prepare(const std::vector<SharedFile*>& files);
  // Writes the step past the end and syncs it, on the step's worker: beside the operation's
  // journal and files, each sync waiting for the disk while the others do.
  void StoreStep();
  // The operation's files are on disk: the step is too once its worker ends, before the
  // journal is done with. A crash before leaves the step over files put back, which Settle
  // marks as undone.
  void Record();
  // The operation failed: its step is not kept.
  void Abandon() {
    Wait();
    if (written_ != 0) Os().FTruncate(fd_, end_);  // the step of a change that did not happen
    written_ = 0;
    pending_.clear();
    why_.clear();
  }
  // Why the latest operation left no step, once; empty when it left one.
  std::string TakeUnkept() { return std::exchange(unkept_, {}); }
  const std::vector<std::string>& Notes() const { return notes_; }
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
  // Opens and reads the older file, when there is one that is the user's own history.
  void LoadOlder(const struct stat& current);
  // Reads and replays the record at `at` of the history (of the older file); false where it
  // ends (a record cut or damaged, or one that does not follow from those before it).
  bool ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older = false);
  // A step of the history itself read: the older file is dropped when it does not lead to it.
  void FirstStepHere(uint64_t number);
  // Reads the records of the history (of the older file), stepping over damaged ones; where
  // the last record taken ends. `damaged` tells whether anything but a cut tail was passed.
  off_t ReadRecords(off_t size, bool older, bool& damaged);
  // Whether a whole record with a valid checksum begins at `at`.
  bool WholeRecordAt(int fd, off_t at, off_t size, off_t& budget) const;
  // A damaged history: copied aside, and its readable steps written again as the history.
  int SetAsideDamaged(off_t size, off_t end);
  // A history's file too large to be read at start renamed aside; false when it cannot be.
  bool SetAsideTooLarge(const char* name, off_t size);
  // Writes the step's "before" (Undo) or "after" bytes as one operation; why not, or nothing.
  std::string Apply(const OpenStep& step, bool undo);
  // Writes a record at the end, which stays where it was; 0, or the errno that kept it off the
  // disk (nothing of it is left then).
  int WriteRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body);
  // The same, the record then part of the history.
  int Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body);
  bool Compact();
  // Opens `name` of the history's folder (mode 0600 when made), never through a link nor in
  // another folder put under the folder's name since it was opened; -1 with errno.
  int OpenHere(const char* name, int flags) const;
  // Makes the file a history is written again in before it takes the history's name; -1
  // when it cannot be made, with the reason in problem_ when it is not the user's own.
  int CreateNewHistory();
  // The history becomes the older file, and a new history begins: false when that cannot be
  // done here (nothing changed then).
  bool Rotate();
  // Lets the older file go, and its name too when it still names that file.
  void DropOlder(bool unlink);
  bool Body(const Entry& e, std::vector<uint8_t>& bytes) const;
  OpenStep Prepare(const Entry& e);
  // Whether the file, open as `file`, holds what the step left (`after`) or found.
  bool Holds(const StepFile& f, const SharedFile& file, bool after) const;
  // The same for a file read whole.
  static bool HoldsInMemory(const StepFile& f, const std::vector<uint8_t>& img, bool after);
  // Records the changes of one file in the step written by `w`, or what the worker needs
  // to record them; false when the file cannot be read.
  bool PrepareFile(Writer& w, SharedFile& file, const std::string& name);
  // Makes the step's body (pending_) of head_ and the moves.
  void FinishStep();
  void Wait() {
    if (worker_.joinable()) worker_.join();
  }
  void Settle();
  bool InDirectory(const std::string& absPath, std::string& name) const;

  std::string dir_;
  std::string path_;
  std::string problem_;  // why the history could not be written again, for the user
  std::string olderPath_;
  int fd_ = -1;
  int olderFd_ = -1;
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  std::vector<Entry> steps_;
  std::size_t applied_ = 0;  // steps_[0, applied_) are done; the rest were undone
  std::size_t records_ = 0;  // in the history itself, not the older file
  bool stepHere_ = false;    // while it is read: the history itself has shown a step
  bool rotates_ = true;      // false where the file system has no hard links
  int version_ = 2;          // of the file: 1 until a history of the first version is written again
  off_t end_ = 0;
  uint64_t nextNumber_ = 1;
  bool moving_ = false;           // an Undo or Redo is writing: no step of its own
  std::vector<uint8_t> pending_;  // the body of the step of the operation committing
  // The step of the operation committing as Prepare leaves it: all but the moves, and the
  // moves, worked out by worker_. Neither is touched by this thread while it runs.
  std::vector<uint8_t> head_;
  std::vector<MoveJob> moveJobs_;  // kept with their buffers: [0, moveCount_) are this step's
  std::size_t moveCount_ = 0;
  std::jthread worker_;
  uint8_t pendingKind_ = kStepRecord;
  std::time_t pendingTime_ = 0;
  std::string pendingLabel_;
  std::string why_;                 // why the operation committing leaves no step
  std::string unkept_;              // why the latest operation left none, until taken
  std::vector<std::string> notes_;  // what opening the history set aside, and why
  bool afterGap_ = false;           // while it is read: a damaged record was passed over
  std::size_t written_ = 0;         // the step written past end_, while its sync runs
  int syncError_ = 0;               // why it could not be written or synced
};

// Whether the history opened as `fd` (its status in `st`) may be used: the user's own, and
// locked for this copy; `renamed` when the name at `path` no longer leads to it.
int CheckOpenedHistory(int fd, const std::string& path, struct stat& st, bool& renamed) {
  struct stat named {};
  if (Os().FStat(fd, &st) != 0) return kDiskReadError;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0600)
    return kAccessDenied;  // not the user's own history
  if (Os().LockFile(fd) != 0 && (errno == EAGAIN || errno == EACCES)) return kSharingViolation;
  renamed = Os().LStat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
            named.st_dev != st.st_dev;
  return kIoOk;
}

int History::Open(const std::string& dir) {
  Close();
  notes_.clear();
  problem_.clear();
  struct stat dst {};
  if (Os().LStat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return kPathNotFound;
  dir_ = dir;
  dirDev_ = dst.st_dev;
  dirIno_ = dst.st_ino;
  path_ = dir + "/" + kHistoryName;
  olderPath_ = dir + "/" + kOlderHistoryName;
  rotates_ = true;
  // A second copy may be writing the history again under its name: the file locked must be
  // the one the name leads to.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = OpenHere(kHistoryName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ELOOP ? kAccessDenied : CodeFromErrno(errno);
    struct stat st {};
    bool renamed = false;
    const int code = CheckOpenedHistory(fd, path_, st, renamed);
    if (renamed) {
      Os().Close(fd);
      continue;
    }
    if (code != kIoOk) {
      Os().Close(fd);
      return code;
    }
    if (st.st_size > kMaxHistoryBytes) {
      Os().Close(fd);
      if (!SetAsideTooLarge(kHistoryName, st.st_size)) return kAccessDenied;
      continue;  // a new history begins under the name
    }
    fd_ = fd;
    LoadOlder(st);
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
  Wait();
  DropOlder(false);
  if (fd_ >= 0) Os().Close(fd_);
  fd_ = -1;
  steps_.clear();
  applied_ = records_ = 0;
  end_ = 0;
  nextNumber_ = 1;
}

void History::LoadOlder(const struct stat& current) {
  const int fd = OpenHere(kOlderHistoryName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  uint8_t magic[sizeof kFileMagic] = {};
  // Only the user's own history, and not the history itself under a second name (left so by
  // a crash in the middle of Rotate).
  if (Os().FStat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0777) != 0600 || (st.st_ino == current.st_ino && st.st_dev == current.st_dev) ||
      st.st_size < static_cast<off_t>(sizeof magic) || !ReadAll(fd, magic, sizeof magic, 0) ||
      std::memcmp(magic, kFileMagic, sizeof magic) != 0) {
    Os().Close(fd);
    return;
  }
  if (st.st_size > kMaxHistoryBytes) {
    Os().Close(fd);
    SetAsideTooLarge(kOlderHistoryName, st.st_size);
    return;
  }
  olderFd_ = fd;
  version_ = 2;
  stepHere_ = false;
  bool damaged = false;
  ReadRecords(st.st_size, true, damaged);
  records_ = 0;
  if (!damaged) return;
  // It is only read, and goes at the next rotation: a copy keeps what could not be read.
  std::string error;
  const std::string aside = CopyAside(dir_, kOlderHistoryName, fd, st.st_size, error);
  notes_.push_back(aside.empty() ? std::string("The older undo history ") + kOlderHistoryName +
                                       " is damaged; it could not be copied aside (" + error + ")."
                                 : std::string("The older undo history ") + kOlderHistoryName +
                                       " was damaged: it is copied to " + aside +
                                       ", and the steps that could be read are kept.");
}

void History::DropOlder(bool unlink) {
  if (olderFd_ < 0) return;
  struct stat st {};
  struct stat named {};
  if (unlink && Os().FStat(olderFd_, &st) == 0 && Os().LStat(olderPath_.c_str(), &named) == 0 &&
      named.st_ino == st.st_ino && named.st_dev == st.st_dev)
    Os().Unlink(olderPath_.c_str());
  Os().Close(olderFd_);
  olderFd_ = -1;
}

int History::Load() {
  const off_t size = Os().FileSize(fd_);
  if (size < 0) return kDiskReadError;
  uint8_t magic[sizeof kFileMagic] = {};
  const bool read =
      size >= static_cast<off_t>(sizeof magic) && ReadAll(fd_, magic, sizeof magic, 0);
  version_ = 2;
  if (read && std::memcmp(magic, kFileMagicV1, sizeof magic) == 0) version_ = 1;
  if (!read || (version_ == 2 && std::memcmp(magic, kFileMagic, sizeof magic) != 0)) {
    // New, or not a history at all: a file under this name that is no history is not
    // written over. One that holds the start of the magic was cut as it was made.
    if (size >= static_cast<off_t>(sizeof magic) ||
        (size > 0 && (!ReadAll(fd_, magic, static_cast<std::size_t>(size), 0) ||
                      std::memcmp(magic, kFileMagic, static_cast<std::size_t>(size)) != 0)))
      return kAccessDenied;
    if (WriteAll(fd_, kFileMagic, sizeof kFileMagic, 0) != 0) return kDiskWriteError;
    end_ = sizeof kFileMagic;
    return kIoOk;
  }
  bool damaged = false;
  end_ = ReadRecords(size, false, damaged);
  if (damaged) return SetAsideDamaged(size, end_);
  // What follows the last whole record was cut by a crash: it goes, so nothing appended
  // later can be read together with it.
  if (end_ < size && Os().FTruncate(fd_, end_) != 0) return kDiskWriteError;
  // A history of the first version is written again in the second, whose steps may keep a
  // move; until that succeeds its steps are written as before.
  if (version_ == 1) Compact();
  return kIoOk;
}

void History::FirstStepHere(uint64_t number) {
  if (olderFd_ < 0 || stepHere_) return;
  stepHere_ = true;
  // The first step of a history begun by Rotate takes the number after the older file's
  // last. Any other was written again whole (Compact) and the older file left by a crash
  // before it went: its steps are not read.
  if (number != nextNumber_) {
    DropOlder(false);
    steps_.clear();
    applied_ = 0;
  }
}

off_t History::ReadRecords(off_t size, bool older, bool& damaged) {
  const int fd = older ? olderFd_ : fd_;
  off_t at = sizeof kFileMagic;
  off_t end = at;
  // Looking for the record after a damaged one reads no more than about the file again.
  off_t budget = 2 * size;
  std::vector<uint8_t> body;
  std::size_t count = 0;
  afterGap_ = false;
  while (at < size) {
    if (count == kMaxHistoryRecords) {
      damaged = true;  // more than any history of ours holds: the rest is not read
      break;
    }
    if (ReadRecord(at, size, body, older)) {
      at += static_cast<off_t>(kHeaderSize + body.size());
      end = at;
      ++count;
      continue;
    }
    const off_t next = NextRecordAt(fd, at + 1, size, kRecordMagic,
                                    [&](off_t x) { return WholeRecordAt(fd, x, size, budget); });
    if (next < 0) {
      // The last record cut short, as a crash leaves an append, is no damage: it goes.
      uint8_t head[kHeaderSize];
      const bool cut =
          at + static_cast<off_t>(kHeaderSize) > size ||
          (ReadAll(fd, head, sizeof head, at) &&
           std::memcmp(head, kRecordMagic, sizeof kRecordMagic) == 0 &&
           at + static_cast<off_t>(kHeaderSize + Word(head + 8) % (uint64_t{1} << 32)) > size);
      damaged = damaged || !cut;
      break;
    }
    // What came before cannot be reached by Undo past the damage: the steps after it stand.
    damaged = true;
    afterGap_ = true;
    steps_.clear();
    applied_ = 0;
    if (!older) DropOlder(false);
    at = next;
  }
  afterGap_ = false;
  return end;
}

bool History::WholeRecordAt(int fd, off_t at, off_t size, off_t& budget) const {
  uint8_t head[kHeaderSize];
  if (at + static_cast<off_t>(kHeaderSize) > size || !ReadAll(fd, head, sizeof head, at))
    return false;
  Reader r(head, sizeof head);
  r.Bytes(4);
  const auto kind = static_cast<uint8_t>(r.Int(1));
  const uint64_t zeros = r.Int(3);
  const auto bodySize = static_cast<uint32_t>(r.Int(4));
  r.Int(8);
  const uint64_t hash = r.Int(8);
  if (kind < kStepRecord || kind > kMovingStepRecord || zeros != 0 || bodySize > kMaxBody ||
      at + static_cast<off_t>(kHeaderSize + bodySize) > size || budget < bodySize)
    return false;
  budget -= bodySize;
  std::vector<uint8_t> body(bodySize);
  return ReadAll(fd, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) &&
         Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) == hash;
}

bool History::SetAsideTooLarge(const char* name, off_t size) {
  std::string error;
  const std::string aside = MoveAside(dir_, name, error);
  const std::string what =
      std::string(name) + " is larger than any undo history (" + std::to_string(size) + " bytes)";
  notes_.push_back(
      aside.empty()
          ? what + ", and it could not be set aside (" + error + "): Undo and Redo are off."
          : what + ": it is set aside as " + aside + ", unread, and its steps cannot be undone.");
  return !aside.empty();
}

int History::SetAsideDamaged(off_t size, off_t end) {
  std::string error;
  const std::string aside = CopyAside(dir_, kHistoryName, fd_, size, error);
  if (aside.empty()) {
    notes_.push_back(std::string("The undo history ") + kHistoryName +
                     " is damaged, and it could not be copied aside (" + error +
                     "): Undo and Redo are off.");
    return kDiskWriteError;
  }
  notes_.push_back(std::string("The undo history ") + kHistoryName +
                   " was damaged: it is copied to " + aside + ", and the " +
                   std::to_string(steps_.size()) + " steps that could be read are kept.");
  // The history written again holds them; where that cannot be done, what follows them
  // goes from the file (its copy keeps it), so that appending goes on after them.
  if (Compact()) return kIoOk;
  return Os().FTruncate(fd_, end) == 0 ? kIoOk : kDiskWriteError;
}

bool History::ReadRecord(off_t at, off_t size, std::vector<uint8_t>& body, bool older) {
  const int fd = older ? olderFd_ : fd_;
  if (at + static_cast<off_t>(kHeaderSize) > size) return false;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd, head, sizeof head, at)) return false;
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
  if (!ReadAll(fd, body.data(), body.size(), at + static_cast<off_t>(kHeaderSize)) ||
      Hash(Hash(kHashSeed, head, kHashedHeader), body.data(), body.size()) != hash)
    return false;
  if (kind == kStepRecord || (kind == kMovingStepRecord && version_ == 2)) {
    StepBody step;
    if (!DecodeStep(body, kind, step, false)) return false;
    body = std::move(step.raw);
    if (!older) FirstStepHere(number);
    steps_.resize(applied_);
    steps_.push_back({number, at, older, bodySize, kind, step.time, step.label});
    ++applied_;
    nextNumber_ = std::max(nextNumber_, number + 1);
  } else if (kind == kUndoRecord && bodySize == 0 && applied_ > 0 &&
             steps_[applied_ - 1].number == number) {
    --applied_;
  } else if (kind == kRedoRecord && bodySize == 0 && applied_ < steps_.size() &&
             steps_[applied_].number == number) {
    ++applied_;
  } else if ((kind == kUndoRecord || kind == kRedoRecord) && bodySize == 0 && applied_ == 0 &&
             (afterGap_ || (!older && olderFd_ < 0))) {
    // A mark of a step of the older file, lost with it (a crash as the history became the
    // older file), or of one before a damaged record: nothing to replay, and the steps that
    // follow still stand.
  } else {
    return false;
  }
  ++records_;
  return true;
}

int History::WriteRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  // A small record in one write; a large step's body written where it lies.
  constexpr std::size_t kOneWrite = std::size_t{16} << 10;
  const bool small = body.size() <= kOneWrite;
  const std::vector<uint8_t> head = EncodeRecord(kind, number, body, small);
  int err = WriteAll(fd_, head.data(), head.size(), end_);
  if (err == 0 && !small)
    err = WriteAll(fd_, body.data(), body.size(), end_ + static_cast<off_t>(kHeaderSize));
  // Lost: the files will not match the newest step left, which then refuses.
  if (err != 0) Os().FTruncate(fd_, end_);
  return err;
}

int History::Append(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body) {
  if (const int err = WriteRecord(kind, number, body); err != 0) return err;
  end_ += static_cast<off_t>(kHeaderSize + body.size());
  ++records_;
  return 0;
}

void History::StoreStep() {
  if (pending_.empty()) return;
  syncError_ = WriteRecord(pendingKind_, nextNumber_, pending_);
  if (syncError_ != 0) return;
  written_ = kHeaderSize + pending_.size();
  if (Os().FDataSync(fd_) != 0) syncError_ = errno;
}

bool History::Body(const Entry& e, std::vector<uint8_t>& bytes) const {
  const int fd = e.older ? olderFd_ : fd_;
  uint8_t head[kHeaderSize];
  if (!ReadAll(fd, head, sizeof head, e.at)) return false;
  bytes.resize(e.bodySize);
  if (!ReadAll(fd, bytes.data(), bytes.size(), e.at + static_cast<off_t>(kHeaderSize)))
    return false;
  Reader r(head, sizeof head);
  r.Bytes(kHashedHeader);
  return Hash(Hash(kHashSeed, head, kHashedHeader), bytes.data(), bytes.size()) == r.Int(8);
}

bool History::Compact() {
  const std::string newPath = path_ + kNewSuffix;
  const int fd = CreateNewHistory();
  if (fd < 0) return false;
  const std::size_t first = applied_ > kKeptSteps ? applied_ - kKeptSteps : 0;
  std::vector<Entry> kept;
  off_t at = sizeof kFileMagic;
  bool ok = Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0;
  std::vector<uint8_t> body;
  for (std::size_t i = first; ok && i < steps_.size(); ++i) {
    ok = Body(steps_[i], body);
    const std::vector<uint8_t> rec = EncodeRecord(steps_[i].kind, steps_[i].number, body);
    ok = ok && WriteAll(fd, rec.data(), rec.size(), at) == 0;
    kept.push_back(steps_[i]);
    kept.back().at = at;
    kept.back().older = false;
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
    return false;
  }
  // Every step kept is in the new history: the older file goes. A crash before this leaves
  // it, and the next start sees that the history holds its steps again.
  DropOlder(true);
  Os().SyncDir(dir_);
  Os().Close(fd_);
  fd_ = fd;
  records_ = kept.size() + (steps_.size() - applied_);
  applied_ -= first;
  steps_ = std::move(kept);
  end_ = at;
  version_ = 2;
  return true;
}

int History::OpenHere(const char* name, int flags) const {
  const HeldFolder folder(dir_);
  struct stat st {};
  if (!folder.IsOpen() || Os().FStat(folder.Fd(), &st) != 0) return -1;
  if (st.st_dev != dirDev_ || st.st_ino != dirIno_) {
    errno = ENOENT;
    return -1;
  }
  return Os().OpenAt(folder.Fd(), name, flags | O_NOFOLLOW, kDataFileMode);
}

int History::CreateNewHistory() {
  // Made new, never through a link and never into a file that is there: one of another user's
  // would become this user's history. A leftover of this user's own (from a crash) goes.
  const std::string name = std::string(kHistoryName) + kNewSuffix;
  const HeldFolder folder(dir_);
  if (!folder.IsOpen()) return -1;
  struct stat st {};
  if (Os().FStatAt(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      const std::string why =
          name + (S_ISREG(st.st_mode) ? " belongs to another user" : " is not a plain file") +
          ": the undo history is not written there, and its oldest steps stay.";
      if (why != problem_) notes_.push_back(why);  // told once, not at every change
      problem_ = why;
      return -1;
    }
    if (Os().UnlinkAt(folder.Fd(), name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  }
  problem_.clear();
  return Os().OpenAt(folder.Fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     kDataFileMode);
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
  Wait();
  pending_.clear();
  why_.clear();
  written_ = 0;
  syncError_ = 0;
  if (fd_ < 0 || moving_ || files.size() > kMaxFiles) return;
  std::vector<std::string> names;
  std::string joined;
  for (SharedFile* file : files) {
    // A file outside the data directory cannot be named safely by a bare name: such an
    // operation leaves no step (and the steps before it no longer match its files).
    std::string name;
    if (!InDirectory(file->AbsolutePath(), name)) return;
    joined += joined.empty() ? "" : ", ";
    joined += name;
    names.push_back(std::move(name));
  }
  const std::time_t time = Os().Now();
  moveCount_ = 0;
  std::string text = label.empty() ? "Change of " + joined : label;
  if (text.size() > 255) text.resize(255);
  Writer w;
  w.out.swap(head_);  // its room, kept from the step before
  w.out.clear();
  w.Int(static_cast<uint64_t>(time), 8);
  w.Text(text);
  w.Int(files.size(), 1);
  bool read = true;
  for (std::size_t i = 0; i < files.size() && read; ++i) read = PrepareFile(w, *files[i], names[i]);
  head_ = std::move(w.out);
  if (!read) {
    why_ = "its files could not be read for the undo history";
    return;
  }
  pendingKind_ = version_ == 2 ? kMovingStepRecord : kStepRecord;
  pendingTime_ = time;
  pendingLabel_ = std::move(text);
  if (moveCount_ == 0) FinishStep();
  // The moves are worked out, and the step written and synced, while the operation writes its
  // journal and its files; Record waits for it. A step on disk before its change is harmless:
  // over files that never changed it stands undone. Without a thread to be had, Record
  // writes it.
  try {
    worker_ = std::jthread([this] {
      if (moveCount_ != 0) FinishStep();
      StoreStep();
    });
  } catch (const std::system_error&) {
    if (moveCount_ != 0) FinishStep();
  }
}

bool History::PrepareFile(Writer& w, SharedFile& file, const std::string& name) {
  const bool moving = version_ == 2;
  const off_t sizeBefore = file.DiskSize();
  const off_t sizeAfter = file.Size();
  w.Text(name);
  w.Int(static_cast<uint64_t>(sizeBefore), 8);
  w.Int(static_cast<uint64_t>(sizeAfter), 8);
  if (sizeAfter <= kWholeFileCheck) {
    std::vector<uint8_t> whole(static_cast<std::size_t>(sizeAfter));
    if (!file.Read(0, whole.data(), whole.size())) return false;
    w.Int(1, 1);
    w.Int(Hash(kHashSeed, whole.data(), whole.size()), 8);
  } else {
    w.Int(0, 1);
    w.Int(0, 8);
  }
  SharedFile::Move m;
  // A move past the end the file had (nothing the program does) is kept as plain stretches.
  if (!moving || !file.NotedMove(m) || sizeBefore > kInMemory || sizeAfter > kInMemory ||
      m.to > sizeBefore) {
    if (moving) w.Int(0, 1);
    StretchOut out(w, moving);
    for (const SharedFile::ChangedStretch& c : file.Changes())
      out.Add(c.offset, c.before.data(), c.before.size(), c.after.data(), c.after.size());
    out.Finish();
    return true;
  }
  // The file as it was and as it is now, from the first byte either of them or the move
  // changes; the rest of this file's part of the step is found by the step's worker.
  if (moveCount_ == moveJobs_.size()) moveJobs_.emplace_back();
  MoveJob& job = moveJobs_[moveCount_++];
  job.at = w.out.size();
  job.move = m;
  job.lo = std::min({file.FirstChange(), m.from, m.to});
  job.sizeBefore = sizeBefore;
  job.midLength = static_cast<std::size_t>(std::max(sizeBefore, m.to + m.length) - job.lo);
  job.nowLength = static_cast<std::size_t>(sizeAfter - job.lo);
  // The buffers stay from one operation to the next: fresh pages cost more than the copies.
  const auto beforeLength = static_cast<std::size_t>(sizeBefore - job.lo);
  if (!file.KeptBytes(false, job.lo, beforeLength, job.before)) {
    if (job.copy.size() < beforeLength) job.copy.resize(beforeLength);
    if (!file.ReadBefore(job.lo, job.copy.data(), beforeLength)) return false;
    job.before.assign(1, {job.copy.data(), beforeLength});
  }
  if (!file.KeptBytes(true, job.lo, job.nowLength, job.after)) {
    if (job.now.size() < job.nowLength) job.now.resize(job.nowLength);
    if (!file.Read(job.lo, job.now.data(), job.nowLength)) return false;
    job.after.assign(1, {job.now.data(), job.nowLength});
  }
  return true;
}

// Calls `f(x, bytes, n)` for the bytes [x, end) of what `runs` hold one after another, each
// read from `x + shift` where it lies: in pieces, one for each run they fall in. False when
// the runs end before.
template <typename F>
bool ForEachPiece(const Runs& runs, std::size_t x, std::size_t end, std::size_t shift, F f) {
  std::size_t y = x + shift;
  std::size_t k = 0;
  for (; k < runs.size() && y >= runs[k].size(); ++k) y -= runs[k].size();
  for (; x < end && k < runs.size(); ++k, y = 0) {
    const std::size_t n = std::min(end - x, runs[k].size() - y);
    f(x, runs[k].data() + y, n);
    x += n;
  }
  return x >= end;
}

// The move of a file and the bytes that differ from it, as a step keeps them. The file with
// the move made is not made: its bytes are read where they lie in the file before, the
// moved ones checksummed and compared with the file now in one pass, a block at a time.
bool EncodeMove(Writer& w, MoveJob& job) {
  const SharedFile::Move& m = job.move;
  const off_t lo = job.lo;
  const auto to = static_cast<std::size_t>(m.to - lo);
  const auto from = static_cast<std::size_t>(m.from - lo);
  const auto length = static_cast<std::size_t>(m.length);
  const Span over = Overwritten(m, job.sizeBefore);
  const uint8_t* now = job.after.size() == 1 ? job.after.front().data() : nullptr;
  if (now == nullptr) {
    if (job.now.size() < job.nowLength) job.now.resize(job.nowLength);
    CopyOut(job.after, 0, job.now.data(), job.nowLength);
    now = job.now.data();
  }
  // The moved bytes end within both lengths; from the shorter one on, the file holds bytes
  // only before or only after, given whole in one stretch.
  const std::size_t common = std::min(job.midLength, job.nowLength);
  RangeHasher hash(length);
  const std::size_t headAt = w.out.size();
  w.out.resize(headAt + 1 + 8 + 8 + 8 + 8);  // the move's fields, once its checksum is known
  const auto overLength = static_cast<std::size_t>(over.end - over.at);
  w.Int(overLength, 4);
  const std::size_t overAt = w.out.size();
  w.out.resize(overAt + overLength);
  CopyOut(job.before, static_cast<std::size_t>(over.at - lo), w.out.data() + overAt, overLength);
  {
    StretchOut out(w, true);
    const auto diff = [&](bool moved, std::size_t x, const uint8_t* old, std::size_t n) {
      constexpr std::size_t kStep = std::size_t{32} << 10;
      for (std::size_t k = 0; k < n; k += kStep) {
        const std::size_t piece = std::min(kStep, n - k);
        if (moved) hash.Add(old + k, piece);
        Diff(out, lo + static_cast<off_t>(x + k), old + k, piece, now + x + k, piece);
      }
    };
    const auto plain = [&](std::size_t x, const uint8_t* b, std::size_t n) {
      diff(false, x, b, n);
    };
    const auto moved = [&](std::size_t x, const uint8_t* b, std::size_t n) { diff(true, x, b, n); };
    // The runs cover the file before from `lo`: anything else is a fault, and no step is
    // better than a wrong one.
    if (!ForEachPiece(job.before, 0, to, 0, plain) ||
        !ForEachPiece(job.before, to, to + length, from - to, moved) ||
        !ForEachPiece(job.before, to + length, common, 0, plain))
      return false;
    if (job.midLength > common) {
      const std::size_t n = job.midLength - common;
      if (job.tail.size() < n) job.tail.resize(n);
      CopyOut(job.before, common, job.tail.data(), n);
      out.Add(lo + static_cast<off_t>(common), job.tail.data(), n, nullptr, 0);
    } else if (job.nowLength > common) {
      out.Add(lo + static_cast<off_t>(common), nullptr, 0, now + common, job.nowLength - common);
    }
    out.Finish();
  }
  uint8_t* head = w.out.data() + headAt;
  const auto put = [&head](uint64_t v, int n) {
    for (int k = 0; k < n; ++k) *head++ = static_cast<uint8_t>(v >> (8 * k));
  };
  put(1, 1);
  put(static_cast<uint64_t>(m.from), 8);
  put(static_cast<uint64_t>(m.to), 8);
  put(static_cast<uint64_t>(m.length), 8);
  put(hash.Finish(), 8);
  return true;
}

void History::FinishStep() {
  Writer w;
  w.out.swap(pending_);  // its room, kept from the step before
  w.out.clear();
  std::size_t copied = 0;
  for (std::size_t k = 0; k < moveCount_; ++k) {
    MoveJob& job = moveJobs_[k];
    w.Bytes(head_.data() + copied, job.at - copied);
    copied = job.at;
    if (!EncodeMove(w, job)) {
      pending_ = std::move(w.out);
      pending_.clear();
      why_ = "its step could not be worked out";
      return;
    }
  }
  w.Bytes(head_.data() + copied, head_.size() - copied);
  if (w.out.size() <= kMaxBody) {
    pending_ = std::move(w.out);
  } else {
    why_ = "it is too large for the undo history";
  }
}

void History::Record() {
  Wait();
  if (fd_ < 0) return;
  if (pending_.empty()) {
    unkept_ = std::move(why_);
    why_.clear();
    return;
  }
  const Entry e{nextNumber_,  end_,         false,        static_cast<uint32_t>(pending_.size()),
                pendingKind_, pendingTime_, pendingLabel_};
  if (written_ == 0 && syncError_ == 0) StoreStep();  // no worker could be had
  const int err = syncError_;
  pending_.clear();  // keeps its room for the next step, unless a rare large one
  if (pending_.capacity() > std::size_t{4} << 20) pending_ = {};
  if (err != 0) {
    if (written_ != 0) Os().FTruncate(fd_, end_);
    written_ = 0;
    unkept_ = UnwrittenHistory(err);
    return;
  }
  end_ += static_cast<off_t>(written_);
  ++records_;
  written_ = 0;
  ++nextNumber_;
  steps_.resize(applied_);
  steps_.push_back(e);
  ++applied_;
  const auto here = static_cast<std::size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const Entry& s) { return !s.older; }));
  // The kept steps are not written again: once the history holds as many, it becomes the
  // older file (whose steps, the oldest, go) and a new one begins. Undo and Redo marks
  // alone, or steps dropped by an Undo, still end in the history written again.
  if ((version_ != 2 || here < kKeptSteps || !Rotate()) && records_ >= kCompactAt) Compact();
}

bool History::Rotate() {
  struct stat st {};
  if (!rotates_ || (Os().LStat(olderPath_.c_str(), &st) == 0 &&
                    (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())))
    return false;  // no hard links here, or not a file of ours: left alone
  const std::string newPath = path_ + kNewSuffix;
  const int fd = CreateNewHistory();
  if (fd < 0) return false;
  // The history keeps its name at every moment (a second copy must find it locked): it is
  // linked under the older name first, then the new one takes its name. A crash between
  // leaves one file under both names, which the next start reads once. Neither name is
  // renamed over with the history's unwritten bytes behind it: the file system would write
  // them all out first.
  // Its magic on disk before it takes the name: a power loss must not leave a name with a
  // file that is no history.
  bool ok = Os().LockFile(fd) == 0 && WriteAll(fd, kFileMagic, sizeof kFileMagic, 0) == 0 &&
            Os().FDataSync(fd) == 0;
  if (ok && Os().Unlink(olderPath_.c_str()) != 0 && errno != ENOENT) ok = false;
  if (ok && Os().Link(path_.c_str(), olderPath_.c_str()) != 0) {
    ok = false;
    rotates_ = errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK;
  }
  ok = ok && Os().SyncDir(dir_) == 0 && Os().Rename(newPath.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Os().Unlink(newPath.c_str());
    Os().Close(fd);
    return false;
  }
  Os().SyncDir(dir_);
  DropOlder(false);
  olderFd_ = fd_;
  fd_ = fd;
  const auto gone = static_cast<std::size_t>(
      std::find_if(steps_.begin(), steps_.end(), [](const Entry& s) { return !s.older; }) -
      steps_.begin());
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(gone));
  applied_ -= gone;
  for (Entry& s : steps_) s.older = true;
  records_ = 0;
  end_ = sizeof kFileMagic;
  return true;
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
  if (!Body(e, bytes) || !DecodeStep(std::move(bytes), e.kind, step.body)) {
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
    if (!IsFileLookedAt(*file, st)) {
      step.refusal = f.name + " was replaced while it was opened.";
      return step;
    }
    step.files.push_back(std::move(file));
  }
  return step;
}

// Whether a file of the step is checked and made again in memory, read whole.
bool InMemory(const StepFile& f) {
  return f.moved ||
         (f.stretches.size() > kFewStretches && std::max(f.MidSize(), f.sizeAfter) <= kInMemory);
}

bool History::Holds(const StepFile& f, const SharedFile& file, bool after) const {
  // Read from the disk, not through the open file's own view of it: another program may
  // have written the file while this one had it open.
  const int fd = OpenStepFile(dir_, f.name, file);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { Os().Close(fd); }
  } closer{fd};
  const off_t size = after ? f.sizeAfter : f.sizeBefore;
  if (Os().FileSize(fd) != size) return false;
  std::vector<uint8_t> got;
  if (InMemory(f)) {
    got.resize(static_cast<std::size_t>(size));
    return ReadAll(fd, got.data(), got.size(), 0) && HoldsInMemory(f, got, after);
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
        Hash(kHashSeed, got.data(), got.size()) != f.wholeHash)
      return false;
  }
  return true;
}

// Whether a file read whole holds what the step left.
bool HoldsAfter(const StepFile& f, const std::vector<uint8_t>& img) {
  for (const Stretch& s : f.stretches)
    if (!std::equal(s.after.begin(), s.after.end(), img.data() + s.offset)) return false;
  if (f.whole && Hash(kHashSeed, img.data(), img.size()) != f.wholeHash) return false;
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

bool History::HoldsInMemory(const StepFile& f, const std::vector<uint8_t>& img, bool after) {
  return after ? HoldsAfter(f, img) : HoldsBefore(f, img);
}

// A crash may have lost the mark of an Undo or Redo whose files are on disk: the files say
// where the history stands.
void History::Settle() {
  auto holdsAll = [this](OpenStep& step, bool after) {
    if (!step.refusal.empty()) return false;
    for (std::size_t i = 0; i < step.files.size(); ++i)
      if (!Holds(step.body.files[i], *step.files[i], after)) return false;
    return true;
  };
  bool moved = false;
  while (applied_ > 0) {
    OpenStep step = Prepare(steps_[applied_ - 1]);
    if (holdsAll(step, true) || !holdsAll(step, false)) break;
    if (Append(kUndoRecord, steps_[applied_ - 1].number, {}) != 0) return;
    --applied_;
    moved = true;
  }
  while (!moved && applied_ < steps_.size()) {
    OpenStep step = Prepare(steps_[applied_]);
    if (holdsAll(step, false) || !holdsAll(step, true)) break;
    if (Append(kRedoRecord, steps_[applied_].number, {}) != 0) return;
    ++applied_;
  }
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

std::string History::Apply(const OpenStep& step, bool undo) {
  std::string refusal;
  moving_ = true;
  {
    Transaction op;
    for (std::size_t i = 0; i < step.files.size() && refusal.empty(); ++i) {
      SharedFile& file = *step.files[i];
      const StepFile& f = step.body.files[i];
      if (!WriteStep(file, f, undo) || !file.Truncate(undo ? f.sizeBefore : f.sizeAfter)) {
        refusal = f.name + " cannot be read.";
        Transaction::Refuse();
      }
    }
  }
  moving_ = false;
  // Written meanwhile by another program: nothing of the step was written.
  for (std::size_t i = 0; refusal.empty() && Transaction::GivenUp() && i < step.files.size(); ++i)
    if (step.files[i]->ChangedOutside())
      refusal = step.body.files[i].name + " was changed since, outside the undo history.";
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
    if (!Holds(step.body.files[i], *step.files[i], undo)) {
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

void Abandoned() {
  history.Abandon();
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
  SetCommitObserver(code == kIoOk ? CommitObserver{Changing, Committed, Abandoned}
                                  : CommitObserver{});
  return code;
}

void CloseHistory() {
  SetCommitObserver({});
  history.Close();
}

bool HistoryOpen() {
  return history.IsOpen();
}

std::string TakeUnkeptStep() {
  return history.TakeUnkept();
}

std::vector<std::string> HistoryNotes() {
  return history.Notes();
}

std::string HistoryProblem() {
  return history.Problem();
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
