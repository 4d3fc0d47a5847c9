#pragma once
// The interface with the syncs skipped: where nothing is cut they change nothing a test can
// see, and a benchmark measures its figure without durability with it. Header only, so the
// benches use it without linking the test support library.
#include "sys/env.h"

namespace tw_test {

class NoSyncEnv : public sys::Env {
 public:
  int FSync(int) override { return 0; }
  int FDataSync(int) override { return 0; }
};

}  // namespace tw_test
