/*
 * Turns the saved original bytes of a set of files into one sealed byte stream, and such a stream
 * back into JournalFile entries. The JournalImage constructor writes the magic, a blank length,
 * the file count and the files in that order; Seal then fills in the length and appends a checksum
 * of everything before it. DecodeJournal picks the format by its magic, checks the seal, and only
 * then lets DecodeBody parse the content through the bounds-checked Reader. The V1 format is read
 * here but not written.
 */
#include "sys/journal.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sys/shared_file.h"

namespace sys {

namespace {

constexpr char kMagicV1[8] = {'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr char kMagic[8] = {'T', 'W', 'J', 'R', 'N', 'L', '2', '\n'};
constexpr const char* kPrefix = ".tallywick-";
constexpr const char* kSuffix = ".journal";
constexpr const char* kUnfinishedSuffix = ".journal-new";
constexpr uint64_t kPrime = 1099511628211ULL;
// Regions up to this size are copied into the journal's own parts; larger ones are written
// from where the file keeps them.
constexpr std::size_t kInlineRegion = 4096;

// The checksum of older journals: four FNV-style lanes over 64-bit words, then the tail.
uint64_t ChecksumV1(const uint8_t* p, std::size_t n) {
  uint64_t lane[4] = {1469598103934665603ULL, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                      0x165667B19E3779F9ULL};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w = 0;
      std::memcpy(&w, p + i + 8 * static_cast<std::size_t>(k), 8);
      lane[k] = (lane[k] ^ w) * kPrime;
    }
  }
  // The different factors make the result depend on which lane holds which value. Of 40 bytes, the
  // loop above takes 32 and the one below mixes in the last 8 singly.
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7) ^ n;
  for (; i < n; ++i) h = (h ^ p[i]) * kPrime;
  return h;
}

// Enough to tell a journal cut short, or mixed with an older one, from a whole one: four
// lanes of Fletcher sums over 64-bit words, which depend on each word's place. Additions
// only, so the whole journal is summed at about the speed of copying it. A journal is read
// back on the machine that wrote it: the words' byte order is the machine's own either way.
class Checksum {
 public:
  // The result depends on the bytes in order, not on how calls split them: a partial block waits
  // in buf_ until it has 32 bytes. Seal adds piece by piece and DecodeJournal all at once, yet
  // both must get the same value.
  void Add(const uint8_t* p, std::size_t n) {
    total_ += n;
    if (pending_ > 0) {
      const std::size_t take = std::min(n, kBlock - pending_);
      std::memcpy(buf_ + pending_, p, take);
      pending_ += take;
      p += take;
      n -= take;
      if (pending_ < kBlock) return;
      Blocks(buf_, 1);
      pending_ = 0;
    }
    Blocks(p, n / kBlock);
    p += n / kBlock * kBlock;
    n %= kBlock;
    std::memcpy(buf_, p, n);
    pending_ = n;
  }
  uint64_t Value() const {
    uint64_t h = total_;
    for (int k = 0; k < 4; ++k) h = (((h ^ a_[k]) * kPrime) ^ b_[k]) * kPrime;
    for (std::size_t i = 0; i < pending_; ++i) h = (h ^ buf_[i]) * kPrime;
    return h;
  }

 private:
  static constexpr std::size_t kBlock = 32;
  void Blocks(const uint8_t* p, std::size_t blocks) {
    uint64_t a[4] = {a_[0], a_[1], a_[2], a_[3]};
    uint64_t b[4] = {b_[0], b_[1], b_[2], b_[3]};
    for (std::size_t i = 0; i < blocks; ++i, p += kBlock) {
      for (std::size_t k = 0; k < 4; ++k) {
        uint64_t w = 0;
        std::memcpy(&w, p + 8 * k, 8);
        // The second sum adds up the running first sums, which is what catches reordering: from a
        // = 1, b = 0 the words 5, 7 give a = 13, b = 19, while 7, 5 give a = 13, b = 21.
        a[k] += w;
        b[k] += a[k];
      }
    }
    for (int k = 0; k < 4; ++k) {
      a_[k] = a[k];
      b_[k] = b[k];
    }
  }
  uint64_t a_[4] = {1, 2, 3, 4};
  uint64_t b_[4] = {};
  uint8_t buf_[kBlock] = {};
  std::size_t pending_ = 0;
  uint64_t total_ = 0;
};

