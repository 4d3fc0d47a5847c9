/*
 * Stores and loads 16-bit values byte by byte, whatever the machine's byte order or p's alignment.
 */
#pragma once
// Little-endian fields of the record layouts.
#include <cstdint>

namespace data {

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (static_cast<unsigned>(p[1]) << 8));
}
// Goes through the unsigned form: -2 becomes 0xFFFE, stored as FE FF.
inline void PutI16(uint8_t* p, int16_t v) {
  PutU16(p, static_cast<uint16_t>(v));
}
inline int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(GetU16(p));
}

}  // namespace data
