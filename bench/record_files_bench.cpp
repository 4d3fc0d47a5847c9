// Whole-file operations on full registers (32,767 records), each next to its floor:
// reading the whole file and writing it back once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/record_file.h"

namespace {

constexpr int32_t kRecords = 32767;

class Fixture {
 public:
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw_bench_XXXXXX").string();
    dir_ = mkdtemp(tmpl.data()) != nullptr ? tmpl : ".";
    DataDir = dir_;

    for (int32_t k = 0; k < kRecords; ++k) {
      TCheckRec r;
      r.Description = "Check";
      r.Year = 1992;
      r.Amount = Real48::FromDouble((k % 200 - 100) * 1.25);
      Put(checks_, r);
    }
    for (int32_t k = 0; k < kRecords; ++k) {
      // Card 0 holds the first record only: a new card-0 transaction moves all the others.
      TCardTransRec t;
      t.Description = "Purchase";
      t.CardNo = static_cast<int16_t>(k == 0 ? 0 : 1 + k % 9);
      t.Amount = Real48::FromDouble(-(k % 50) * 2.5);
      t.Running = Real48::FromDouble(-1.0);
      Put(mixedTrans_, t);
      t.CardNo = 0;
      Put(oneCardTrans_, t);
    }
    std::vector<uint8_t> cards;
    for (int i = 0; i < 10; ++i) {
      TCardRec c;
      c.CreditLimit = Real48::FromDouble(1000.0 * i);
      Put(cards, c);
    }
    Save(CardFileName(), cards);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string CheckPath() const { return dir_ + "/BENCH.CKB"; }
  void SaveChecks() const { Save(CheckPath(), checks_); }
  void SaveMixedTrans() const { Save(CardTransFileName(), mixedTrans_); }
  void SaveOneCardTrans() const { Save(CardTransFileName(), oneCardTrans_); }

 private:
  template <typename Rec>
  static void Put(std::vector<uint8_t>& file, const Rec& r) {
    const std::size_t at = file.size();
    file.resize(at + Rec::kSize);
    r.Encode(file.data() + at);
  }
  static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::string dir_;
  std::vector<uint8_t> checks_;
  std::vector<uint8_t> mixedTrans_;
  std::vector<uint8_t> oneCardTrans_;
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// The floor: one read of the whole file and one write of it.
void Floor(benchmark::State& state, const std::string& path, std::size_t recordSize) {
  sys::RecordFile file(recordSize);
  file.Open(path, false);
  const int32_t n = file.Count();
  std::vector<uint8_t> buf(recordSize * static_cast<std::size_t>(n));
  for (auto _ : state) {
    file.Read(0, buf.data(), n);
    file.Write(0, buf.data(), n);
    benchmark::ClobberMemory();
  }
  file.Close();
}

// The floor on a file written afresh before each iteration, as the operations that change
// the file's length need: the page cache then holds new, not yet written back pages.
template <typename Save>
void FreshFloor(benchmark::State& state, Save save, const std::string& path,
                std::size_t recordSize) {
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    state.PauseTiming();
    save();
    sys::RecordFile file(recordSize);
    file.Open(path, false);
    const int32_t n = file.Count();
    buf.resize(recordSize * static_cast<std::size_t>(n));
    state.ResumeTiming();
    file.Read(0, buf.data(), n);
    file.Write(0, buf.data(), n);
    benchmark::ClobberMemory();
    state.PauseTiming();
    file.Close();
    state.ResumeTiming();
  }
}

void BM_CheckFloorFresh(benchmark::State& state) {
  FreshFloor(
      state, [] { TheFixture().SaveChecks(); }, TheFixture().CheckPath(), TCheckRec::kSize);
}

void BM_TransFloorFresh(benchmark::State& state) {
  FreshFloor(
      state, [] { TheFixture().SaveMixedTrans(); }, CardTransFileName(), TCardTransRec::kSize);
}

void BM_CheckFloor(benchmark::State& state) {
  TheFixture().SaveChecks();
  Floor(state, TheFixture().CheckPath(), TCheckRec::kSize);
}

void BM_CheckDelete0(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TheFixture().SaveChecks();
    TCheckFile f;
    f.Init(TheFixture().CheckPath(), false);
    state.ResumeTiming();
    f.Delete(0);
    state.PauseTiming();
    f.Done();
    state.ResumeTiming();
  }
}

void BM_CheckRebalance0(benchmark::State& state) {
  TheFixture().SaveChecks();
  TCheckFile f;
  f.Init(TheFixture().CheckPath(), false);
  for (auto _ : state) f.Rebalance(0);
  f.Done();
}

void BM_TransFloor(benchmark::State& state) {
  TheFixture().SaveMixedTrans();
  Floor(state, CardTransFileName(), TCardTransRec::kSize);
}

void BM_TransInsertCard0(benchmark::State& state) {
  TCardTransRec t;
  t.Description = "New";
  t.CardNo = 0;
  t.Amount = Real48::FromDouble(-12.5);
  for (auto _ : state) {
    state.PauseTiming();
    TheFixture().SaveMixedTrans();
    TCardTransFile f;
    f.Init(CardTransFileName(), false);
    state.ResumeTiming();
    f.Insert(t);
    state.PauseTiming();
    f.Done();
    state.ResumeTiming();
  }
}

void BM_TransRebalanceWholeFileCard(benchmark::State& state) {
  TheFixture().SaveOneCardTrans();
  TCardTransFile f;
  f.Init(CardTransFileName(), false);
  for (auto _ : state) f.Rebalance(0);
  f.Done();
}

}  // namespace

BENCHMARK(BM_CheckFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckFloorFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDelete0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckRebalance0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransFloorFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransInsertCard0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransRebalanceWholeFileCard)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
