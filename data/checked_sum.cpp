#include "data/checked_sum.h"

#include <cmath>
#include <cstdint>

namespace data {

namespace {

double Largest() {
  static const double largest = [] {
    const uint8_t top[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    return Real48::Decode(top).ToDouble();
  }();
  return largest;
}

}  // namespace

bool TryAdd(Real48 a, Real48 b, Real48& sum) {
  const double s = a.ToDouble() + b.ToDouble();
  // Below the largest value of the format the rounded sum cannot pass it.
  if (!(std::fabs(s) <= Largest())) return false;
  sum = a + b;
  return true;
}

}  // namespace data
