#pragma once
// A register file's bytes built record by record, for the tests and benchmarks that write
// files of a known content.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw_test {

// Appends the bytes of `r` to a file's bytes.
template <typename Rec>
void Put(std::vector<uint8_t>& file, const Rec& r) {
  const std::size_t at = file.size();
  file.resize(at + Rec::kSize);
  r.Encode(file.data() + at);
}

}  // namespace tw_test
