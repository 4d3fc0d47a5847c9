/*
 * Builds a key from loose text; the zeroed buffer leaves nothing after it, so it equals OfStored's
 * for that text.
 */
#include "data/description_memo.h"

#include <algorithm>

namespace data {

TDescriptionKey TDescriptionKey::Of(std::string_view text) {
  uint8_t bytes[24] = {};
  const std::size_t n = std::min(text.size(), kMaxText);
  bytes[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, bytes + 1);
  using memo_detail::WordAt;
  return {{WordAt(bytes), WordAt(bytes + 8), WordAt(bytes + 16)}};
}

}  // namespace data
