/*
 * Rounds doubles to Real48 by working on their bits; a magnitude out of range makes TryFromDouble
 * return false, while FromDouble raises a floating-point overflow run error.
 */
#include "common/real48.h"

#include <bit>
#include <cstdint>

#include "sys/io_result.h"
#include "sys/run_error.h"

namespace real48_bits {

void Overflow() {
  sys::RunError(sys::kFloatOverflow, "floating point", "");
}

}  // namespace real48_bits

namespace {
double NoTail() {
  return 0.0;
}
}  // namespace

// `out` is assigned only on success and keeps its former value otherwise.
bool Real48::TryFromDouble(double v, Real48& out) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const uint64_t mag = real48_bits::RoundedMagnitude(bits, NoTail);
  if (real48_bits::Overflows(mag)) return false;  // infinity and NaN included
  out.value_ = real48_bits::ValueOf(bits, mag);
  return true;
}

Real48 Real48::FromDouble(double v) {
  Real48 r;
  if (!TryFromDouble(v, r)) real48_bits::Overflow();
  return r;
}

std::array<uint8_t, 6> Real48::Bytes() const {
  std::array<uint8_t, 6> b{};
  Encode(b.data());
  return b;
}

Real48 Real48::operator-() const {
  Real48 r;
  // Zero is handled apart because negating 0.0 would give -0.0, with the sign bit set.
  r.value_ = value_ == 0.0 ? 0.0 : -value_;
  return r;
}
