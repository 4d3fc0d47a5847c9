#include "common/real48.h"

#include <cmath>
#include <cstdint>

#include "sys/io_result.h"
#include "sys/run_error.h"

namespace {

constexpr uint64_t kHidden = uint64_t{1} << 39;  // the implicit leading 1 of the fraction
constexpr int kMaxExponent = 255;

// Rounds |v| (finite, non-zero) to a 40-bit significand, ties to even. `tail` is what an
// exact sum lost when it was rounded to double (0 when v is exact): it breaks a tie that
// only exists because of that first rounding. Returns false when the result overflows.
bool RoundToFormat(double v, double tail, double& out) {
  int x = 0;
  const double m = std::frexp(std::fabs(v), &x);  // [0.5, 1)
  const double scaled = std::ldexp(m, 40);        // [2^39, 2^40), exact
  double mant = std::floor(scaled);
  const double frac = scaled - mant;
  bool up = false;
  if (frac > 0.5) {
    up = true;
  } else if (frac == 0.5) {
    if (tail != 0.0) {
      up = (tail > 0.0) == (v > 0.0);  // the exact value lies beyond the midpoint
    } else {
      up = std::fmod(mant, 2.0) != 0.0;  // ties to even
    }
  }
  if (up) mant += 1.0;
  int e = x + 128;
  if (mant == 0x1p40) {
    mant = 0x1p39;
    ++e;
  }
  if (e > kMaxExponent) return false;
  if (e < 1) {
    out = 0.0;  // below the smallest value of the format
    return true;
  }
  const double mag = std::ldexp(mant, e - 168);
  out = v < 0.0 ? -mag : mag;
  return true;
}

bool RoundChecked(double v, double tail, Real48& out) {
  if (!std::isfinite(v)) return false;
  double r = 0.0;
  if (v != 0.0 && !RoundToFormat(v, tail, r)) return false;
  return Real48::TryFromDouble(r, out);  // r is a value of the format: stored as is
}

Real48 RoundOrDie(double v, double tail) {
  Real48 r;
  if (!RoundChecked(v, tail, r)) sys::RunError(sys::kFloatOverflow, "floating point", "");
  return r;
}

// Sum of a and b as s + t exactly (Knuth's TwoSum).
void TwoSum(double a, double b, double& s, double& t) {
  s = a + b;
  const double bb = s - a;
  t = (a - (s - bb)) + (b - bb);
}

}  // namespace

bool Real48::TryFromDouble(double v, Real48& out) {
  if (!std::isfinite(v)) return false;
  if (v == 0.0) {
    out.value_ = 0.0;
    return true;
  }
  double r = 0.0;
  if (!RoundToFormat(v, 0.0, r)) return false;
  out.value_ = r == 0.0 ? 0.0 : r;
  return true;
}

Real48 Real48::FromDouble(double v) {
  Real48 r;
  if (!TryFromDouble(v, r)) sys::RunError(sys::kFloatOverflow, "floating point", "");
  return r;
}

void Real48::Encode(uint8_t* out) const {
  if (value_ == 0.0) {
    for (int i = 0; i < kEncodedSize; ++i) out[i] = 0;
    return;
  }
  int x = 0;
  const double m = std::frexp(std::fabs(value_), &x);
  const uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 40));
  const uint64_t frac = mant - kHidden;
  out[0] = static_cast<uint8_t>(x + 128);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(frac >> (8 * i));
  if (value_ < 0.0) out[5] |= 0x80;
}

Real48 Real48::Decode(const uint8_t* in) {
  Real48 r;
  if (in[0] == 0) return r;
  uint64_t frac = 0;
  for (int i = 0; i < 5; ++i) frac |= uint64_t{in[1 + i]} << (8 * i);
  frac &= kHidden - 1;
  const double mag = std::ldexp(static_cast<double>(kHidden | frac), int{in[0]} - 168);
  r.value_ = (in[5] & 0x80) ? -mag : mag;
  return r;
}

std::array<uint8_t, 6> Real48::Bytes() const {
  std::array<uint8_t, 6> b{};
  Encode(b.data());
  return b;
}

Real48 Real48::operator-() const {
  Real48 r;
  r.value_ = value_ == 0.0 ? 0.0 : -value_;
  return r;
}

Real48 operator+(Real48 a, Real48 b) {
  double s = 0.0;
  double t = 0.0;
  TwoSum(a.value_, b.value_, s, t);
  return RoundOrDie(s, t);
}

Real48 operator-(Real48 a, Real48 b) {
  return a + (-b);
}
