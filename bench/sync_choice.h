#pragma once
// The operation benchmarks measure each figure twice: durable (the syncs made) and without
// the syncs, chosen by the benchmark's first argument (0: no sync).
#include <benchmark/benchmark.h>

#include "sys/env.h"
#include "tests/support/no_sync_env.h"

namespace bench_support {

class SyncChoice {
 public:
  explicit SyncChoice(const benchmark::State& state) {
    static tw_test::NoSyncEnv noSync;
    if (state.range(0) == 0) sys::SetEnv(&noSync);
  }
  ~SyncChoice() { sys::SetEnv(nullptr); }
  SyncChoice(const SyncChoice&) = delete;
  SyncChoice& operator=(const SyncChoice&) = delete;
};

}  // namespace bench_support
