#include "data/description_memo.h"

#include <algorithm>

namespace data {

TDescriptionMemo::Key TDescriptionMemo::KeyOf(std::string_view text) {
  uint8_t bytes[24] = {};
  const std::size_t n = std::min(text.size(), kMaxText);
  bytes[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, bytes + 1);
  return {{WordAt(bytes), WordAt(bytes + 8), WordAt(bytes + 16)}};
}

uint32_t TDescriptionMemo::Insert(const Key& key) {
  if (2 * (keys_.size() + 1) > slots_.size()) Grow();
  const auto number = static_cast<uint32_t>(keys_.size());
  keys_.push_back(key);
  Place(Hash(key), number);
  return number;
}

void TDescriptionMemo::Place(uint64_t hash, uint32_t number) {
  std::size_t at = hash >> shift_;
  while (slots_[at].Number != kNone) at = (at + 1) & mask_;
  slots_[at] = {static_cast<uint32_t>(hash), number};
}

void TDescriptionMemo::Grow() {
  slots_.assign(slots_.size() * 2, Slot());
  mask_ = slots_.size() - 1;
  --shift_;
  for (std::size_t number = 0; number < keys_.size(); ++number)
    Place(Hash(keys_[number]), static_cast<uint32_t>(number));
}

}  // namespace data
