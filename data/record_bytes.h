#pragma once
// Little-endian fields of the record layouts, and block moves of records inside a file.
#include <cstdint>

#include "sys/record_file.h"

namespace data {

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (static_cast<unsigned>(p[1]) << 8));
}
inline void PutI16(uint8_t* p, int16_t v) {
  PutU16(p, static_cast<uint16_t>(v));
}
inline int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(GetU16(p));
}

// Records moved per read and write of a block move.
constexpr int32_t kBlockRecords = 4096;

// Copies records first..first+count-1 one place down (to first-1..), in ascending order,
// so each record is copied before its own place is overwritten. Bytes are moved as they
// are, meaningless bytes of a record included.
void MoveDown(sys::RecordFile& file, int32_t first, int32_t count);
// Copies records first..first+count-1 one place up (to first+1..), from the end backwards;
// the file grows by one record at the first write.
void MoveUp(sys::RecordFile& file, int32_t first, int32_t count);

}  // namespace data
