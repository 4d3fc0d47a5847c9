#include "store/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "store/block_feed.h"
#include "store/shared_file.h"
#include "sys/little_endian.h"
#include "sys/path_names.h"

namespace store {

namespace {

constexpr char kMagicV1[8] = {'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr char kMagicV2[8] = {'T', 'W', 'J', 'R', 'N', 'L', '2', '\n'};
constexpr char kMagic[8] = {'T', 'W', 'J', 'R', 'N', 'L', '3', '\n'};
constexpr const char* kPrefix = ".tallywick-";
constexpr const char* kSuffix = ".journal";
constexpr const char* kUnfinishedSuffix = ".journal-new";
constexpr uint64_t kPrime = 1099511628211ULL;
// Regions up to this size are copied into the journal's own parts; larger ones are written
// from where the file keeps them.
constexpr std::size_t kInlineRegion = 4096;

// The checksum of older journals: four FNV-style lanes over 64-bit words, then the tail
// and the length.
class ChecksumV1 {
 public:
  void Add(const uint8_t* p, std::size_t n) {
    total_ += n;
    feed_.Add(p, n, [this](const uint8_t* block) {
      for (std::size_t k = 0; k < 4; ++k) {
        lane_[k] = (lane_[k] ^ sys::Get<uint64_t>(block + 8 * k)) * kPrime;
      }
    });
  }
  uint64_t Value() const {
    uint64_t h = lane_[0] ^ (lane_[1] * 3) ^ (lane_[2] * 5) ^ (lane_[3] * 7) ^ total_;
    for (std::size_t i = 0; i < feed_.HeldSize(); ++i) h = (h ^ feed_.Held()[i]) * kPrime;
    return h;
  }

 private:
  uint64_t lane_[4] = {1469598103934665603ULL, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                       0x165667B19E3779F9ULL};
  BlockFeed<32> feed_;
  uint64_t total_ = 0;
};

// Enough to tell a journal cut short, or mixed with an older one, from a whole one: four
// lanes of Fletcher sums over 64-bit words, which depend on each word's place. Additions
// only, so the whole journal is summed at about the speed of copying it. A journal is read
// back on the machine that wrote it: the words' byte order is the machine's own either way.
class Checksum {
 public:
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
        a[k] += sys::Get<uint64_t>(p + 8 * k);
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

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

JournalImage::JournalImage(const std::vector<SharedFile*>& files, const std::string& dir) {
  parts_.emplace_back();
  Put(kMagic, sizeof kMagic);
  PutInt(0, 8);  // the length, known at the end
  PutInt(files.size(), 4);
  for (const SharedFile* f : files) PutFile(*f, dir);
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
  sys::PutLE(b, v, static_cast<std::size_t>(bytes));
  Put(b, static_cast<std::size_t>(bytes));
}

void JournalImage::PutFile(const SharedFile& f, const std::string& dir) {
  const std::string& path = f.AbsolutePath();
  // A file of the journal's own folder by its bare name, so the journal travels with it.
  const std::string base = sys::BaseName(path);
  const bool inDir = !base.empty() && sys::DirPrefix(path) == dir + "/";
  const std::string& name = inDir ? base : path;
  PutInt(name.size(), 4);
  Put(name.data(), name.size());
  PutInt(static_cast<uint64_t>(f.Device()), 8);
  PutInt(static_cast<uint64_t>(f.Inode()), 8);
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
    parts_.emplace_back();
  }
}

void JournalImage::Seal() {
  const std::size_t total = size_ + 8;
  uint8_t* length = parts_.front().own.data() + sizeof kMagic;
  sys::Put<uint64_t>(length, total);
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

off_t JournalBound(uint32_t count, std::size_t nameBytes) {
  // Head, length and count; per file its name's length, identity, length and region count;
  // regions of at least a byte each, 12 bytes of offset and length apiece; the seal.
  constexpr off_t kPerFile = 4 + 8 + 8 + 8 + 4 + 13 * kMaxRecordFileBytes;
  return 8 + 8 + 4 + static_cast<off_t>(nameBytes) + static_cast<off_t>(count) * kPerFile + 8;
}

off_t MaxJournalBytes() {
  return JournalBound(kMaxJournalFiles, kMaxJournalFiles * kMaxJournalName);
}

namespace {

// A journal's bytes from `begin` to `end`, read through a window of a fixed size.
class PieceReader {
 public:
  PieceReader(const JournalBytes& read, off_t begin, off_t end)
      : read_(read), at_(begin), end_(end) {}
  // False when the bytes end first, or a read fails (Failed then).
  bool Take(uint8_t* out, std::size_t n) {
    while (n > 0) {
      if (pos_ == len_ && !Fill()) return false;
      const std::size_t take = std::min(n, len_ - pos_);
      std::memcpy(out, window_.data() + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
    return true;
  }
  bool Int(uint64_t& v, int bytes) {
    uint8_t b[8];
    if (!Take(b, static_cast<std::size_t>(bytes))) return false;
    v = sys::GetLE(b, static_cast<std::size_t>(bytes));
    return true;
  }
  // The bytes left before the end.
  off_t Left() const { return end_ - at_ + static_cast<off_t>(len_ - pos_); }
  bool Failed() const { return failed_; }
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kWindow = 65536;
  bool Fill() {
    if (at_ >= end_) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end_ - at_, kWindow));
    if (window_.size() < want) window_.resize(want);
    ssize_t got = -1;
    do {
      got = read_(window_.data(), want, at_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      failed_ = got < 0;
      error_ = got < 0 ? errno : 0;
      return false;
    }
    at_ += got;
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
    return true;
  }
  const JournalBytes& read_;
  off_t at_;
  off_t end_;
  std::vector<uint8_t> window_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

// Whether the bytes [0, end - 8) sum to the seal in their last 8 bytes.
template <typename Sum>
JournalCheck CheckSeal(const JournalBytes& read, off_t end, std::string& why) {
  PieceReader in(read, 0, end);
  Sum sum;
  uint8_t piece[4096];
  for (off_t left = end - 8; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(left, sizeof piece));
    if (!in.Take(piece, n)) break;
    sum.Add(piece, n);
    left -= static_cast<off_t>(n);
  }
  uint64_t seal = 0;
  if (in.Int(seal, 8) && seal == sum.Value()) return JournalCheck::kWhole;
  if (!in.Failed()) return JournalCheck::kUnsealed;
  why = std::string("cannot be read: ") + std::strerror(in.Error());
  return JournalCheck::kUnread;
}

bool HasDotDot(const std::string& name) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = name.find('/', from);
    if (name.compare(from, slash == std::string::npos ? std::string::npos : slash - from, "..") ==
        0)
      return true;
    if (slash == std::string::npos) return false;
    from = slash + 1;
  }
}

// Checks and completes a file's name: "" when it is one a journal of `dir` may hold, else
// the problem. Older journals name every file by absolute path: one in `dir` is taken as
// its bare name, anything else cannot be checked and is refused.
std::string CheckName(JournalFile& f, bool current, const std::string& dir) {
  const std::string shown = "\"" + f.name + "\"";
  if (f.name.empty() || f.name.find('\0') != std::string::npos)
    return "names a file with an empty or broken name";
  if (HasDotDot(f.name)) return "names " + shown + ", a path through \"..\"";
  if (!current) {
    std::string base = sys::BaseName(f.name);
    if (f.name[0] != '/' || sys::DirPrefix(f.name) != dir + "/" || base.empty())
      return "names " + shown + ", a file outside its folder";
    f.name = std::move(base);
    return {};
  }
  f.bare = f.name[0] != '/';
  if (f.bare && f.name.find('/') != std::string::npos)
    return "names " + shown + ", a path that is not a name in its folder";
  if (f.name == ".") return "names " + shown + ", which is no file";
  return {};
}

// The regions of `f`, `count` of them: the original bytes below its old length, in order,
// never overlapping. "" or the problem.
std::string ReadRegions(PieceReader& in, uint64_t count, JournalFile& f) {
  const auto size = static_cast<uint64_t>(f.originalSize);
  if (count > size) return "gives \"" + f.name + "\" more regions than bytes";
  off_t end = 0;
  for (uint64_t k = 0; k < count; ++k) {
    uint64_t off = 0;
    uint64_t len = 0;
    if (!in.Int(off, 8) || !in.Int(len, 4)) return "ends inside a region";
    if (len == 0 || off > size || len > size - off || static_cast<off_t>(off) < end ||
        static_cast<off_t>(len) > in.Left())
      return "holds a region of \"" + f.name + "\" outside its old length";
    JournalFile::Region& r = f.regions.emplace_back();
    r.offset = static_cast<off_t>(off);
    r.bytes.resize(static_cast<std::size_t>(len));
    if (!in.Take(r.bytes.data(), r.bytes.size())) return "ends inside a region";
    end = r.offset + static_cast<off_t>(len);
  }
  return {};
}

// One file of a journal, after the `files` read before it. "" or the problem.
std::string ReadFileRecord(PieceReader& in, bool current, const std::string& dir,
                           const std::vector<JournalFile>& files, JournalFile& f) {
  uint64_t nameLen = 0;
  if (!in.Int(nameLen, 4)) return "ends inside its list of files";
  if (nameLen > kMaxJournalName || static_cast<off_t>(nameLen) > in.Left())
    return "gives a file name a length of " + std::to_string(nameLen) + " bytes";
  f.name.resize(static_cast<std::size_t>(nameLen));
  if (!in.Take(reinterpret_cast<uint8_t*>(f.name.data()), f.name.size()))
    return "ends inside a file name";
  if (std::string problem = CheckName(f, current, dir); !problem.empty()) return problem;
  for (const JournalFile& other : files)
    if (other.name == f.name) return "names \"" + f.name + "\" twice";
  uint64_t size = 0;
  uint64_t regions = 0;
  if ((current && (!in.Int(f.dev, 8) || !in.Int(f.ino, 8))) || !in.Int(size, 8) ||
      !in.Int(regions, 4))
    return "ends inside the record of \"" + f.name + "\"";
  f.identified = current;
  if (size > static_cast<uint64_t>(kMaxRecordFileBytes))
    return "gives \"" + f.name + "\" a length of " + std::to_string(static_cast<int64_t>(size)) +
           " bytes, more than a register holds";
  f.originalSize = static_cast<off_t>(size);
  return ReadRegions(in, regions, f);
}

// The body of a sealed journal: its files, one after another, up to `in`'s end.
JournalCheck ReadBody(PieceReader& in, bool current, const std::string& dir,
                      std::vector<JournalFile>& files, std::string& why) {
  std::string problem;
  uint64_t count = 0;
  if (!in.Int(count, 4)) {
    problem = "ends before its count of files";
  } else if (count > kMaxJournalFiles) {
    problem = "names " + std::to_string(count) + " files, more than one change touches";
  }
  for (uint64_t i = 0; problem.empty() && i < count; ++i) {
    JournalFile f;
    problem = ReadFileRecord(in, current, dir, files, f);
    if (problem.empty()) files.push_back(std::move(f));
  }
  if (problem.empty() && in.Left() != 0) problem = "holds bytes after its last file";
  if (in.Failed()) {
    why = std::string("cannot be read: ") + std::strerror(in.Error());
    return JournalCheck::kUnread;
  }
  if (problem.empty()) return JournalCheck::kWhole;
  why = std::move(problem);
  return JournalCheck::kInvalid;
}

}  // namespace

JournalCheck ReadJournal(const JournalBytes& read, off_t fileSize, const std::string& dir,
                         std::vector<JournalFile>& files, std::string& why) {
  files.clear();
  why.clear();
  if (fileSize > MaxJournalBytes()) {
    why = "is " + std::to_string(fileSize) + " bytes long, more than any journal holds";
    return JournalCheck::kInvalid;
  }
  constexpr off_t kHead = sizeof kMagic + 8;
  uint8_t head[kHead] = {};
  PieceReader start(read, 0, std::min<off_t>(fileSize, kHead));
  if (!start.Take(head, sizeof head)) {
    if (!start.Failed()) return JournalCheck::kUnsealed;
    why = std::string("cannot be read: ") + std::strerror(start.Error());
    return JournalCheck::kUnread;
  }
  const bool current = std::memcmp(head, kMagic, sizeof kMagic) == 0;
  if (current || std::memcmp(head, kMagicV2, sizeof kMagicV2) == 0) {
    const uint64_t length = sys::Get<uint64_t>(head + sizeof kMagic);
    // Cut short: never whole. A length no journal can have is not read either way.
    if (length < kHead + 12 || length > static_cast<uint64_t>(fileSize))
      return JournalCheck::kUnsealed;
    const auto end = static_cast<off_t>(length);
    const JournalCheck sealed = CheckSeal<Checksum>(read, end, why);
    if (sealed != JournalCheck::kWhole) return sealed;
    PieceReader body(read, kHead, end - 8);
    const JournalCheck check = ReadBody(body, current, dir, files, why);
    if (check != JournalCheck::kWhole) files.clear();
    return check;
  }
  // A journal of the first format fills its file exactly.
  if (std::memcmp(head, kMagicV1, sizeof kMagicV1) != 0 ||
      fileSize < static_cast<off_t>(sizeof kMagicV1) + 12)
    return JournalCheck::kUnsealed;
  const JournalCheck sealed = CheckSeal<ChecksumV1>(read, fileSize, why);
  if (sealed != JournalCheck::kWhole) return sealed;
  PieceReader body(read, sizeof kMagicV1, fileSize - 8);
  const JournalCheck check = ReadBody(body, false, dir, files, why);
  if (check != JournalCheck::kWhole) files.clear();
  return check;
}

std::vector<uint8_t> SealJournal(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  const uint64_t total = sizeof kMagic + 8 + body.size() + 8;
  sys::AppendLE(out, total, 8);
  out.insert(out.end(), body.begin(), body.end());
  Checksum sum;
  sum.Add(out.data(), out.size());
  const uint64_t seal = sum.Value();
  sys::AppendLE(out, seal, 8);
  return out;
}

std::string JournalPath(const std::string& dir, long pid) {
  return dir + "/" + kPrefix + std::to_string(pid) + kSuffix;
}

bool IsJournalName(const std::string& name) {
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kSuffix);
}

bool IsUnfinishedJournalName(const std::string& name) {
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kUnfinishedSuffix);
}

}  // namespace store
