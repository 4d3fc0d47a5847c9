// The undo history at 32,767 records, from the files and through the calls the program
// makes: the Delete of the first record with the history recording its step and without
// it (goal: at most 20% more), the same for a one-record change (Toggle Paid), and the
// Undo of that Delete as the screens run it, a check and then the Undo (goal: within 3x of
// the Delete), and the Toggle Paid after the check each key makes for files changed
// outside. fsync:1 is the program as it runs; fsync:0 skips the syncs. history_bytes:
// what the step of the Delete adds to the history. The syncs' times drift from run to run on
// a shared machine: compare with --benchmark_enable_random_interleaving=true and
// --benchmark_repetitions=12, medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/register_files.h"
#include "bench/sync_choice.h"
#include "common/globals.h"
#include "data/check_file.h"
#include "store/history.h"
#include "store/shared_file.h"
#include "sys/env.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int32_t kRecords = bench_support::kRegisterRecords;

using bench_support::SyncChoice;

// Made anew each time: the history must be a file made with its own mode.
void Save(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode = 0644) {
  ::unlink(path.c_str());
  bench_support::SaveSynced(path, bytes, mode);
}

std::vector<uint8_t> Load(const std::string& path) {
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
  return bytes;
}

class Fixture {
 public:
  Fixture() {
    DataDir = dir_.Path();
    Real48 balance;
    for (int32_t k = 0; k < kRecords; ++k) {
      TCheckRec r = bench_support::RegisterCheck(k);
      balance += r.Amount;
      r.Balance = balance;
      bench_support::Put(checks, r);
    }
    // The register after the Delete, and the history holding its step.
    Save(CheckPath(), checks);
    std::filesystem::remove(HistoryPath());
    if (store::OpenHistory(DataDir) != 0) std::exit(1);
    DeleteFirst();
    store::CloseHistory();
    afterDelete = Load(CheckPath());
    history = Load(HistoryPath());
  }
  static std::string CheckPath() { return DataDir + "/BIG.CKB"; }
  static std::string HistoryPath() { return DataDir + "/" + store::kHistoryName; }
  static void DeleteFirst() {
    TCheckFile f;
    f.Init(CheckPath(), false);
    f.Delete(0);
    f.Done();
  }
  // A fresh history for each measurement: the steps of earlier runs do not pile up.
  static void FreshHistory(bool recording) {
    store::CloseHistory();
    std::filesystem::remove(HistoryPath());
    if (recording && store::OpenHistory(DataDir) != 0) std::exit(1);
  }

  std::vector<uint8_t> checks, afterDelete, history;

 private:
  ScratchDir dir_{"tw_bench_undo_"};
};

Fixture& F() {
  static Fixture f;
  return f;
}

// Another register open meanwhile, as in a session: the journal file is kept between
// operations (see record_files_bench.cpp).
class OpenWindow {
 public:
  OpenWindow() {
    std::vector<uint8_t> one(TCheckRec::kSize);
    Save(DataDir + "/WINDOW.CKB", one);
    if (window_.Init(DataDir + "/WINDOW.CKB", false) != 0) std::exit(1);
  }
  ~OpenWindow() { window_.Done(); }

 private:
  TCheckFile window_;
};

void DeleteFirst(benchmark::State& state, bool recording) {
  F();
  SyncChoice sync(state);
  OpenWindow window;
  Fixture::FreshHistory(recording);
  for (auto _ : state) {
    state.PauseTiming();
    Save(Fixture::CheckPath(), F().checks);
    state.ResumeTiming();
    Fixture::DeleteFirst();
  }
  store::CloseHistory();
}

void BM_CheckDelete_NotRecorded(benchmark::State& state) {
  DeleteFirst(state, false);
}
void BM_CheckDelete_Recorded(benchmark::State& state) {
  DeleteFirst(state, true);
  // What the step of the Delete adds to the history, from the file the fixture made.
  state.counters["history_bytes"] = static_cast<double>(F().history.size() - sizeof "TWHIST02" + 1);
}

// Toggle Paid of a record in the middle: one record written.
void TogglePaid(benchmark::State& state, bool recording) {
  F();
  SyncChoice sync(state);
  OpenWindow window;
  Fixture::FreshHistory(recording);
  Save(Fixture::CheckPath(), F().checks);
  TCheckFile f;
  f.Init(Fixture::CheckPath(), false);
  for (auto _ : state) {
    TCheckRec r;
    f.Read(kRecords / 2, r);
    r.Paid = r.Paid == 0 ? 1 : 0;
    f.Write(kRecords / 2, r);
  }
  f.Done();
  store::CloseHistory();
}

// The same as the screens make it: the key's check for files changed outside, then the
// Toggle Paid.
void BM_TogglePaid_KeyChecked(benchmark::State& state) {
  F();
  SyncChoice sync(state);
  OpenWindow window;
  Fixture::FreshHistory(true);
  Save(Fixture::CheckPath(), F().checks);
  TCheckFile f;
  f.Init(Fixture::CheckPath(), false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(store::SharedFile::FilesChangedOutside());
    TCheckRec r;
    f.Read(kRecords / 2, r);
    r.Paid = r.Paid == 0 ? 1 : 0;
    f.Write(kRecords / 2, r);
  }
  f.Done();
  store::CloseHistory();
}

void BM_TogglePaid_NotRecorded(benchmark::State& state) {
  TogglePaid(state, false);
}
void BM_TogglePaid_Recorded(benchmark::State& state) {
  TogglePaid(state, true);
}

// Edit > Undo of the Delete: the check behind the question, then the Undo itself. The
// history is read at the start of the program, not timed here.
void BM_UndoDelete(benchmark::State& state) {
  F();
  SyncChoice sync(state);
  OpenWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    store::CloseHistory();
    Save(Fixture::CheckPath(), F().afterDelete);
    Save(Fixture::HistoryPath(), F().history, 0600);
    if (store::OpenHistory(DataDir) != 0) std::exit(1);
    state.ResumeTiming();
    if (!store::UndoStep(true).possible || !store::UndoStep().written) {
      state.SkipWithError("the Undo was refused");
      break;
    }
  }
  store::CloseHistory();
}

BENCHMARK(BM_CheckDelete_NotRecorded)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDelete_Recorded)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDelete)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TogglePaid_NotRecorded)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TogglePaid_Recorded)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TogglePaid_KeyChecked)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
