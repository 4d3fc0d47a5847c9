#pragma once
// What changed in a file, as a step of the undo history keeps it: stretches of the bytes
// before and after, and for a Delete or Insert that shifts every later record its move, with
// only what differs from the file with the move made.
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "store/history_format.h"
#include "store/shared_file.h"
#include "sys/little_endian.h"

namespace store::history_diff {

using history_format::Writer;

using Runs = std::vector<std::span<const uint8_t>>;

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

// The checksum of a moved range of `n` bytes: four lanes at once, as it covers a whole
// register; fed in pieces, as the range lies in the runs an operation keeps.
uint64_t RangeHash(const uint8_t* p, std::size_t n);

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
    const auto put = [&](uint64_t v, std::size_t bytes) {
      sys::PutLE(p + at_, v, bytes);
      at_ += bytes;
    };
    const auto varint = [&](uint64_t v) { at_ += history_format::PutVarint(p + at_, v); };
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
  void Finish() { sys::Put<uint32_t>(out_.data() + countAt_, count_); }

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
          std::size_t nNow);

// The move of a file and the bytes that differ from it, as a step keeps them. The file with
// the move made is not made: its bytes are read where they lie in the file before, the
// moved ones checksummed and compared with the file now in one pass, a block at a time.
bool EncodeMove(Writer& w, MoveJob& job);

}  // namespace store::history_diff
