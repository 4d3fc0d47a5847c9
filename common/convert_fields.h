#pragma once
// Number and text fields written into a line buffer that has room to spare, for reports that
// format a few fields per line over thousands of lines. Each writer may scribble on up to
// kFieldSlack bytes past the end it returns, which the next field or the line end covers;
// this lets blanks and short texts go in as fixed-size stores instead of calls to memset
// and memcpy. The texts are exactly those of PutInt, PutAmount and PutRight.
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/convert.h"
#include "common/real48.h"
#include "sys/little_endian.h"

// Bytes past a field's end that a writer may overwrite.
inline constexpr std::size_t kFieldSlack = 64;
// Widths up to this are written with the fixed-size stores; wider ones take the plain path.
inline constexpr int kMaxFastWidth = 32;

namespace convert_detail {

inline constexpr char kBlanks[kMaxFastWidth + 1] = "                                ";

// "00" to "99": two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// " 0" to "99": a number below 100 right-aligned in two columns.
inline constexpr char kBlankedPairs[] =
    " 0 1 2 3 4 5 6 7 8 910111213141516171819202122232425262728293031323334353637383940"
    "41424344454647484950515253545556575859606162636465666768697071727374757677787980"
    "81828384858687888990919293949596979899";

// Where the two characters of `n` (0 to 99) stand in one of the tables above; the offset
// is reckoned in size_t, as an index of memory is.
constexpr const char* PairOf(const char* table, std::size_t n) {
  return table + 2 * n;
}

inline constexpr uint64_t kPowersOf10[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000,
                                           10000000000000000000u};

// Without a loop: log10 estimated from the bit count (1233 / 4096 is just above log10(2)),
// then corrected by one comparison.
inline int DigitCount(uint64_t n) {
  const int guess = (static_cast<int>(std::bit_width(n | 1)) * 1233) >> 12;  // 0..19
  return guess + 1 - ((n | 1) < kPowersOf10[guess] ? 1 : 0);
}

// DigitCount for values below 10000.
inline int SmallDigitCount(uint32_t n) {
  return 1 + (n >= 10 ? 1 : 0) + (n >= 100 ? 1 : 0) + (n >= 1000 ? 1 : 0);
}

// The eight decimal digits of n < 10^8 as byte values 0..9, the first digit in the lowest
// byte: the divisions by 10000, 100 and 10 are done on all parts of the word at once.
inline uint64_t EightDigits(uint32_t n) {
  const uint64_t x = (n / 10000) | (uint64_t{n % 10000} << 32);  // two parts below 10000
  // A part below 10000 times 10486 / 2^20 is the part / 100; the mask keeps each quotient.
  const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = hundreds | ((x - 100 * hundreds) << 16);  // four parts below 100
  // A part below 100 times 103 / 2^10 is the part / 10.
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((pairs - 10 * tens) << 8);
}

// Fills the first kMaxFastWidth bytes at `out` with blanks.
inline void Blanks(char* out) {
  std::memcpy(out, kBlanks, kMaxFastWidth);
}

}  // namespace convert_detail

