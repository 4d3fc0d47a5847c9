#pragma once
// Little-endian fields, byte by byte: the one codec of every stored layout (records, the
// journal, the undo history, the side files), so that a file reads the same on any host and
// no struct is ever laid over bytes.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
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

// A field of type `T` (uint16_t, int32_t, ...) at `p`. The bytes are joined in one
// expression, which compilers make one load.
template <std::integral T, OneByte Byte>
constexpr T Get(const Byte* p) {
  return [p]<std::size_t... k>(std::index_sequence<k...>) {
    return static_cast<T>((... | (uint64_t{static_cast<uint8_t>(p[k])} << (8 * k))));
  }
  (std::make_index_sequence<sizeof(T)>());
}
// Writes the field `v` of type `T` at `p`.
template <std::integral T, OneByte Byte>
constexpr void Put(Byte* p, T v) {
  PutLE(p, static_cast<std::make_unsigned_t<T>>(v), sizeof(T));
}

}  // namespace sys
