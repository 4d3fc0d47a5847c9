// Money as people type it, and the one rounding to the cent that screen, reports and
// exports share.
#include "common/money_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/convert.h"

namespace {

// The marks decide the reading: a lone point is the decimal point, so 1.200 is 1.2, while a lone
// comma before three digits groups thousands, so 1,200 is 1200. Repeated points group too, as in
// 1.200.000. Halves of a cent round away from zero: 12.345 gives 12.35 and -12.345 gives -12.35.
TEST(ReadMoney, ReadsTheWaysPeopleWriteMoney) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12.50", 12.5},
      {"  12.50  ", 12.5},
      {"30 ", 30},
      {"$12.50", 12.5},
      {"$ 12.50", 12.5},
      {"-$12.50", -12.5},
      {"$-12.50", -12.5},
      {"+12.50", 12.5},
      {"12.50-", -12.5},
      {"(12.50)", -12.5},
      {"($12.50)", -12.5},
      {"( 12.50 )", -12.5},
      {"1,200.00", 1200},
      {"1,200", 1200},
      {"5,000", 5000},
      {"1,234,567.89", 1234567.89},
      {"1.200,50", 1200.5},
      {"1.234.567,8", 1234567.8},
      {"1.200.000", 1200000},
      {"1.200", 1.2},
      {".5", 0.5},
      {"12.", 12},
      {"0", 0},
      {"12.345", 12.35},
      {"-12.345", -12.35},
      {"12.344999", 12.34},
      {"0.005", 0.01},
      {"0.004", 0},
      {"-0.004", 0},
      {"1.5E2", 150},
      {"1e-3", 0},
      {"12.5e1", 125},
      {"007", 7},
      {"99999.995", 100000},
  };
  for (const auto& c : cases) {
    Real48 out;
    ASSERT_EQ(ReadMoney(c.text, out), TMoneyRead::Ok) << '"' << c.text << '"';
    EXPECT_EQ(out, Real48::FromDouble(c.value)) << '"' << c.text << '"';
    // Comparing bytes shows a sign left on a zero, as could happen when -0.004 rounds to nothing.
    EXPECT_FALSE(out.IsZero() && out.Bytes() != Real48().Bytes()) << "no negative zero";
  }
}

// One comma with one or two digits after it is refused, so 12,50 turns into neither 12.5 nor 1250.
TEST(ReadMoney, RefusesWhatIsNotAnAmountAndLeavesTheValueAlone) {
  struct Case {
    const char* text;
    TMoneyRead result;
  } cases[] = {
      {"", TMoneyRead::Empty},
      {"   ", TMoneyRead::Empty},
      {"12,50", TMoneyRead::NotAmount},
      {"12,5", TMoneyRead::NotAmount},
      {"0,50", TMoneyRead::NotAmount},
      {"1234,567", TMoneyRead::NotAmount},
      {"12,5x", TMoneyRead::NotAmount},
      {"1,20.00", TMoneyRead::NotAmount},
      {"1,2000", TMoneyRead::NotAmount},
      {"1.200.00", TMoneyRead::NotAmount},
      {"1,200,50.00", TMoneyRead::NotAmount},
      {"1.200,000.5", TMoneyRead::NotAmount},
      {",500", TMoneyRead::NotAmount},
      {"abc", TMoneyRead::NotAmount},
      {"$FF", TMoneyRead::NotAmount},
      {"$", TMoneyRead::NotAmount},
      {"-", TMoneyRead::NotAmount},
      {"--5", TMoneyRead::NotAmount},
      {"-5-", TMoneyRead::NotAmount},
      {"(-5)", TMoneyRead::NotAmount},
      {"(5", TMoneyRead::NotAmount},
      {"5)", TMoneyRead::NotAmount},
      {"12 50", TMoneyRead::NotAmount},
      {"1,5e2", TMoneyRead::NotAmount},
      {"1e", TMoneyRead::NotAmount},
      {".", TMoneyRead::NotAmount},
      {"$$5", TMoneyRead::NotAmount},
      {"5$", TMoneyRead::NotAmount},
      {"1e39", TMoneyRead::OutOfRange},
      {"-1e39", TMoneyRead::OutOfRange},
      {"1e99999", TMoneyRead::OutOfRange},
  };
  for (const auto& c : cases) {
    // The 7 is a sentinel: a value stored before the text was refused would replace it.
    Real48 out = Real48::FromDouble(7);
    EXPECT_EQ(ReadMoney(c.text, out), c.result) << '"' << c.text << '"';
    EXPECT_EQ(out, Real48::FromDouble(7)) << '"' << c.text << '"';
  }
}

// A stored amount that is no whole number of cents (from an old file) comes out the same in
// the text of the screen and reports and in the value the exports write.
TEST(RoundedToCents, AgreesWithTheAmountText) {
  // Each value reaches text by two routes, rounded first and then formatted, or formatted straight
  // from the stored Real48. Halves of a cent such as 2.675 are where two different roundings would
  // part.
  for (double v :
       {12.345, -12.345, 0.005, -0.005, 1.125, 2.675, 1e-9, 99999.995, 123456.785, 1e15 + 0.125}) {
    const Real48 stored = Real48::FromDouble(v);
    EXPECT_EQ(AmountStr(RoundedToCents(stored.ToDouble()), 0), AmountStr(stored, 0)) << v;
  }
  // Pins the result itself, since the loop would also pass if both routes were wrong in the same
  // way.
  EXPECT_EQ(AmountStr(Real48::FromDouble(12.345), 0), "12.35");
}

}  // namespace
