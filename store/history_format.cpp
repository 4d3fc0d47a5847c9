#include "store/history_format.h"

#include <utility>

#include "store/history_hash.h"

namespace store::history_format {

Span Overwritten(const SharedFile::Move& m, off_t sizeBefore) {
  Span s = m.to < m.from ? Span{m.to, std::min(m.from, m.to + m.length)}
                         : Span{std::max(m.from + m.length, m.to), m.to + m.length};
  s.end = std::min(s.end, sizeBefore);
  s.at = std::min(s.at, s.end);
  return s;
}

bool BareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

namespace {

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

// Where the stretches read so far end: the furthest of both, and the last one's before and
// after bytes.
struct StretchEnds {
  off_t end = 0;
  off_t before = 0;
  off_t after = 0;
};

// Decodes and checks the next stretch of `f` (`mid` its length with the move made): in order,
// within both lengths.
bool DecodeStretch(Reader& r, std::size_t limit, bool secondLayout, const StepFile& f, off_t mid,
                   Stretch& s, StretchEnds& ends) {
  std::size_t nBefore = 0;
  std::size_t nAfter = 0;
  if (secondLayout) {
    const uint64_t gap = r.Varint();
    nBefore = static_cast<std::size_t>(std::min<uint64_t>(r.Varint(), limit));
    nAfter = static_cast<std::size_t>(std::min<uint64_t>(r.Varint(), limit));
    if (gap > static_cast<uint64_t>(kMaxFileLength)) return false;
    s.offset = ends.end + static_cast<off_t>(gap);
  } else {
    s.offset = r.Signed();
    nBefore = static_cast<std::size_t>(r.Int(4));
    nAfter = static_cast<std::size_t>(r.Int(4));
  }
  // The program writes no stretch that holds nothing: a step of millions of them is not read.
  if (nBefore == 0 && nAfter == 0) return false;
  s.before = r.Span(nBefore);
  s.after = r.Span(nAfter);
  // Bounded before the sums below: a damaged offset near the top of the range would
  // overflow them.
  if (!r.Ok() || s.offset < ends.end || s.offset > kMaxFileLength) return false;
  ends.before = s.offset + static_cast<off_t>(nBefore);
  ends.after = s.offset + static_cast<off_t>(nAfter);
  if (ends.before > mid || ends.after > f.sizeAfter) return false;
  // What the file holds only before (after) is given whole, from the shorter length on.
  if (secondLayout &&
      ((ends.before > f.sizeAfter || ends.after > mid) && s.offset > std::min(mid, f.sizeAfter)))
    return false;
  ends.end = std::max(ends.before, ends.after);
  return true;
}

// Decodes and checks one file of a step: every size within the lengths it states,
// stretches in order, each length covered by the bytes that restore it.
// Without `keep` the stretches are checked only: reading the history at start holds none of
// them, however many a step claims.
bool DecodeFile(Reader& r, std::size_t limit, bool secondLayout, StepFile& f, bool keep) {
  f.name = r.Text();
  f.sizeBefore = r.Signed();
  f.sizeAfter = r.Signed();
  f.whole = r.Int(1) != 0;
  f.wholeHash = r.Int(8);
  if (!r.Ok() || !BareName(f.name) || f.sizeBefore < 0 || f.sizeAfter < 0 ||
      f.sizeBefore > kMaxFileLength || f.sizeAfter > kMaxFileLength)
    return false;
  if (secondLayout && r.Int(1) != 0 && !DecodeMove(r, f)) return false;
  const uint64_t count = r.Int(4);
  if (!r.Ok() || count > limit) return false;
  const off_t mid = f.MidSize();
  StretchEnds ends;
  for (uint64_t k = 0; k < count; ++k) {
    Stretch s;
    if (!DecodeStretch(r, limit, secondLayout, f, mid, s, ends)) return false;
    if (keep) f.stretches.push_back(s);
  }
  // A file that grows or shrinks: the bytes beyond the shorter length are all there.
  return !(mid > f.sizeAfter && ends.before != mid) &&
         !(f.sizeAfter > mid && ends.after != f.sizeAfter);
}

}  // namespace

bool DecodeStep(std::vector<uint8_t> bytes, uint8_t kind, StepBody& body, bool keep) {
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

std::vector<uint8_t> EncodeRecord(uint8_t kind, uint64_t number, const std::vector<uint8_t>& body,
                                  bool withBody) {
  Writer w;
  w.Bytes(kRecordMagic, sizeof kRecordMagic);
  w.Int(kind, 1);
  w.Int(0, 3);
  w.Int(body.size(), 4);
  w.Int(number, 8);
  const uint64_t h = HistoryHash(HistoryHash(kHistoryHashSeed, w.out.data(), kHashedHeader),
                                 body.data(), body.size());
  w.Int(h, 8);
  if (withBody) w.Bytes(body.data(), body.size());
  return std::move(w.out);
}

}  // namespace store::history_format
