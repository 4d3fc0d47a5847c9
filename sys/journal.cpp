#include "sys/journal.h"

#include <cstring>

#include "sys/shared_file.h"

namespace sys {

namespace {

constexpr char kMagic[8] = {'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr const char* kPrefix = ".tallywick-";
constexpr const char* kSuffix = ".journal";
constexpr const char* kUnfinishedSuffix = ".journal-new";

// Enough to tell a journal cut short or half written from a whole one: four FNV-style
// lanes over 64-bit words (independent, so the multiplications overlap), then the tail.
uint64_t Checksum(const uint8_t* p, std::size_t n) {
  constexpr uint64_t kPrime = 1099511628211ULL;
  uint64_t lane[4] = {1469598103934665603ULL, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                      0x165667B19E3779F9ULL};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      // A journal is read back on the machine that wrote it: the word's byte order is the
      // machine's own either way.
      uint64_t w = 0;
      std::memcpy(&w, p + i + 8 * static_cast<std::size_t>(k), 8);
      lane[k] = (lane[k] ^ w) * kPrime;
    }
  }
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7) ^ n;
  for (; i < n; ++i) h = (h ^ p[i]) * kPrime;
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
  std::size_t total = sizeof kMagic + 4 + 8;
  for (const SharedFile* f : files) {
    total += 4 + f->AbsolutePath().size() + 8 + 4;
    for (const auto& r : f->OriginalRegions()) total += 8 + 4 + r.bytes->size();
  }
  // Sized once: a journal holds the old bytes of whole files, and growing it would copy them.
  std::vector<uint8_t> out(total);
  uint8_t* at = out.data();
  auto put = [&](const void* p, std::size_t n) {
    std::memcpy(at, p, n);
    at += n;
  };
  auto putInt = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
  };
  put(kMagic, sizeof kMagic);
  putInt(files.size(), 4);
  for (const SharedFile* f : files) {
    const std::string& path = f->AbsolutePath();
    putInt(path.size(), 4);
    put(path.data(), path.size());
    putInt(static_cast<uint64_t>(f->DiskSize()), 8);
    const auto regions = f->OriginalRegions();
    putInt(regions.size(), 4);
    for (const auto& r : regions) {
      putInt(static_cast<uint64_t>(r.offset), 8);
      putInt(r.bytes->size(), 4);
      put(r.bytes->data(), r.bytes->size());
    }
  }
  putInt(Checksum(out.data(), total - 8), 8);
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
