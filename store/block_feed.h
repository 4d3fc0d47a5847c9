#pragma once
// Bytes fed in pieces of any size and taken in whole blocks, as the checksums that work on
// blocks of words take them; what is left of the last block is kept for their end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace store {

template <std::size_t kBlock>
class BlockFeed {
 public:
  // Calls `block(p)` for each block made whole by these bytes, in order.
  template <typename Block>
  void Add(const uint8_t* p, std::size_t n, Block block) {
    if (held_ > 0) {
      const std::size_t take = std::min(n, kBlock - held_);
      if (take > 0) std::memcpy(buf_ + held_, p, take);
      held_ += take;
      p += take;
      n -= take;
      if (held_ < kBlock) return;
      block(buf_);
      held_ = 0;
    }
    for (; n >= kBlock; p += kBlock, n -= kBlock) block(p);
    if (n > 0) std::memcpy(buf_, p, n);
    held_ = n;
  }
  // The bytes of the last block, not whole.
  const uint8_t* Held() const { return buf_; }
  std::size_t HeldSize() const { return held_; }

 private:
  uint8_t buf_[kBlock] = {};
  std::size_t held_ = 0;
};

}  // namespace store
