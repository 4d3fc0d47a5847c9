#include "store/history_diff.h"

#include <bit>

#include "store/block_feed.h"
#include "store/history_hash.h"
#include "sys/little_endian.h"

namespace store::history_diff {

namespace {

using history_format::Overwritten;
using history_format::Span;

// The checksum of a moved range of `n` bytes: four lanes at once, as it covers a whole
// register; fed in pieces, as the range lies in the runs an operation keeps.
class RangeHasher {
 public:
  explicit RangeHasher(std::size_t n)
      : lane_{kHistoryHashSeed ^ n, kHistoryHashSeed + 1, kHistoryHashSeed + 2,
              kHistoryHashSeed + 3} {}
  void Add(const uint8_t* p, std::size_t n) {
    feed_.Add(p, n, [this](const uint8_t* block) {
      for (std::size_t k = 0; k < 4; ++k)
        lane_[k] = HistoryHashWord(lane_[k], sys::Get<uint64_t>(block + 8 * k));
    });
  }
  uint64_t Finish() const {
    uint64_t h = HistoryHash(kHistoryHashSeed, feed_.Held(), feed_.HeldSize());
    for (const uint64_t l : lane_) h = HistoryHashWord(h, l);
    return h;
  }

 private:
  uint64_t lane_[4];
  BlockFeed<32> feed_;
};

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

}  // namespace

uint64_t RangeHash(const uint8_t* p, std::size_t n) {
  RangeHasher h(n);
  h.Add(p, n);
  return h.Finish();
}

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
      if (const uint64_t x = sys::Get<uint64_t>(old + i) ^ sys::Get<uint64_t>(now + i); x != 0)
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

namespace {

// The file now, from `lo`, in one piece: where the operation keeps it, or a copy.
const uint8_t* NowBytes(MoveJob& job) {
  if (job.after.size() == 1 && job.after.front().data() != nullptr) return job.after.front().data();
  if (job.now.size() < job.nowLength) job.now.resize(job.nowLength);
  CopyOut(job.after, 0, job.now.data(), job.nowLength);
  return job.now.data();
}

// Adds the stretches where the file with the move made (read where its bytes lie in the file
// before) differs from `now`, feeding the moved bytes to `hash` on the way.
bool DiffMoved(StretchOut& out, MoveJob& job, const uint8_t* now, RangeHasher& hash) {
  const SharedFile::Move& m = job.move;
  const off_t lo = job.lo;
  const auto to = static_cast<std::size_t>(m.to - lo);
  const auto from = static_cast<std::size_t>(m.from - lo);
  const auto length = static_cast<std::size_t>(m.length);
  // The moved bytes end within both lengths; from the shorter one on, the file holds bytes
  // only before or only after, given whole in one stretch.
  const std::size_t common = std::min(job.midLength, job.nowLength);
  const auto diff = [&](bool moved, std::size_t x, const uint8_t* old, std::size_t n) {
    constexpr std::size_t kStep = std::size_t{32} << 10;
    for (std::size_t k = 0; k < n; k += kStep) {
      const std::size_t piece = std::min(kStep, n - k);
      if (moved) hash.Add(old + k, piece);
      Diff(out, lo + static_cast<off_t>(x + k), old + k, piece, now + x + k, piece);
    }
  };
  const auto plain = [&](std::size_t x, const uint8_t* b, std::size_t n) { diff(false, x, b, n); };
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
  return true;
}

// The move's fields, where room was left for them: its flag, from, to, length, checksum.
void PutMove(uint8_t* head, const SharedFile::Move& m, uint64_t hash) {
  const auto put = [&head](uint64_t v, std::size_t n) {
    sys::PutLE(head, v, n);
    head += n;
  };
  put(1, 1);
  put(static_cast<uint64_t>(m.from), 8);
  put(static_cast<uint64_t>(m.to), 8);
  put(static_cast<uint64_t>(m.length), 8);
  put(hash, 8);
}

}  // namespace

// The move of a file and the bytes that differ from it, as a step keeps them. The file with
// the move made is not made: its bytes are read where they lie in the file before, the
// moved ones checksummed and compared with the file now in one pass, a block at a time.
bool EncodeMove(Writer& w, MoveJob& job) {
  const Span over = Overwritten(job.move, job.sizeBefore);
  const uint8_t* now = NowBytes(job);
  RangeHasher hash(static_cast<std::size_t>(job.move.length));
  const std::size_t headAt = w.out.size();
  w.out.resize(headAt + 1 + 8 + 8 + 8 + 8);  // the move's fields, once its checksum is known
  const auto overLength = static_cast<std::size_t>(over.end - over.at);
  w.Int(overLength, 4);
  const std::size_t overAt = w.out.size();
  w.out.resize(overAt + overLength);
  CopyOut(job.before, static_cast<std::size_t>(over.at - job.lo), w.out.data() + overAt,
          overLength);
  {
    StretchOut out(w, true);
    if (!DiffMoved(out, job, now, hash)) return false;
    out.Finish();
  }
  PutMove(w.out.data() + headAt, job.move, hash.Finish());
  return true;
}

}  // namespace store::history_diff
