/*
 * Packs each record's date into one integer, sorts positions by it, and copies whole records into
 * that order. Positions stay absolute within the bytes, so DateOrder's result feeds Rearranged as
 * it is.
 */
#include "data/date_order.h"

#include <algorithm>
#include <cstring>

#include "sys/little_endian.h"

namespace data {

std::vector<int32_t> DateOrder(const std::vector<uint8_t>& bytes, const TDateFields& fields,
                               int32_t first, int32_t n) {
  struct Keyed {
    uint64_t date;
    int32_t position;
  };
  std::vector<Keyed> keyed(static_cast<std::size_t>(std::max(n, 0)));
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* rec = bytes.data() + fields.recordSize * static_cast<std::size_t>(first + k);
    // Each field gets its own 16-bit lane, so one integer compare decides by year, then month,
    // then day: 2024-02-01 ranks above 2024-01-31 because the month lane outweighs the day.
    const uint64_t date = (static_cast<uint64_t>(sys::Get<uint16_t>(rec + fields.year)) << 32) |
                          (static_cast<uint64_t>(sys::Get<uint16_t>(rec + fields.month)) << 16) |
                          sys::Get<uint16_t>(rec + fields.day);
    keyed[static_cast<std::size_t>(k)] = {date, first + k};
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.date < b.date; });
  std::vector<int32_t> order(keyed.size());
  std::transform(keyed.begin(), keyed.end(), order.begin(),
                 [](const Keyed& k) { return k.position; });
  return order;
}

std::vector<uint8_t> Rearranged(const std::vector<uint8_t>& bytes, std::size_t recordSize,
                                const std::vector<int32_t>& order) {
  // Sized by the order, not the input: records that the order leaves out are dropped.
  std::vector<uint8_t> out(recordSize * order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::memcpy(out.data() + recordSize * k,
                bytes.data() + recordSize * static_cast<std::size_t>(order[k]), recordSize);
  }
  return out;
}

}  // namespace data
