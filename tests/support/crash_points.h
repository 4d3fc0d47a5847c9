#pragma once
// The calls a crash loop cuts. An operation that makes few calls has every one of them cut;
// one that makes more than a loop's share has a fixed sample of them cut: the first and the
// last call, and one call drawn from each equal stretch in between, by a seeded generator, so
// every run of the suite cuts the same calls and a failure is repeated by running it again.
// Each loop says on its output how many it ran, of how many.
//
//   TW_CRASH_POINTS=all   every call of every loop (a long run)
//   TW_CRASH_POINTS=N     at most N calls in each loop (at least 2)
//   TW_CRASH_SEED=S       another sample of the same size (a number; 1 by default)
// Header only, like the other helpers here.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tw_test {

class CrashPoints {
 public:
  // The calls a loop cuts by default: enough to reach each stage of an operation (its
  // journal, each file, the history, the clean-up) many times over.
  static constexpr int kDefaultShare = 48;

  // Which of the calls 1..`total` the loop named `what` cuts; `salt` draws a different
  // sample for each mode of one loop, so that together they cover more of the calls.
  CrashPoints(int total, const std::string& what, unsigned salt = 0) : total_(total) {
    const int share = Share();
    if (total <= share) {
      for (int at = 1; at <= total; ++at) at_.push_back(at);
    } else {
      Sample(share, Seed() * 1000003u + salt);
    }
    std::cout << "[ crash    ] " << what << ": ran " << at_.size() << " of " << total
              << " crash points" << (Sample() ? " (TW_CRASH_POINTS=all runs every one)" : "")
              << "\n";
  }

  const std::vector<int>& At() const { return at_; }
  auto begin() const { return at_.begin(); }
  auto end() const { return at_.end(); }
  bool Sample() const { return static_cast<int>(at_.size()) < total_; }

  // The loops' share from the environment: every call, a number, or the default.
  static int Share() {
    const char* given = std::getenv("TW_CRASH_POINTS");
    if (given == nullptr || *given == '\0') return kDefaultShare;
    if (std::string(given) == "all") return std::numeric_limits<int>::max();
    const long n = std::strtol(given, nullptr, 10);
    return n < 2                                 ? 2
           : n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(n);
  }

 private:
  static unsigned Seed() {
    const char* given = std::getenv("TW_CRASH_SEED");
    return given == nullptr ? 1u : static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  // The first call, the last, and one from each of `share - 2` equal stretches between.
  void Sample(int share, unsigned seed) {
    std::mt19937 draw(seed);
    at_.push_back(1);
    const int inner = share - 2;
    const int64_t span = total_ - 2;  // the calls 2..total-1
    for (int k = 0; k < inner; ++k) {
      const int64_t from = 2 + span * k / inner;
      const int64_t to = 2 + span * (k + 1) / inner - 1;
      if (to < from) continue;
      // The generator's numbers are the same in every standard library; a distribution's
      // are not.
      at_.push_back(static_cast<int>(from + static_cast<int64_t>(draw() % (to - from + 1))));
    }
    at_.push_back(total_);
    at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
  }

  int total_;
  std::vector<int> at_;
};

}  // namespace tw_test
