// Categories at the size of real books: the spending report of nine checkbooks of 32,767
// records each with 200 rules (as the window reads the books, and as the command line reads
// them through a snapshot), beside reading those files once (goal: within 3x), and setting
// one record's own category beside a Toggle Paid of the same register (goal: within 3x).
// fsync:1 is the program as it runs; fsync:0 skips the syncs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/register_files.h"
#include "bench/sync_choice.h"
#include "common/globals.h"
#include "data/money_books.h"
#include "data/spending.h"
#include "data/spending_text.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kRegisters = 9;
constexpr int kRules = 200;
constexpr int32_t kRecords = bench_support::kRegisterRecords;

class Books {
 public:
  Books() {
    DataDir = dir_.Path();
    std::vector<uint8_t> bytes;
    Real48 balance;
    for (int32_t k = 0; k < kRecords; ++k) {
      TCheckRec r = bench_support::RegisterCheck(k);
      balance += r.Amount;
      r.Balance = balance;
      bench_support::Put(bytes, r);
    }
    for (int n = 0; n < kRegisters; ++n) bench_support::SaveSynced(Path(n), bytes, 0600);
    // Rules that take some records and miss most: a part of the description, a "*"
    // pattern, a limit to one register or one type.
    std::vector<data::TCategoryRule> rules;
    for (int k = 0; k < kRules; ++k) {
      data::TCategoryRule r;
      r.Category = "Group " + std::to_string(k % 12) + ":Item " + std::to_string(k);
      r.Pattern = k % 3 == 0 ? "*number " + std::to_string(1000 + k) + "*"
                             : "number " + std::to_string(3000 + 7 * k);
      if (k % 5 == 0) r.Register = "BOOK" + std::to_string(k % kRegisters) + ".CKB";
      if (k % 7 == 0) {
        r.TypeKind = data::RegisterKind::Checkbook;
        r.Type = static_cast<uint16_t>(k % 7);
      }
      rules.push_back(r);
    }
    std::string why;
    if (data::SaveRules(DataDir, rules, why) != 0) std::exit(1);
    TCheckFile f;
    f.Init(Path(0), false);
    for (int32_t k = 0; k < 100; ++k) f.SetOwnCategory(k * 300, "Own " + std::to_string(k));
    f.Done();
  }
  static std::string Path(int n) { return DataDir + "/BOOK" + std::to_string(n) + ".CKB"; }

 private:
  ScratchDir dir_;
};

Books& B() {
  static Books books;
  return books;
}

// The floor: every register's records read once, as a report reads them.
void BM_Floor_ReadRegisters(benchmark::State& state) {
  B();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int n = 0; n < kRegisters; ++n) {
      TCheckFile f;
      f.Init(Books::Path(n), false);
      const int32_t count = f.Count();
      for (int32_t first = 0; first < count; first += 4096)
        bytes += f.ReadBytes(first, std::min(4096, count - first)).size();
      f.Done();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// The spending window's drawing: the lists, the books with every record's category, the
// table and its lines.
void BM_SpendingReport(benchmark::State& state) {
  B();
  for (auto _ : state) {
    const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
    const data::TBooks books =
        data::ReadBooks(data::BookRegisters(DataDir), data::TRuleEngine(lists.Rules));
    const data::TSpendingTable table =
        data::BuildSpending(books, lists, data::LatestMonths(books, 4));
    benchmark::DoNotOptimize(SpendingLines(table).size());
  }
}

// `tallywick report categories`: the same, the registers read through a copy taken without
// their locks (the export's snapshot), so it is whole while the screens hold them.
void BM_SpendingReportFromSnapshot(benchmark::State& state) {
  B();
  for (auto _ : state) {
    const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
    const std::vector<data::TBookRegister> regs = data::BookRegisters(DataDir);
    std::vector<sys::SnapshotFile> copies;
    for (const data::TBookRegister& r : regs) copies.push_back({r.Path, 0, {}});
    if (sys::TakeSnapshot(copies, DataDir) != 0) state.SkipWithError("the books kept changing");
    const data::TBooks books = data::ReadBooks(regs, copies, data::TRuleEngine(lists.Rules));
    const data::TSpendingTable table =
        data::BuildSpending(books, lists, data::LatestMonths(books, 4));
    benchmark::DoNotOptimize(SpendingLines(table).size());
  }
}

void BM_TogglePaid(benchmark::State& state) {
  B();
  bench_support::SyncChoice sync(state);
  TCheckFile f;
  f.Init(Books::Path(0), false);
  for (auto _ : state) {
    TCheckRec r;
    f.Read(kRecords / 2, r);
    r.Paid = r.Paid == 0 ? 1 : 0;
    f.Write(kRecords / 2, r);
  }
  f.Done();
}

void BM_SetOwnCategory(benchmark::State& state) {
  B();
  bench_support::SyncChoice sync(state);
  TCheckFile f;
  f.Init(Books::Path(0), false);
  bool food = false;
  for (auto _ : state) {
    food = !food;
    f.SetOwnCategory(kRecords / 2, food ? "Food" : "Home");
  }
  f.Done();
}

}  // namespace

BENCHMARK(BM_Floor_ReadRegisters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendingReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendingReportFromSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TogglePaid)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetOwnCategory)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
