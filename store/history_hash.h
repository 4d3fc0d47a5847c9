#pragma once
// The checksum of the undo history's file format: of each record (its header and body) and
// of the files a step covers. Stored in histories, so it never changes; the fuzz target and
// the tests that build histories byte by byte seal their records with it.
#include <cstddef>
#include <cstdint>

#include "sys/little_endian.h"

namespace store {

constexpr uint64_t kHistoryHashSeed = 0x6C62272E07BB0142ULL;

// One eight-byte word (little-endian) into the checksum.
constexpr uint64_t HistoryHashWord(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

// `n` bytes at `p` into the checksum `h`: whole words first, then byte by byte.
inline uint64_t HistoryHash(uint64_t h, const uint8_t* p, std::size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    h = HistoryHashWord(h, sys::Get<uint64_t>(p));
  }
  for (; n > 0; ++p, --n) h = HistoryHashWord(h, *p);
  return h;
}

}  // namespace store
