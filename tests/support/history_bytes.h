#pragma once
// Undo histories built byte by byte, as the format lays them out (little-endian): the format
// is fixed, and histories users have are written so.
#include <cstdint>
#include <string>
#include <vector>

#include "store/history_hash.h"

namespace tw_test {

inline void PutInt(std::vector<uint8_t>& out, uint64_t v, int n) {
  for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A text: its length in one byte, then its bytes.
inline void PutText(std::vector<uint8_t>& out, const std::string& text) {
  PutInt(out, text.size(), 1);
  out.insert(out.end(), text.begin(), text.end());
}

// A record of `kind` (1 a step, 4 a step of the second version) after `out`: its header,
// sealed with the history's checksum, then `body`.
inline void PutRecord(std::vector<uint8_t>& out, uint8_t kind, uint64_t number,
                      const std::vector<uint8_t>& body) {
  std::vector<uint8_t> head{'S', 'T', 'E', 'P', kind, 0, 0, 0};
  PutInt(head, body.size(), 4);
  PutInt(head, number, 8);
  PutInt(head,
         sys::HistoryHash(sys::HistoryHash(sys::kHistoryHashSeed, head.data(), head.size()),
                          body.data(), body.size()),
         8);
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace tw_test
