#pragma once
// Turbo Pascal's 6-byte real, the money type of every record. Byte 0 is the exponent
// biased by 129 (0 means zero), bytes 1..5 a 39-bit fraction, least significant byte
// first, with the sign in the top bit of byte 5. The value is held as a double that is
// always exactly representable in the format; every arithmetic result is rounded back.
#include <array>
#include <cstdint>

class Real48 {
 public:
  static constexpr int kEncodedSize = 6;

  constexpr Real48() = default;

  // Rounds to the nearest value of the format (ties to even). False when the value lies
  // outside the format's range (or is not finite); values too small for it become zero.
  static bool TryFromDouble(double v, Real48& out);
  // As TryFromDouble, but a value out of range ends the program with run-time error 205
  // (floating point overflow), as the original run time did.
  static Real48 FromDouble(double v);

  double ToDouble() const { return value_; }
  bool IsZero() const { return value_ == 0.0; }
  bool IsNegative() const { return value_ < 0.0; }

  void Encode(uint8_t* out) const;
  static Real48 Decode(const uint8_t* in);  // any 6 bytes decode to a finite value
  std::array<uint8_t, 6> Bytes() const;

  Real48 operator-() const;                     // zero stays zero (never -0)
  friend Real48 operator+(Real48 a, Real48 b);  // rounded to the format; 205 on overflow
  // The same sums without the run-time error: false when the result lies outside the
  // format's range, and `out` is left alone. Every sum that a user's input can push out of
  // range is tried this way before anything is stored.
  friend bool TryAdd(Real48 a, Real48 b, Real48& out);
  friend bool TrySubtract(Real48 a, Real48 b, Real48& out);
  friend Real48 operator-(Real48 a, Real48 b);
  Real48& operator+=(Real48 b) { return *this = *this + b; }
  Real48& operator-=(Real48 b) { return *this = *this - b; }
  friend bool operator==(Real48 a, Real48 b) { return a.value_ == b.value_; }
  friend auto operator<=>(Real48 a, Real48 b) { return a.value_ <=> b.value_; }

 private:
  double value_ = 0.0;
};

#include "common/real48_bits.h"  // IWYU pragma: export