// Writes the decimal digits of `n` backwards, ending just before `end`; returns the first.
// Called with a 32-bit value where one fits, since its divisions are cheaper.
template <std::unsigned_integral UInt>
inline char* PutDigitsBackwards(UInt n, char* end) {
  using convert_detail::kDigitPairs;
  using convert_detail::PairOf;
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, PairOf(kDigitPairs, n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, PairOf(kDigitPairs, n), 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// The cents of |value| rounded half away from zero on the exact value, when they fit 64
// bits; false for any other value (larger, infinite or NaN).
inline bool SmallAmountCents(double value, uint64_t& cents) {
  // p + err is exactly |value| * 100.
  const double x = std::fabs(value);
  const double p = x * 100.0;
  if (!(p < 18446744073709551616.0)) return false;  // 2^64, infinity and NaN
  // A significand of at most 40 bits (every Real48 amount) times 100 fits the double's 53:
  // the product is exact and the fused multiply-add (a library call here) can be skipped.
  const bool exact = (std::bit_cast<uint64_t>(x) & 0x1FFF) == 0;
  const double err = exact ? 0.0 : std::fma(x, 100.0, -p);
  auto c = static_cast<uint64_t>(p);  // the floor, p being positive
  if ((p - static_cast<double>(c) - 0.5) + err >= 0.0) ++c;
  cents = c;
  return true;
}

// PutInt's text.
inline char* PutIntField(char* out, int64_t value, int width) {
  if constexpr (std::endian::native == std::endian::little) {
    // Dates and check numbers: at most four digits in at most four columns. The digits go
    // into the top half of a word whose bottom half is blanks, leading zeros are blanked,
    // and the last `len` bytes are stored at once.
    // Months and days: one two-byte store.
    if (width == 2 && value >= 0 && value < 100) {
      std::memcpy(
          out,
          convert_detail::PairOf(convert_detail::kBlankedPairs, static_cast<std::size_t>(value)),
          2);
      return out + 2;
    }
    // Years: two.
    if (width == 4 && value >= 1000 && value < 10000) {
      const auto v = static_cast<uint32_t>(value);
      std::memcpy(out, convert_detail::PairOf(convert_detail::kDigitPairs, v / 100), 2);
      std::memcpy(out + 2, convert_detail::PairOf(convert_detail::kDigitPairs, v % 100), 2);
      return out + 4;
    }
    if (value >= 0 && value < 10000 && width <= 4) {
      using convert_detail::kDigitPairs;
      using convert_detail::PairOf;
      const auto v = static_cast<uint32_t>(value);
      const int digits = convert_detail::SmallDigitCount(v);
      const int len = digits < width ? width : digits;
      // Built in registers: two small stores read back as one word would stall the load.
      uint16_t high;
      uint16_t low;
      std::memcpy(&high, PairOf(kDigitPairs, v / 100), 2);
      std::memcpy(&low, PairOf(kDigitPairs, v % 100), 2);
      uint32_t d = uint32_t{low} << 16 | high;  // the four digits, the first in the lowest byte
      const uint32_t zeros = (uint32_t{1} << (8 * (4 - digits))) - 1;  // bytes to blank
      d = (d & ~zeros) | (0x20202020u & zeros);
      const uint64_t word = uint64_t{d} << 32 | 0x20202020u;
      const uint64_t text = word >> (8 * (8 - len));
      std::memcpy(out, &text, sizeof text);
      return out + len;
    }
    // Up to eight digits in up to eight columns (card numbers past 9999): one word, the
    // last `len` of its columns stored.
    if (value >= 0 && value < 100'000'000 && width <= 8) {
      const uint64_t digits = convert_detail::EightDigits(static_cast<uint32_t>(value));
      const int zeros = std::countr_zero(digits | uint64_t{1} << 56) >> 3;  // the last digit stays
      const int len = 8 - zeros < width ? width : 8 - zeros;
      const uint64_t lead = (uint64_t{1} << (8 * zeros)) - 1;
      const uint64_t text = ((digits + 0x3030303030303030) & ~lead) | (0x2020202020202020 & lead);
      const uint64_t field = text >> (8 * (8 - len));
      std::memcpy(out, &field, sizeof field);
      return out + len;
    }
  }
  if (width > kMaxFastWidth) return PutInt(out, value, width);
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const int len = convert_detail::DigitCount(magnitude) + (value < 0 ? 1 : 0);
  convert_detail::Blanks(out);
  char* const end = out + (len < width ? width : len);
  char* const first = PutDigitsBackwards(magnitude, end);
  if (value < 0) first[-1] = '-';
  return end;
}

// PutInt's texts of a date as the reports print it, month and day in two columns and the
// year in four, separated by slashes.
inline char* PutDateField(char* out, uint16_t month, uint16_t day, uint16_t year) {
  if constexpr (std::endian::native == std::endian::little) {
    // The usual date in one eight-byte and one two-byte store.
    if (month < 100 && day < 100 && year >= 1000 && year < 10000) {
      using convert_detail::kBlankedPairs;
      using convert_detail::kDigitPairs;
      using convert_detail::PairOf;
      uint16_t mm, dd, cc, yy;
      std::memcpy(&mm, PairOf(kBlankedPairs, month), 2);
      std::memcpy(&dd, PairOf(kBlankedPairs, day), 2);
      std::memcpy(&cc, PairOf(kDigitPairs, static_cast<std::size_t>(year / 100)), 2);
      std::memcpy(&yy, PairOf(kDigitPairs, static_cast<std::size_t>(year % 100)), 2);
      const uint64_t text = uint64_t{mm} | uint64_t{'/'} << 16 | uint64_t{dd} << 24 |
                            uint64_t{'/'} << 40 | uint64_t{cc} << 48;
      std::memcpy(out, &text, sizeof text);
      std::memcpy(out + 8, &yy, sizeof yy);
      return out + 10;
    }
  }
  char* p = PutIntField(out, month, 2);
  *p++ = '/';
  p = PutIntField(p, day, 2);
  *p++ = '/';
  return PutIntField(p, year, 4);
}

// The cents of |value| as SmallAmountCents gives them, for the common amounts whose cents fit
// 32 bits and whose product by 100 is exact; false for any other value.
inline bool SmallAmountCents32(double value, uint32_t& cents) {
  const double x = std::fabs(value);
  const double p = x * 100.0;
  // Below 2^32 - 1, so that rounding up still fits; NaN fails the test too.
  if (!(p < 4294967295.0) || (std::bit_cast<uint64_t>(x) & 0x1FFF) != 0) return false;
  auto c = static_cast<uint32_t>(p);
  if (p - static_cast<double>(c) >= 0.5) ++c;
  cents = c;
  return true;
}

namespace convert_detail {

// The amount of `cents` (below 10^9: a whole part of at most seven digits), with a minus
// sign when `negative`, in `width` columns (10 to kMaxFastWidth): the digits come from one
// word, without a loop or a branch per digit. Little-endian only.
inline char* PutSmallCents(char* out, uint32_t cents, bool negative, int width) {
  if (cents < 100'000'000) {
    // Whole part and cents in one word: six whole digits, then the two of the cents.
    const uint64_t digits = EightDigits(cents);
    // Leading zeros of the six (the last whole digit stays).
    const int zeros = std::countr_zero(digits | uint64_t{1} << 40) >> 3;
    const int wholeDigits = 6 - zeros;
    const int len = wholeDigits + 3 + (negative ? 1 : 0);  // at most 10
    Blanks(out);
    char* const end = out + (len < width ? width : len);
    const uint64_t lead = (uint64_t{1} << (8 * zeros)) - 1;
    uint64_t text = (digits + 0x3030303030303030) & ~lead;
    text |= 0x2020202020202020 & lead;
    std::memcpy(end - 9, &text, sizeof text);  // the cents land one column early...
    const auto centsText = static_cast<uint16_t>(text >> 48);
    std::memcpy(end - 2, &centsText, sizeof centsText);  // ...and move over for the point
    end[-3] = '.';
    if (negative) end[-4 - wholeDigits] = '-';
    return end;
  }
  const uint64_t digits = EightDigits(cents / 100);
  // Leading zeros of the eight (the first always is one; the last digit stays).
  const int zeros = std::countr_zero(digits | uint64_t{1} << 56) >> 3;
  const int len = 8 - zeros + 3 + (negative ? 1 : 0);
  Blanks(out);
  char* const end = out + (len < width ? width : len);
  const uint64_t lead = (uint64_t{1} << (8 * zeros)) - 1;
  uint64_t text = (digits + 0x3030303030303030) & ~lead;
  text |= 0x2020202020202020 & lead;
  // The last seven digit columns; the byte shifted in is where the point goes.
  text >>= 8;
  std::memcpy(end - 10, &text, sizeof text);
  end[-3] = '.';
  std::memcpy(end - 2, PairOf(kDigitPairs, cents % 100), 2);
  if (negative) end[-4 - (8 - zeros)] = '-';
  return end;
}

}  // namespace convert_detail

// PutAmount's text.
inline char* PutAmountField(char* out, Real48 amount, int width) {
  const double value = amount.ToDouble();
  if constexpr (std::endian::native == std::endian::little) {
    if (uint32_t cents = 0; width >= 10 && width <= kMaxFastWidth &&
                            SmallAmountCents32(value, cents) && cents < 1'000'000'000) {
      return convert_detail::PutSmallCents(out, cents, value < 0.0, width);
    }
  }
  if (uint32_t cents32 = 0; width <= kMaxFastWidth && SmallAmountCents32(value, cents32)) {
    const uint32_t whole = cents32 / 100;
    const int len = convert_detail::DigitCount(whole) + 3 + (value < 0.0 ? 1 : 0);
    convert_detail::Blanks(out);
    char* const end = out + (len < width ? width : len);
    std::memcpy(end - 2, convert_detail::PairOf(convert_detail::kDigitPairs, cents32 % 100), 2);
    end[-3] = '.';
    char* const first = PutDigitsBackwards(whole, end - 3);
    if (value < 0.0) first[-1] = '-';
    return end;
  }
  uint64_t cents = 0;
  if (width > kMaxFastWidth || !SmallAmountCents(value, cents)) {
    return PutAmount(out, amount, width);
  }
  const uint64_t whole = cents / 100;
  const int len = convert_detail::DigitCount(whole) + 3 + (value < 0.0 ? 1 : 0);
  convert_detail::Blanks(out);
  char* const end = out + (len < width ? width : len);
  std::memcpy(end - 2, convert_detail::PairOf(convert_detail::kDigitPairs, cents % 100), 2);
  end[-3] = '.';
  char* const first = PutDigitsBackwards(whole, end - 3);
  if (value < 0.0) first[-1] = '-';
  return end;
}

// A Real48 as its six bytes stand in a record, for amounts written straight from the bytes.
struct TReal48Bytes {
  const uint8_t* bytes;
  bool IsZero() const { return bytes[0] == 0; }  // an exponent byte of 0 is zero
  Real48 Value() const { return Real48::Decode(bytes); }
};

// PutAmount's text for the Real48 in those bytes. The usual amount takes its cents from the
// bytes in integers: the value is (2^39 + fraction) * 2^(exponent - 168), so the cents are
// that times 100, shifted right with the half added first, which rounds half away from zero
// on the exact value as PutAmount does.
inline char* PutAmountField(char* out, TReal48Bytes amount, int width) {
  if constexpr (std::endian::native == std::endian::little) {
    const unsigned exponent = amount.bytes[0];
    if (width >= 10 && width <= kMaxFastWidth && exponent < 168) {
      uint64_t cents = 0;
      const bool negative = exponent != 0 && (amount.bytes[5] & 0x80) != 0;
      if (exponent != 0) {
        const uint64_t fraction = uint64_t{sys::Get<uint32_t>(amount.bytes + 1)} |
                                  uint64_t{amount.bytes[5] & 0x7Fu} << 32;
        const uint64_t scaled = ((uint64_t{1} << 39) | fraction) * 100;  // below 2^47
        const unsigned shift = 168 - exponent;                           // 1 to 167
        if (shift < 48) cents = (scaled + (uint64_t{1} << (shift - 1))) >> shift;
      }
      if (cents < 1'000'000'000) {
        return convert_detail::PutSmallCents(out, static_cast<uint32_t>(cents), negative, width);
      }
    }
  }
  return PutAmountField(out, amount.Value(), width);
}

// `len` bytes of `data` right-aligned in `width` columns, kept whole when longer, for a text of at
// most N bytes read from `data`, which holds N readable bytes (such as the characters of a
// ShortString<N>).
template <std::size_t N>
inline char* PutRightField(char* out, const char* data, std::size_t len, int width) {
  static_assert(N <= kFieldSlack, "the fixed copy may reach past the field by N bytes");
  if (width > kMaxFastWidth) {
    for (int pad = width - static_cast<int>(len); pad > 0; --pad) *out++ = ' ';
    std::memcpy(out, data, len);
    return out + len;
  }
  const int pad = width - static_cast<int>(len);
  convert_detail::Blanks(out);
  char* const first = pad > 0 ? out + pad : out;
  std::memcpy(first, data, N);
  return first + len;
}
