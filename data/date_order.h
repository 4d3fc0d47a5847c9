#pragma once
// The date order of a block of records, for Sort by Date: a stable order, so records of the
// same day keep the order they were entered in. Dates compare field by field (year, month,
// day) as they are stored; a month or day out of range sorts by its number.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace data {

// Where a record keeps its date fields.
struct TDateFields {
  std::size_t recordSize;
  std::size_t year;
  std::size_t month;
  std::size_t day;
};

// Positions first..first+n-1 of the records in `bytes`, in date order: element k is the
// position of the record that goes to place first+k.
std::vector<int32_t> DateOrder(const std::vector<uint8_t>& bytes, const TDateFields& fields,
                               int32_t first, int32_t n);

// The records of `bytes` rearranged so that place k holds the record at `order[k]`.
std::vector<uint8_t> Rearranged(const std::vector<uint8_t>& bytes, std::size_t recordSize,
                                const std::vector<int32_t>& order);

}  // namespace data
