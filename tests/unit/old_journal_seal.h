#pragma once
// The seal a journal of the first release ends with, for the tests that plant one: four
// FNV-style lanes over the 64-bit words of everything before it, then the tail bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sys/little_endian.h"

namespace tw_test {

inline uint64_t OldJournalSeal(const std::vector<uint8_t>& journal) {
  constexpr uint64_t kPrime = 1099511628211ULL;
  uint64_t lane[4] = {1469598103934665603ULL, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                      0x165667B19E3779F9ULL};
  std::size_t i = 0;
  for (; i + 32 <= journal.size(); i += 32) {
    for (std::size_t k = 0; k < 4; ++k)
      lane[k] = (lane[k] ^ sys::Get<uint64_t>(journal.data() + i + 8 * k)) * kPrime;
  }
  uint64_t seal = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7) ^ journal.size();
  for (; i < journal.size(); ++i) seal = (seal ^ journal[i]) * kPrime;
  return seal;
}

}  // namespace tw_test
