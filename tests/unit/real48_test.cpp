#include "common/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>

namespace {

using Bytes = std::array<uint8_t, 6>;

struct ImageCase {
  double value;
  Bytes bytes;
  friend void PrintTo(const ImageCase& c, std::ostream* os) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%a", c.value);  // exact, as the table spells it
    *os << buf;
  }
};

class Real48Image : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Real48Image, EncodesAndDecodesTheKnownBytes) {
  const ImageCase& c = GetParam();
  EXPECT_EQ(Real48::FromDouble(c.value).Bytes(), c.bytes);
  EXPECT_EQ(Real48::Decode(c.bytes.data()).ToDouble(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    KnownValues, Real48Image,
    ::testing::Values(
        ImageCase{0.0, {0, 0, 0, 0, 0, 0}}, ImageCase{1.0, {0x81, 0, 0, 0, 0, 0}},
        ImageCase{-1.0, {0x81, 0, 0, 0, 0, 0x80}}, ImageCase{0.5, {0x80, 0, 0, 0, 0, 0}},
        ImageCase{100.0, {0x87, 0, 0, 0, 0, 0x48}}, ImageCase{-200.0, {0x88, 0, 0, 0, 0, 0xC8}},
        ImageCase{1.0 + 0x1p-39, {0x81, 1, 0, 0, 0, 0}}, ImageCase{0x1p-128, {0x01, 0, 0, 0, 0, 0}},
        ImageCase{(2.0 - 0x1p-39) * 0x1p126, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}));

TEST(Real48, ZeroExponentMeansZeroWhateverTheFraction) {
  const Bytes b = {0, 0x12, 0x34, 0x56, 0x78, 0x9A};
  const Real48 r = Real48::Decode(b.data());
  EXPECT_TRUE(r.IsZero());
  EXPECT_FALSE(std::signbit(r.ToDouble()));
}

TEST(Real48, EverySixBytesDecodeToAFiniteValueThatSurvivesARoundTrip) {
  std::mt19937 gen(7);
  for (int i = 0; i < 20000; ++i) {
    Bytes b;
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    const Real48 r = Real48::Decode(b.data());
    ASSERT_TRUE(std::isfinite(r.ToDouble()));
    const Bytes again = r.Bytes();
    if (b[0] != 0) {
      ASSERT_EQ(again, b);  // a non-zero value has exactly one image
    }
    ASSERT_EQ(Real48::Decode(again.data()), r);
  }
}

TEST(Real48, RoundsToNearestWithTiesToEven) {
  const double ulp = 0x1p-39;  // spacing of the format just above 1
  const struct {
    double in, out;
  } cases[] = {
      {1.0 + ulp / 2, 1.0},                  // tie, even neighbour below
      {1.0 + 3 * ulp / 2, 1.0 + 2 * ulp},    // tie, even neighbour above
      {1.0 + ulp / 2 + 0x1p-50, 1.0 + ulp},  // just past the tie
      {-(1.0 + 3 * ulp / 2), -(1.0 + 2 * ulp)},
      {2.0 - ulp / 4, 2.0},  // carries into the exponent
  };
  for (const auto& c : cases) EXPECT_EQ(Real48::FromDouble(c.in).ToDouble(), c.out) << c.in;
  // 0.1 is held to 40 significant bits: within half a unit of the exact value.
  EXPECT_LE(std::fabs(Real48::FromDouble(0.1).ToDouble() - 0.1), 0x1p-44);
}

TEST(Real48, RangeLimits) {
  Real48 r = Real48::FromDouble(5.0);
  EXPECT_FALSE(Real48::TryFromDouble(1e39, r));
  EXPECT_FALSE(Real48::TryFromDouble(-1e39, r));
  EXPECT_FALSE(Real48::TryFromDouble(INFINITY, r));
  EXPECT_FALSE(Real48::TryFromDouble(NAN, r));
  EXPECT_EQ(r.ToDouble(), 5.0) << "a failed conversion leaves the target alone";
  ASSERT_TRUE(Real48::TryFromDouble(1e-40, r));
  EXPECT_TRUE(r.IsZero());
  ASSERT_TRUE(Real48::TryFromDouble(-0.0, r));
  EXPECT_EQ(r.Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real48, NegationKeepsZeroPositive) {
  EXPECT_EQ((-Real48()).Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ((-Real48::FromDouble(100.0)).Bytes(), (Bytes{0x87, 0, 0, 0, 0, 0xC8}));
  const Real48 a = Real48::FromDouble(12.34);
  EXPECT_TRUE((a - a).IsZero());
  EXPECT_FALSE(std::signbit((a - a).ToDouble()));
}

TEST(Real48, SumsAreRoundedOnceFromTheExactResult) {
  // Each exact sum lies just off a midpoint of the format that the double sum lands on;
  // rounding the double again would tie to even and go the wrong way.
  const Real48 one = Real48::FromDouble(1.0);
  const Real48 oneUp = Real48::FromDouble(1.0 + 0x1p-39);
  const Real48 overHalf = Real48::FromDouble(0x1p-40 + 0x1p-79);
  const Real48 underHalf = Real48::FromDouble(0x1p-40 - 0x1p-79);
  EXPECT_EQ((one + overHalf).ToDouble(), 1.0 + 0x1p-39);
  EXPECT_EQ(((-one) - overHalf).ToDouble(), -(1.0 + 0x1p-39));
  EXPECT_EQ((oneUp + underHalf).ToDouble(), 1.0 + 0x1p-39);
  // An exact tie still goes to even.
  EXPECT_EQ((one + Real48::FromDouble(0x1p-40)).ToDouble(), 1.0);
  EXPECT_EQ((oneUp + Real48::FromDouble(0x1p-40)).ToDouble(), 1.0 + 0x1p-38);
}

TEST(Real48DeathTest, OverflowIsRunTimeError205) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Real48 big = Real48::FromDouble(1.5e38);
  EXPECT_EXIT((void)(big + big), ::testing::ExitedWithCode(205), "Runtime error 205");
}

}  // namespace