// A cursor that refuses to read past the end. at_ never exceeds n_, so n_ - at_ can't wrap, and no
// length taken from the journal is added to at_ before it is checked. A failed read leaves the
// cursor in place.
class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool U32(uint32_t& v) {
    if (n_ - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (n_ - at_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[at_ + i]) << (8 * i);
    at_ += 8;
    return true;
  }
  bool Bytes(std::size_t len, const uint8_t*& out) {
    if (n_ - at_ < len) return false;
    out = p_ + at_;
    at_ += len;
    return true;
  }
  bool AtEnd() const { return at_ == n_; }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

JournalImage::JournalImage(const std::vector<SharedFile*>& files) {
  // Put appends to the last part, so one must exist before the first call; Seal also expects the
  // magic and the length in this front part.
  parts_.emplace_back();
  Put(kMagic, sizeof kMagic);
  PutInt(0, 8);  // the length, known at the end
  PutInt(files.size(), 4);
  for (const SharedFile* f : files) PutFile(*f);
  Seal();
}

void JournalImage::Put(const void* p, std::size_t n) {
  std::vector<uint8_t>& own = parts_.back().own;
  const std::size_t at = own.size();
  own.resize(at + n);
  std::memcpy(own.data() + at, p, n);
  size_ += n;
}

void JournalImage::PutInt(uint64_t v, int bytes) {
  uint8_t b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  Put(b, static_cast<std::size_t>(bytes));
}

void JournalImage::PutFile(const SharedFile& f) {
  const std::string& path = f.AbsolutePath();
  PutInt(path.size(), 4);
  Put(path.data(), path.size());
  PutInt(static_cast<uint64_t>(f.DiskSize()), 8);
  const auto regions = f.OriginalRegions();
  PutInt(regions.size(), 4);
  for (const auto& r : regions) {
    PutInt(static_cast<uint64_t>(r.offset), 8);
    PutInt(r.bytes->size(), 4);
    if (r.bytes->size() <= kInlineRegion) {
      Put(r.bytes->data(), r.bytes->size());
      continue;
    }
    Part& borrowed = parts_.emplace_back();
    borrowed.borrowed = r.bytes->data();
    borrowed.borrowedSize = r.bytes->size();
    size_ += r.bytes->size();
    // A fresh part must follow the borrowed one: Pieces ignores the own bytes of a part that
    // borrows, so anything Put there would be lost. Growing parts_ may also invalidate the
    // reference above.
    parts_.emplace_back();
  }
}

void JournalImage::Seal() {
  // Counts the 8 checksum bytes not yet written. With no files that is 8 + 8 + 4 + 8 = 28, the
  // least DecodeJournal accepts. The length goes in before summing because the checksum covers it.
  const std::size_t total = size_ + 8;
  uint8_t* length = parts_.front().own.data() + sizeof kMagic;
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(total >> (8 * i));
  Checksum sum;
  for (const Piece& piece : Pieces()) sum.Add(piece.data, piece.size);
  PutInt(sum.Value(), 8);
}

std::vector<JournalImage::Piece> JournalImage::Pieces() const {
  std::vector<Piece> out;
  for (const Part& part : parts_) {
    if (part.borrowed != nullptr) {
      out.push_back({part.borrowed, part.borrowedSize});
    } else if (!part.own.empty()) {
      out.push_back({part.own.data(), part.own.size()});
    }
  }
  return out;
}

namespace {

// Expects the seal to be checked already and the reader to stop just before it. On false, files
// may still hold entries decoded before the failure.
bool DecodeBody(Reader in, std::vector<JournalFile>& files) {
  uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    JournalFile f;
    uint32_t pathLen = 0;
    const uint8_t* p = nullptr;
    uint64_t size = 0;
    uint32_t regions = 0;
    if (!in.U32(pathLen) || !in.Bytes(pathLen, p) || !in.U64(size) || !in.U32(regions)) {
      return false;
    }
    f.path.assign(reinterpret_cast<const char*>(p), pathLen);
    f.originalSize = static_cast<off_t>(size);
    for (uint32_t k = 0; k < regions; ++k) {
      uint64_t off = 0;
      uint32_t len = 0;
      if (!in.U64(off) || !in.U32(len) || !in.Bytes(len, p)) return false;
      f.regions.push_back({static_cast<off_t>(off), std::vector<uint8_t>(p, p + len)});
    }
    files.push_back(std::move(f));
  }
  return in.AtEnd();
}

uint64_t SealOf(const std::vector<uint8_t>& bytes, std::size_t end) {
  uint64_t sum = 0;
  Reader seal(bytes.data() + end - 8, 8);
  seal.U64(sum);
  return sum;
}

}  // namespace

bool DecodeJournal(const std::vector<uint8_t>& bytes, std::vector<JournalFile>& files) {
  files.clear();
  constexpr std::size_t kHead = sizeof kMagic + 8;
  if (bytes.size() >= kHead + 12 && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0) {
    uint64_t length = 0;
    Reader head(bytes.data() + sizeof kMagic, 8);
    head.U64(length);
    // The length must be bounded before use: too small a value could make the subtractions below
    // wrap, and one beyond the buffer would make the sum read past its end.
    if (length < kHead + 12 || length > bytes.size()) return false;
    const auto end = static_cast<std::size_t>(length);
    Checksum sum;
    sum.Add(bytes.data(), end - 8);
    if (SealOf(bytes, end) != sum.Value()) return false;
    return DecodeBody(Reader(bytes.data() + kHead, end - 8 - kHead), files);
  }
  // A journal of an older release fills its file exactly.
  if (bytes.size() < sizeof kMagicV1 + 12 ||
      std::memcmp(bytes.data(), kMagicV1, sizeof kMagicV1) != 0) {
    return false;
  }
  const std::size_t body = bytes.size() - 8;
  if (SealOf(bytes, bytes.size()) != ChecksumV1(bytes.data(), body)) return false;
  return DecodeBody(Reader(bytes.data() + sizeof kMagicV1, body - sizeof kMagicV1), files);
}

std::string JournalPath(const std::string& dir, long pid) {
  return dir + "/" + kPrefix + std::to_string(pid) + kSuffix;
}

bool IsJournalName(const std::string& name) {
  // Searching back from position 0 can only match at the start, so this is a prefix test. A name
  // ending in .journal-new fails the suffix test, so no name passes both this and
  // IsUnfinishedJournalName.
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kSuffix);
}

bool IsUnfinishedJournalName(const std::string& name) {
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kUnfinishedSuffix);
}

}  // namespace sys
