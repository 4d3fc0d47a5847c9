// Time per key in a register window: nine windows open on registers of 32,767 records,
// the front one scrolled with Down and PgDn on the headless driver at 80 x 25.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ledger_app.h"
#include "common/globals.h"
#include "data/check_file.h"
#include "tests/support/scratch_dir.h"
#include "tv/drivers/headless_driver.h"

namespace {

// Each iteration scripts a whole session into the driver before the application exists: Enter,
// nine openings of BIG.CKB, then 1,000 keys between two clock readings. Running the application
// plays the script, and the difference of the readings is reported as the iteration's time, so
// start-up and the opening of the windows are left out. The register file and the global paths
// must be set before the application is built.
constexpr int kRecords = 32767;
constexpr int kWindows = 9;
constexpr int kKeys = 1000;

// A program directory with CHKFILES/BIG.CKB, removed at the end of the program.
class BigRegister {
 public:
  BigRegister() {
    std::filesystem::create_directory(dir_.File("CHKFILES"));
    TCheckRec rec;
    rec.Description = "Bench record";
    rec.Year = 1992, rec.Month = 6, rec.Day = 15, rec.TransType = 1;
    std::string bytes;
    uint8_t buf[TCheckRec::kSize];
    for (int i = 0; i < kRecords; ++i) {
      rec.CheckNum = static_cast<int16_t>(i % 10000);
      rec.Amount = Real48::FromDouble(-(i % 100) - 0.25);
      // The balance falls by 1 per record and is not the sum of the amounts: record 250 has the
      // amount -50.25 and the balance 750.
      rec.Balance = Real48::FromDouble(1000.0 - i);
      rec.Paid = i % 3 == 0;
      rec.Encode(buf);
      bytes.append(reinterpret_cast<const char*>(buf), sizeof buf);
    }
    std::ofstream(dir_.File("CHKFILES/BIG.CKB"), std::ios::binary) << bytes;
    ProgramPath = dir_.File("tallywick");
    DataDir = DataDirFor(ProgramPath);
  }

 private:
  ScratchDir dir_{"tallywick-bench-"};
};

void BM_RegisterKeys(benchmark::State& state) {
  // Static, so the file is written once even if the library calls this function several times to
  // settle the iteration count.
  static BigRegister data;
  const std::string start = std::filesystem::current_path().string();
  THeadlessDriver::FailureHook = [](const std::string& what) {
    std::fprintf(stderr, "headless driver: %s\n", what.c_str());
    std::abort();
  };
  for (auto _ : state) {
    auto driver = std::make_unique<THeadlessDriver>(80, 25);
    driver->Key(kbEnter);  // the About box
    for (int i = 0; i < kWindows; ++i) driver->Key(kbF2).Type("BIG.CKB").Key(kbEnter);
    // Declared outside the application's scope: the callbacks write them by reference, and they
    // are read after it is gone.
    std::chrono::steady_clock::time_point t0, t1;
    driver->Then([&] { t0 = std::chrono::steady_clock::now(); });
    for (int i = 0; i < kKeys; ++i) driver->Key(i % 2 == 0 ? kbDown : kbPgDn);
    driver->Then([&] { t1 = std::chrono::steady_clock::now(); });
    {
      TLedgerApp app(std::move(driver));
      app.Run();
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    std::filesystem::current_path(start);
  }
  // Rate and invert together give seconds per key: 2 iterations taking 0.5 s in all give 0.5 /
  // 2000, or 250 microseconds.
  state.counters["time_per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RegisterKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
