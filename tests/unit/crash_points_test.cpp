// The crash loops' sample: every call where they are few; else a spread-out, repeatable
// choice that always cuts the first and the last call, and every call on demand.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tw_test::CrashPoints;

// Sets (or clears) an environment variable for as long as it lives.
class ScopedVar {
 public:
  ScopedVar(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVar(const ScopedVar&) = delete;
  ScopedVar& operator=(const ScopedVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::vector<int> Upto(int n) {
  std::vector<int> all;
  for (int at = 1; at <= n; ++at) all.push_back(at);
  return all;
}

struct Case {
  const char* points;  // TW_CRASH_POINTS, or none
  int total;
  std::size_t expected;  // how many calls are cut
};

TEST(CrashPoints, CutsEveryCallOrASpreadSampleWithTheFirstAndTheLast) {
  const int share = CrashPoints::kDefaultShare;
  const Case cases[] = {
      {nullptr, 1, 1},
      {nullptr, share, static_cast<std::size_t>(share)},
      {nullptr, share + 1, static_cast<std::size_t>(share)},
      {nullptr, 5000, static_cast<std::size_t>(share)},
      {"all", 5000, 5000},
      {"10", 11, 10},
      {"10", 10, 10},
      {"0", 100, 2},  // never fewer than the first and the last
      {"", 5000, static_cast<std::size_t>(share)},
  };
  const ScopedVar seed("TW_CRASH_SEED", nullptr);
  for (const Case& c : cases) {
    const ScopedVar points("TW_CRASH_POINTS", c.points);
    const std::string where =
        std::string(c.points ? c.points : "default") + ", " + std::to_string(c.total) + " calls";
    const CrashPoints cut(c.total, "test");
    const std::vector<int>& at = cut.At();
    ASSERT_EQ(at.size(), c.expected) << where;
    EXPECT_EQ(cut.Sample(), at.size() < static_cast<std::size_t>(c.total)) << where;
    if (!cut.Sample()) {
      EXPECT_EQ(at, Upto(c.total)) << where;
      continue;
    }
    EXPECT_EQ(at.front(), 1) << where;
    EXPECT_EQ(at.back(), c.total) << where;
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << where;
    // Spread out: one call from each equal stretch between the first and the last, so no
    // two cuts lie more than two stretches apart.
    if (at.size() <= 2) continue;
    const int inner = static_cast<int>(at.size()) - 2;
    const int stretch = (c.total - 2 + inner - 1) / inner;
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LE(at[i] - at[i - 1], 2 * stretch) << where;
  }
}

TEST(CrashPoints, TheSampleIsTheSameEachRunAndEachSeedOrSaltDrawsAnother) {
  const ScopedVar points("TW_CRASH_POINTS", nullptr);
  std::vector<int> first;
  {
    const ScopedVar seed("TW_CRASH_SEED", nullptr);
    first = CrashPoints(1000, "test").At();
    EXPECT_EQ(CrashPoints(1000, "test").At(), first);
    EXPECT_NE(CrashPoints(1000, "test", 1).At(), first);
  }
  const ScopedVar seed("TW_CRASH_SEED", "7");
  const std::vector<int> seven = CrashPoints(1000, "test").At();
  EXPECT_NE(seven, first);
  EXPECT_EQ(CrashPoints(1000, "test").At(), seven);
}

TEST(CrashPoints, SaysHowManyItRanOfHowMany) {
  const ScopedVar points("TW_CRASH_POINTS", "4");
  ::testing::internal::CaptureStdout();
  { const CrashPoints cut(30, "power loss"); }
  { const CrashPoints cut(3, "disk full"); }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("power loss: ran 4 of 30 crash points (TW_CRASH_POINTS=all runs every one)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("disk full: ran 3 of 3 crash points\n"), std::string::npos) << out;
}

}  // namespace
