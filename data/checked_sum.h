#pragma once
// Sums that a record file must store: refused, never a run-time error, when they leave the
// range of the 6-byte real. An operation that meets one writes nothing.
#include "common/real48.h"

namespace data {

// a + b rounded as Real48 addition rounds; false when the sum cannot be stored. Sums at
// the very top of the range that might round either way count as too large.
bool TryAdd(Real48 a, Real48 b, Real48& sum);

}  // namespace data
