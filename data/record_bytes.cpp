/*
 * Shifts a run of records one place down or up, block by block, so that no record is overwritten
 * before it is read.
 */
#include "data/record_bytes.h"

#include <algorithm>
#include <vector>

namespace data {

// Overwrites record first - 1, so a non-empty move needs first to be at least 1.
void MoveDown(sys::RecordFile& file, int32_t first, int32_t count) {
  if (count <= 0) return;
  const int32_t block = std::min(count, kBlockRecords);
  std::vector<uint8_t> buf(file.RecordSize() * static_cast<std::size_t>(block));
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(block, count - done);
    file.Read(first + done, buf.data(), n);
    file.Write(first + done - 1, buf.data(), n);
    done += n;
  }
}

void MoveUp(sys::RecordFile& file, int32_t first, int32_t count) {
  if (count <= 0) return;
  const int32_t block = std::min(count, kBlockRecords);
  std::vector<uint8_t> buf(file.RecordSize() * static_cast<std::size_t>(block));
  // Back to front: in blocks of 2, records 2..4 go as 3..4 to 4..5, then 2 to 3.
  for (int32_t end = first + count; end > first;) {
    const int32_t n = std::min(block, end - first);
    file.Read(end - n, buf.data(), n);
    file.Write(end - n + 1, buf.data(), n);
    end -= n;
  }
}

}  // namespace data
