/*
 * Checks the conversions between text and numbers, and beside them the data directory path, the
 * current date and the choice of century for a two-digit year. Parsers are held to both their
 * result flag and the value left in their output argument, formatters to the exact text. The
 * writers that fill a caller's buffer are compared with the string-returning forms, so they lean
 * on the tables that pin those down. The numeric locale and the fixed date are shared by the whole
 * process, so a test that sets one resets it before it ends.
 */
#include "common/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/date.h"
#include "common/globals.h"
#include "sys/clock.h"

namespace {

struct IntCase {
  const char* text;
  std::optional<int32_t> value;  // nullopt: the conversion fails
};

// Leading blanks are skipped, but a tab or a trailing blank fails. Hex digits are a magnitude and
// not a bit pattern: "$80000000" is 2147483648, one past the largest int32_t, and fails where
// "-2147483648" fits.
TEST(ValInt, FollowsPascalValRules) {
  const IntCase cases[] = {
      {"12", 12},
      {" 12", 12},
      {"   -7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", {}},
      {"$80000000", {}},
      {"12 ", {}},
      {"", {}},
      {"   ", {}},
      {"-", {}},
      {"$", {}},
      {"1.5", {}},
      {"1e2", {}},
      {"12a", {}},
      {"\t12", {}},
      {"$1G", {}},
      {"99999999999999999999", {}},
  };
  for (const IntCase& c : cases) {
    // No case yields -999, so finding it afterwards shows that a failed conversion left the output
    // untouched.
    int32_t out = -999;
    EXPECT_EQ(ValInt(c.text, out), c.value.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value.value_or(-999)) << '"' << c.text << '"';
  }
}

struct RealCase {
  const char* text;
  std::optional<double> value;
};

// Too large and too small differ: "1e40" fails, while "1e-45" succeeds as zero.
TEST(ValReal, FollowsPascalValRulesWithinTheRangeOfTheFormat) {
  const RealCase cases[] = {
      {"12", 12.0},      {" 12", 12.0},  {"+5", 5.0},   {"-0.004", -0.004}, {"1.5e-2", 0.015},
      {"1.5E+2", 150.0}, {"1e38", 1e38}, {"12.", 12.0}, {".5", 0.5},        {"-0", 0.0},
      {"1e-45", 0.0},    {"1e40", {}},   {"-1e40", {}}, {"1e400", {}},      {"12 ", {}},
      {"", {}},          {" ", {}},      {"$1F", {}},   {"1,5", {}},        {"1e", {}},
      {"1e+", {}},       {".", {}},      {"-.", {}},    {"inf", {}},        {"nan", {}},
      {"0x10", {}},      {"1.2.3", {}},  {"--1", {}},
  };
  for (const RealCase& c : cases) {
    Real48 out = Real48::FromDouble(-999.0);
    ASSERT_EQ(ValReal(c.text, out), c.value.has_value()) << '"' << c.text << '"';
    // The expected double goes through Real48 too, because the six-byte format has fewer
    // significant bits than a double: 0.015 comes back slightly changed, and a direct comparison
    // would fail.
    const double want = c.value ? Real48::FromDouble(*c.value).ToDouble() : -999.0;
    EXPECT_EQ(out.ToDouble(), want) << '"' << c.text << '"';
  }
}

TEST(ValReal, IgnoresTheUsersLocale) {
  // A locale with a decimal comma must not change what a typed "1.5" means.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  Real48 out;
  const bool ok = ValReal("1.5", out);
  // Reset before the assertion, since a failing ASSERT_TRUE returns at once and would leave the
  // decimal comma to later tests.
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(ok);
  EXPECT_EQ(out.ToDouble(), 1.5);
}

struct AmountCase {
  double value;
  int width;
  const char* text;
};

// The sign follows the value and not the rounded digits, so -0.004 prints as "-0.00" but negative
// zero as "0.00". The 1e20 case is exact because 1e20 is 2^20 times 5^20, and 5^20 needs 47 bits,
// within a double's 53.
TEST(AmountStr, TwoDecimalsHalfAwayFromZeroOnTheExactValue) {
  const AmountCase cases[] = {
      {0.0, 9, "     0.00"},
      {100.0, 9, "   100.00"},
      {-200.0, 10, "   -200.00"},
      {1234.5, 7, "1234.50"},
      {0.125, 0, "0.13"},  // exactly halfway: away from zero
      {-0.125, 0, "-0.13"},
      {0.375, 0, "0.38"},
      {2.675, 0, "2.67"},        // the binary value lies below 2.675
      {1.005, 0, "1.00"},        // likewise below 1.005
      {-0.004, 9, "    -0.00"},  // the sign of a small negative is kept
      {-0.005, 0, "-0.01"},
      {-0.0, 0, "0.00"},
      {0.994999, 0, "0.99"},
      {0.995, 0, "0.99"},              // the double nearest 0.995 lies below it
      {12345678.9, 9, "12345678.90"},  // wider than the field: takes the room it needs
      {1e20, 0, "100000000000000000000.00"},
  };
  for (const AmountCase& c : cases) {
    EXPECT_EQ(AmountStr(c.value, c.width), c.text) << c.value;
  }
}

TEST(AmountStr, ShowsStoredAmountsExactly) {
  // What the record holds is shown, not what was typed: the format's value of 0.005 lies
  // above 0.005, and its largest value still prints in full.
  Real48 r;
  ASSERT_TRUE(ValReal("0.005", r));
  EXPECT_EQ(AmountStr(r, 9), "     0.01");
  const uint8_t maxBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const std::string big = AmountStr(Real48::Decode(maxBytes), 9);
  // 39 digits before the point, the point and two decimals make 42.
  EXPECT_EQ(big.size(), 42u);
  EXPECT_EQ(big.substr(0, 6), "170141");
  EXPECT_EQ(big.substr(big.size() - 3), ".00");
}

// IntStr pads on the left and lets a long number overflow its width; FitWidth pads on the right
// and cuts, so its result has exactly the width asked for, with a negative width taken as 0.
TEST(IntStrAndFitWidth, PadAndCut) {
  EXPECT_EQ(IntStr(7, 3), "  7");
  EXPECT_EQ(IntStr(-12, 2), "-12");
  EXPECT_EQ(IntStr(1234, 3), "1234");
  EXPECT_EQ(IntStr(0, 0), "0");
  EXPECT_EQ(FitWidth("abc", 5), "abc  ");
  EXPECT_EQ(FitWidth("abcdef", 3), "abc");
  EXPECT_EQ(FitWidth("abc", 0), "");
  EXPECT_EQ(FitWidth("abc", -4), "");
  EXPECT_EQ(FitWidth("", 2), "  ");
}

// The buffer writers give exactly the texts of the appending ones, the largest Real48
// (beyond 64-bit cents), a negative minimum and widths wider than any text included.
TEST(PutIntAndPutAmount, WriteTheSameTextsAsTheAppendingForms) {
  const int64_t ints[] = {0, 7, -7, 99, 100, -12345, 65535, INT64_MAX, INT64_MIN};
  const int widths[] = {-3, 0, 2, 4, 11, 30};
  for (const int64_t v : ints) {
    for (const int w : widths) {
      // The 32 extra bytes cover the widest padding in the table, 30.
      char buf[kMaxIntChars + 32];
      const char* end = PutInt(buf, v, w);
      // The text runs from buf to the returned end, so no terminator is needed. The cast gives
      // both pointers the same type, which the string's range constructor requires.
      EXPECT_EQ(std::string(static_cast<const char*>(buf), end), IntStr(v, w)) << v << " in " << w;
    }
  }
  const uint8_t maxBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const uint8_t minBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Real48 amounts[] = {Real48(),
                            Real48::FromDouble(0.125),
                            Real48::FromDouble(-0.004),
                            Real48::FromDouble(-1234.5),
                            Real48::FromDouble(1.8e17),  // cents just above 2^64
                            Real48::FromDouble(1.8e16),
                            Real48::Decode(maxBytes),
                            Real48::Decode(minBytes)};
  for (const Real48 v : amounts) {
    for (const int w : widths) {
      char buf[kMaxAmountChars + 32];
      const char* end = PutAmount(buf, v, w);
      EXPECT_EQ(std::string(static_cast<const char*>(buf), end), AmountStr(v, w))
          << v.ToDouble() << " in " << w;
      // Ties the constant to real output: buffers are sized from it, so an unpadded amount longer
      // than this could overrun them.
      EXPECT_LE(AmountStr(v, 0).size(), kMaxAmountChars);
    }
  }
}

// The last path component is replaced and the slash before it kept, so a program in the root
// directory gives "/CHKFILES" with a single slash.
TEST(DataDir, IsTheProgramDirectoryPlusChkfilesNeverCut) {
  EXPECT_EQ(DataDirFor("/home/ann/books/tallywick"), "/home/ann/books/CHKFILES");
  EXPECT_EQ(DataDirFor("/tallywick"), "/CHKFILES");
  const std::string deep = "/" + std::string(120, 'd') + "/tallywick";
  EXPECT_EQ(DataDirFor(deep), "/" + std::string(120, 'd') + "/CHKFILES");
}

TEST(DataDir, ComputedFromTheRunningProgram) {
  ComputeDataDir();
  // Must stop the test here, as front() on an empty string is undefined.
  ASSERT_FALSE(ProgramPath.empty());
  EXPECT_EQ(ProgramPath.front(), '/');
  // Ties the test to the path of its own executable: renaming the binary can make this fail.
  EXPECT_NE(ProgramPath.find("unit_tests"), std::string::npos);
  EXPECT_EQ(DataDir, DataDirFor(ProgramPath));
}

TEST(Today, ComesFromTheClockTestsCanFix) {
  sys::SetFixedDate({1992, 3, 7});
  const TDate d = Today();
  sys::ClearFixedDate();
  EXPECT_EQ(d, (TDate{1992, 3, 7}));
  // Dates order by year, then month, then day, with no check that the day exists: 30 February
  // still sorts before 1 March.
  EXPECT_LT((TDate{1992, 2, 30}), (TDate{1992, 3, 1}));
  EXPECT_LT((TDate{1991, 12, 31}), (TDate{1992, 1, 1}));
  // With the fixed date cleared this reads the real clock, so a machine set to a year before 2024
  // fails here.
  const TDate now = Today();
  EXPECT_GE(now.Year, 2024);
}

// The result lies between 50 years before this year and 49 after, a tie going to the past. In
// 2027, 76 gives 2076 (49 ahead), but 77 is 50 away both ways and gives 1977.
TEST(NearestCenturyYear, IsTheYearOfItsCenturyNearestToThisYear) {
  struct Case {
    uint16_t twoDigits, thisYear, year;
  };
  static constexpr Case kCases[] = {
      {26, 2027, 2026}, {92, 2027, 1992}, {0, 2027, 2000},  {27, 2027, 2027},
      {76, 2027, 2076}, {77, 2027, 1977}, {78, 2027, 1978}, {99, 2000, 1999},
      {1, 1999, 2001},  {50, 2000, 1950}, {18, 2027, 2018}, {5, 1905, 1905},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(NearestCenturyYear(c.twoDigits, c.thisYear), c.year)
        << c.twoDigits << " in " << c.thisYear;
  // The form without a year takes it from the clock, so the date is fixed to keep the answer from
  // changing as years pass.
  sys::SetFixedDate({2027, 1, 4});
  EXPECT_EQ(NearestCenturyYear(26), 2026);
  sys::ClearFixedDate();
}

}  // namespace
