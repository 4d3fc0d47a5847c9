#pragma once
// Little-endian fields, byte by byte: the one codec of every stored layout (records, the
// journal, the undo history, the side files), so that a file reads the same on any host and
// no struct is ever laid over bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys {

// A byte of a buffer: the codec reads and writes `uint8_t`, `char` and `unsigned char` alike.
template <typename Byte>
concept OneByte = sizeof(Byte) == 1;

// The `n` bytes (0 to 8) at `p` as a number, least significant first.
template <OneByte Byte>
constexpr uint64_t GetLE(const Byte* p, std::size_t n) {
  uint64_t v = 0;
  for (std::size_t k = n; k > 0; --k) v = (v << 8) | static_cast<uint8_t>(p[k - 1]);
  return v;
}
// Writes the low `n` bytes (0 to 8) of `v` at `p`, least significant first.
template <OneByte Byte>
constexpr void PutLE(Byte* p, uint64_t v, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<Byte>(static_cast<uint8_t>(v >> (8 * k)));
}
// Appends the low `n` bytes of `v` to `out`.
template <OneByte Byte>
void AppendLE(std::vector<Byte>& out, uint64_t v, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    out.push_back(static_cast<Byte>(static_cast<uint8_t>(v >> (8 * k))));
}
inline void AppendLE(std::string& out, uint64_t v, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

// Each width spelt out, so that compilers make one load of it.
template <OneByte Byte>
constexpr uint16_t GetU16(const Byte* p) {
  return static_cast<uint16_t>(uint16_t{static_cast<uint8_t>(p[0])} |
                               uint16_t{static_cast<uint8_t>(p[1])} << 8);
}
template <OneByte Byte>
constexpr int16_t GetI16(const Byte* p) {
  return static_cast<int16_t>(GetU16(p));
}
template <OneByte Byte>
constexpr uint32_t GetU32(const Byte* p) {
  return uint32_t{GetU16(p)} | uint32_t{GetU16(p + 2)} << 16;
}
template <OneByte Byte>
constexpr int32_t GetI32(const Byte* p) {
  return static_cast<int32_t>(GetU32(p));
}
template <OneByte Byte>
constexpr uint64_t GetU64(const Byte* p) {
  return uint64_t{GetU32(p)} | uint64_t{GetU32(p + 4)} << 32;
}
template <OneByte Byte>
constexpr int64_t GetI64(const Byte* p) {
  return static_cast<int64_t>(GetU64(p));
}

template <OneByte Byte>
constexpr void PutU16(Byte* p, uint16_t v) {
  PutLE(p, v, 2);
}
template <OneByte Byte>
constexpr void PutI16(Byte* p, int16_t v) {
  PutLE(p, static_cast<uint16_t>(v), 2);
}
template <OneByte Byte>
constexpr void PutU32(Byte* p, uint32_t v) {
  PutLE(p, v, 4);
}
template <OneByte Byte>
constexpr void PutI32(Byte* p, int32_t v) {
  PutLE(p, static_cast<uint32_t>(v), 4);
}
template <OneByte Byte>
constexpr void PutU64(Byte* p, uint64_t v) {
  PutLE(p, v, 8);
}
template <OneByte Byte>
constexpr void PutI64(Byte* p, int64_t v) {
  PutLE(p, static_cast<uint64_t>(v), 8);
}

}  // namespace sys
