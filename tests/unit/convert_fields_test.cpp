// The field writers for lines built with room to spare: the same texts as PutInt, PutAmount
// and PutRight, and nothing written outside the field and the slack after it.
#include "common/convert_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/report_page.h"

namespace {

// A field written in the middle of a guarded buffer: the bytes before it must stay as they
// were, and so must those beyond kFieldSlack after its end.
class GuardedField {
 public:
  GuardedField() { std::memset(buf_, kGuard, sizeof buf_); }
  char* Out() { return buf_ + kBefore; }
  // The text from Out() to `end`, after checking the guards.
  std::string Text(const char* end) {
    for (std::size_t i = 0; i < kBefore; ++i) EXPECT_EQ(buf_[i], kGuard) << "before, at " << i;
    const auto after = static_cast<std::size_t>(end - buf_) + kFieldSlack;
    for (std::size_t i = after; i < sizeof buf_; ++i)
      EXPECT_EQ(buf_[i], kGuard) << "after, at " << i;
    return std::string(static_cast<const char*>(Out()), end);
  }

 private:
  static constexpr char kGuard = '#';
  static constexpr std::size_t kBefore = 16;
  char buf_[kBefore + 64 + kMaxAmountChars + kFieldSlack + 16];
};

const int kWidths[] = {-3, 0, 1, 2, 4, 5, 8, 9, 10, 11, 31, 32, 33, 60};

TEST(PutIntField, WritesPutIntsTextAtEveryDigitCount) {
  std::vector<int64_t> values = {0, INT64_MAX, INT64_MIN, INT64_MIN + 1, 65535, -32768};
  // Both sides of every power of ten, where the digit count changes.
  for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10) {
    for (const int64_t v : {p - 1, p, p + 1, 10 * p - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (const int64_t v : values) {
    for (const int w : kWidths) {
      GuardedField field;
      char ref[kMaxIntChars + 64];
      const char* const refEnd = PutInt(ref, v, w);
      const std::string expected(static_cast<const char*>(ref), refEnd);
      EXPECT_EQ(field.Text(PutIntField(field.Out(), v, w)), expected) << v << " in " << w;
    }
  }
}

TEST(PutDateField, WritesPutIntsTextsBetweenSlashes) {
  const uint16_t values[] = {0, 1, 9, 10, 99, 100, 999, 1000, 1992, 9999, 10000, 65535};
  for (const uint16_t m : values) {
    for (const uint16_t d : values) {
      for (const uint16_t y : values) {
        GuardedField field;
        char ref[3 * kMaxIntChars];
        char* p = PutInt(ref, m, 2);
        *p++ = '/';
        p = PutInt(p, d, 2);
        *p++ = '/';
        p = PutInt(p, y, 4);
        const std::string expected(static_cast<const char*>(ref), static_cast<const char*>(p));
        EXPECT_EQ(field.Text(PutDateField(field.Out(), m, d, y)), expected)
            << m << "/" << d << "/" << y;
      }
    }
  }
}

TEST(PutAmountField, WritesPutAmountsText) {
  const uint8_t maxBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const uint8_t minBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<Real48> amounts = {
      Real48(), Real48::FromDouble(0.125), Real48::FromDouble(-0.004), Real48::FromDouble(0.05),
      Real48::FromDouble(-1234.5), Real48::FromDouble(2.675),
      Real48::FromDouble(1.8e17),  // cents just above 2^64
      Real48::FromDouble(1.8e16),
      // Cents on both sides of 2^32, where the 32-bit path ends.
      Real48::FromDouble(42949672.94), Real48::FromDouble(42949672.945),
      Real48::FromDouble(42949672.95), Real48::FromDouble(-42949672.955),
      Real48::FromDouble(42949672.96), Real48::FromDouble(42949672.97), Real48::FromDouble(0.005),
      Real48::FromDouble(-999.995), Real48::Decode(maxBytes), Real48::Decode(minBytes)};
  // Whole parts on both sides of every power of ten.
  for (double p = 1; p <= 1e15; p *= 10) {
    for (const double v : {p - 0.01, p, p + 0.5}) {
      amounts.push_back(Real48::FromDouble(v));
      amounts.push_back(Real48::FromDouble(-v));
    }
  }
  for (const Real48 v : amounts) {
    for (const int w : kWidths) {
      GuardedField field;
      char ref[kMaxAmountChars + 64];
      const char* const refEnd = PutAmount(ref, v, w);
      const std::string expected(static_cast<const char*>(ref), refEnd);
      EXPECT_EQ(field.Text(PutAmountField(field.Out(), v, w)), expected)
          << v.ToDouble() << " in " << w;
    }
  }
}

TEST(PutAmountField, AgreesWithPutAmountOverASweep) {
  std::vector<Real48> amounts;
  // Every half cent from -20000 to 20000: each odd step is a tie as written, and most are
  // not exact in binary, so rounding goes by the value the record holds.
  for (int k = -4'000'000; k <= 4'000'000; k += 97)
    amounts.push_back(Real48::FromDouble(k * 0.005));
  // Around the largest whole part of seven digits, where the word path ends.
  for (const double v : {9999999.99, 9999999.994, 9999999.995, 9999999.996, 10000000.0, 1000000.0,
                         999999.995, 0.004, 0.005, 0.0049999}) {
    amounts.push_back(Real48::FromDouble(v));
    amounts.push_back(Real48::FromDouble(-v));
  }
  // Any six bytes decode to a value: huge, tiny and everything between; kept as they are,
  // as a damaged record may hold them (a zero exponent with other bits set, say).
  std::vector<std::array<uint8_t, Real48::kEncodedSize>> raws;
  uint64_t seed = 0x9E3779B97F4A7C15;
  for (int k = 0; k < 30000; ++k) {
    seed = seed * 6364136223846793005 + 1442695040888963407;
    uint8_t bytes[6];
    for (int b = 0; b < 6; ++b) bytes[b] = static_cast<uint8_t>(seed >> (8 * b + 16));
    // Most of them with exponents of everyday amounts and about the ends of the fast paths.
    if (k % 4 != 0) bytes[0] = static_cast<uint8_t>(100 + (seed >> 58) % 64 + k % 8);
    raws.push_back(std::to_array(bytes));
  }
  // Each also from the bytes a record holds, as the reports read them.
  for (const Real48 v : amounts) raws.push_back(v.Bytes());
  int mismatches = 0;
  for (const auto& bytes : raws) {
    const Real48 v = Real48::Decode(bytes.data());
    for (const int w : {9, 10, 11, 13, 32, 33}) {
      char ref[kMaxAmountChars + 64];
      const char* const refEnd = PutAmount(ref, v, w);
      const std::string expected(static_cast<const char*>(ref), refEnd);
      char field[kMaxAmountChars + 64 + kFieldSlack];
      const char* const fieldEnd = PutAmountField(field, v, w);
      char fromBytes[kMaxAmountChars + 64 + kFieldSlack];
      const char* const fromBytesEnd = PutAmountField(fromBytes, TReal48Bytes{bytes.data()}, w);
      const std::string got(static_cast<const char*>(field), fieldEnd);
      const std::string gotFromBytes(static_cast<const char*>(fromBytes), fromBytesEnd);
      if ((got != expected || gotFromBytes != expected) && ++mismatches <= 10) {
        ADD_FAILURE() << v.ToDouble() << " in " << w << ": \"" << got << "\" and \"" << gotFromBytes
                      << "\" from bytes, not \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PutRightField, WritesPutRightsText) {
  // The source holds N readable bytes whatever the length, as a ShortString's do.
  char source[20];
  std::memcpy(source, "Payee with 20 chars!", sizeof source);
  for (std::size_t len = 0; len <= sizeof source; ++len) {
    for (const int w : kWidths) {
      GuardedField field;
      const std::string_view text(source, len);
      const std::string expected = RightAlign(text, w);
      EXPECT_EQ(field.Text(PutRightField<sizeof source>(field.Out(), source, len, w)), expected)
          << len << " in " << w;
    }
  }
}

}  // namespace
