#pragma once
// The inline part of Real48: codec and addition, which the record files run once per
// record over whole registers. Every value of the format is a normal double whose
// significand ends in 13 zero bits, so both work on the bits of the double directly.
// Included by common/real48.h only.
#include <bit>
#include <cmath>
#include <cstdint>

#include "sys/little_endian.h"

namespace real48_bits {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr int kMantissaBits = 52;
constexpr uint64_t kMantissaMask = (uint64_t{1} << kMantissaBits) - 1;
constexpr int kDroppedBits = kMantissaBits - 39;         // 13
constexpr uint64_t kUnit = uint64_t{1} << kDroppedBits;  // one unit of the 39-bit fraction
constexpr uint64_t kHalf = kUnit >> 1;
constexpr uint64_t kDroppedMask = kUnit - 1;
constexpr int kExponentShift = 1023 - 129;  // double exponent field minus Real48 exponent byte
constexpr uint64_t kSmallestExponent = 1 + kExponentShift;
constexpr uint64_t kLargestExponent = 255 + kExponentShift;

// Rounds the bits of a double to the format, ties to even: the magnitude bits of the result,
// whose exponent field may lie above kLargestExponent (overflow; also for infinity and NaN)
// or below kSmallestExponent (too small: zero). `tieTail` is called only on a tie: it gives
// what an exact sum lost when it was rounded to double (0 when v is exact), which decides
// a tie that only exists because of that first rounding.
template <typename TieTail>
inline uint64_t RoundedMagnitude(uint64_t bits, TieTail tieTail) {
  uint64_t mag = bits & ~kSignBit;
  const uint64_t dropped = mag & kDroppedMask;
  mag -= dropped;
  bool up = dropped > kHalf;
  if (dropped == kHalf) [[unlikely]] {
    const double tail = tieTail();
    up = tail != 0.0 ? (tail > 0.0) == !(bits & kSignBit) : (mag & kUnit) != 0;
  }
  return mag + (static_cast<uint64_t>(up) << kDroppedBits);  // a full significand carries on
}

inline bool Overflows(uint64_t mag) {
  return (mag >> kMantissaBits) > kLargestExponent;
}

// The value of rounded magnitude bits that do not overflow, with the sign of `bits`.
inline double ValueOf(uint64_t bits, uint64_t mag) {
  if ((mag >> kMantissaBits) < kSmallestExponent) [[unlikely]]
    return 0.0;
  return std::bit_cast<double>((bits & kSignBit) | mag);
}

// Ends the program with run-time error 205 (floating point overflow).
[[noreturn]] void Overflow();

}  // namespace real48_bits

// The six bytes as one little-endian word: exponent byte, 39 fraction bits, sign bit.
inline void Real48::Encode(uint8_t* out) const {
  using namespace real48_bits;
  const uint64_t bits = std::bit_cast<uint64_t>(value_);
  const uint64_t mag = bits & ~kSignBit;  // 0 for zero, which the format keeps as zero bytes
  const uint64_t exponent = mag != 0 ? (mag >> kMantissaBits) - kExponentShift : 0;
  const uint64_t word =
      exponent | ((mag & kMantissaMask) >> kDroppedBits << 8) | (bits >> 63 << 47);
  sys::PutLE(out, word, 6);
}

inline Real48 Real48::Decode(const uint8_t* in) {
  using namespace real48_bits;
  const uint64_t word = sys::GetLE(in, 6);
  const uint64_t exponent = word & 0xFF;
  Real48 r;
  if (exponent == 0) return r;
  const uint64_t frac = (word >> 8) & ((uint64_t{1} << 39) - 1);
  r.value_ = std::bit_cast<double>(
      (word >> 47 << 63) | ((exponent + kExponentShift) << kMantissaBits) | (frac << kDroppedBits));
  return r;
}

inline bool TryAdd(Real48 a, Real48 b, Real48& out) {
  using namespace real48_bits;
  const double s = a.value_ + b.value_;
  const uint64_t bits = std::bit_cast<uint64_t>(s);
  Real48 r;
  if ((bits & kDroppedMask) != kHalf) [[likely]] {
    // No tie: adding half a unit and dropping the low bits rounds to nearest. Running
    // balances chain one sum into the next, so this is kept to an add and a mask. The sum of
    // two values of the format is finite and far from the top, so no carry reaches the sign.
    const uint64_t rounded = (bits + kHalf) & ~kDroppedMask;
    const uint64_t exponent = (rounded & ~kSignBit) >> kMantissaBits;
    if (exponent > kLargestExponent) [[unlikely]] {
      return false;
    }
    if (exponent >= kSmallestExponent) [[likely]] {
      r.value_ = std::bit_cast<double>(rounded);
    }
    out = r;
    return true;
  }
  // TwoSum: s + t is exactly a + b, which settles the tie.
  const auto tail = [&] {
    const double bb = s - a.value_;
    return (a.value_ - (s - bb)) + (b.value_ - bb);
  };
  const uint64_t mag = RoundedMagnitude(bits, tail);
  if (Overflows(mag)) [[unlikely]] {
    return false;
  }
  r.value_ = ValueOf(bits, mag);
  out = r;
  return true;
}

inline bool TrySubtract(Real48 a, Real48 b, Real48& out) {
  return TryAdd(a, -b, out);
}

inline Real48 operator+(Real48 a, Real48 b) {
  Real48 r;
  if (!TryAdd(a, b, r)) [[unlikely]] {
    real48_bits::Overflow();
  }
  return r;
}

inline Real48 operator-(Real48 a, Real48 b) {
  return a + (-b);
}
