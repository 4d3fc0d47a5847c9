#pragma once
// The undo history's byte layout and its codec, shared by the history, its fuzz targets and
// its tests, so that no layout is written twice.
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

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "store/shared_file.h"
#include "sys/little_endian.h"

namespace store::history_format {

constexpr uint8_t kFileMagicV1[8] = {'T', 'W', 'H', 'I', 'S', 'T', '0', '1'};
constexpr uint8_t kFileMagic[8] = {'T', 'W', 'H', 'I', 'S', 'T', '0', '2'};
constexpr uint8_t kRecordMagic[4] = {'S', 'T', 'E', 'P'};
enum : uint8_t { kStepRecord = 1, kUndoRecord = 2, kRedoRecord = 3, kMovingStepRecord = 4 };
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kHashedHeader = 20;
// Where the fields of a record's header lie.
constexpr std::size_t kKindAt = 4;
constexpr std::size_t kBodyLengthAt = 8;
constexpr std::size_t kNumberAt = 12;
constexpr std::size_t kChecksumAt = kHashedHeader;

// The body length a record's header (`kHeaderSize` bytes at `header`) states.
inline uint32_t RecordBodyLength(const uint8_t* header) {
  return sys::Get<uint32_t>(header + kBodyLengthAt);
}

// What one step may hold: three registers rewritten whole, before and after, fit easily.
constexpr uint32_t kMaxBody = 64u << 20;
constexpr std::size_t kMaxFiles = 16;
constexpr off_t kMaxFileLength = off_t{1} << 40;
// A file up to this length is read, checked and made again in memory by an Undo or Redo
// of a move or of many stretches; only such a file keeps a move.
constexpr off_t kInMemory = off_t{64} << 20;

// A length as LEB128 (seven bits a byte, the lowest first, the top bit set on all but the
// last) at `p`, which has room for `kMaxVarint` bytes; returns how many it took.
constexpr std::size_t kMaxVarint = 10;
inline std::size_t PutVarint(uint8_t* p, uint64_t v) {
  std::size_t n = 0;
  for (; v >= 0x80; v >>= 7) p[n++] = static_cast<uint8_t>(v | 0x80);
  p[n++] = static_cast<uint8_t>(v);
  return n;
}

class Writer {
 public:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void Int(uint64_t v, int n) { sys::AppendLE(out, v, static_cast<std::size_t>(n)); }
  void Text(const std::string& s) {
    Int(s.size(), 1);
    Bytes(s.data(), s.size());
  }
  void Varint(uint64_t v) {
    uint8_t b[kMaxVarint];
    out.insert(out.end(), b, b + PutVarint(b, v));
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  uint64_t Int(int n) {
    if (!Has(static_cast<std::size_t>(n))) return 0;
    const uint64_t v = sys::GetLE(p_ + at_, static_cast<std::size_t>(n));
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
Span Overwritten(const SharedFile::Move& m, off_t sizeBefore);

struct StepBody {
  std::vector<uint8_t> raw;  // the encoded body the stretches point into
  std::time_t time = 0;
  std::string label;
  std::vector<StepFile> files;
};

// A name the history may use: a file in the data directory itself.
bool BareName(const std::string& name);

// Decodes and checks a step of the record kind given; false when anything is off. Without
// `keep` the stretches are checked only: reading the history at start holds none of them,
// however many a step claims.
bool DecodeStep(std::vector<uint8_t> bytes, uint8_t kind, StepBody& body, bool keep = true);

// The record's header and (with `withBody`) its body.
std::vector<uint8_t> EncodeRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body,
                                  bool withBody = true);

}  // namespace store::history_format
