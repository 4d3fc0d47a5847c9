#include "sys/journal.h"

#include <cstring>

#include "sys/shared_file.h"

namespace sys {

namespace {

constexpr char kMagic[8] = {'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr const char* kPrefix = ".tallywick-";
constexpr const char* kSuffix = ".journal";
constexpr const char* kUnfinishedSuffix = ".journal-new";

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// FNV-1a, 64 bits: enough to tell a journal cut short from a whole one.
uint64_t Checksum(const uint8_t* p, std::size_t n) {
  uint64_t h = 1469598103934665603ULL;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  return h;
}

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

std::vector<uint8_t> EncodeJournal(const std::vector<SharedFile*>& files) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  PutU32(out, static_cast<uint32_t>(files.size()));
  for (const SharedFile* f : files) {
    const std::string& path = f->AbsolutePath();
    PutU32(out, static_cast<uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    PutU64(out, static_cast<uint64_t>(f->DiskSize()));
    const auto regions = f->OriginalRegions();
    PutU32(out, static_cast<uint32_t>(regions.size()));
    for (const auto& r : regions) {
      PutU64(out, static_cast<uint64_t>(r.offset));
      PutU32(out, static_cast<uint32_t>(r.bytes->size()));
      out.insert(out.end(), r.bytes->begin(), r.bytes->end());
    }
  }
  PutU64(out, Checksum(out.data(), out.size()));
  return out;
}

bool DecodeJournal(const std::vector<uint8_t>& bytes, std::vector<JournalFile>& files) {
  files.clear();
  if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return false;
  }
  const std::size_t body = bytes.size() - 8;
  Reader seal(bytes.data() + body, 8);
  uint64_t sum = 0;
  if (!seal.U64(sum) || sum != Checksum(bytes.data(), body)) return false;

  Reader in(bytes.data() + sizeof kMagic, body - sizeof kMagic);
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

std::string JournalPath(const std::string& dir, long pid) {
  return dir + "/" + kPrefix + std::to_string(pid) + kSuffix;
}

bool IsJournalName(const std::string& name) {
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kSuffix);
}

bool IsUnfinishedJournalName(const std::string& name) {
  return name.rfind(kPrefix, 0) == 0 && EndsWith(name, kUnfinishedSuffix);
}

}  // namespace sys
