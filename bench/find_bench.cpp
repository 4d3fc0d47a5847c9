// Find on a register of 32,767 records, from the file, for what no record holds (the search
// reads every record and finds nothing), against its floor: the same file read once,
// through the same file object in one call, and with one read(2).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/check_file.h"
#include "store/transaction.h"
#include "tests/support/scratch_dir.h"
#include "ui/register_find.h"

namespace {

constexpr int32_t kRecords = 32767;

// A register file for the whole run, removed at exit.
class BenchRegister {
 public:
  BenchRegister() : path_(dir_.Path() + "/FIND.CKB") {
    TCheckFile file;
    file.Init(path_, true);
    {
      store::Transaction laying;  // one operation, not one per record
      double balance = 0;
      for (int32_t i = 0; i < kRecords; ++i) {
        TCheckRec r;
        r.Year = static_cast<uint16_t>(1990 + i / 4000);
        r.Month = static_cast<uint16_t>(1 + i % 12);
        r.Day = static_cast<uint16_t>(1 + i % 28);
        r.TransType = static_cast<uint16_t>(i % 7);
        r.CheckNum = static_cast<int16_t>(i % 3 == 0 ? 0 : i % 10000);
        r.Description = "Payee number " + std::to_string(i);
        const double amount = (i % 7 == 6 ? 1 : -1) * (i % 1000 + 0.25);
        balance += amount;
        r.Amount = Real48::FromDouble(amount);
        r.Balance = Real48::FromDouble(balance);
        file.Append(r);
      }
    }
    file.Done();
  }
  const std::string& Path() const { return path_; }

 private:
  ScratchDir dir_{"tw_find_bench_"};
  std::string path_;
};

const BenchRegister& Register() {
  static const BenchRegister r;
  return r;
}

// Searches that read every record and match none: a text alone (each description is
// scanned), and a text with an amount and dates (the amount turns most records away).
TFindCriteria NothingMatches(int64_t which) {
  const TFindTexts texts = which == 0
                               ? TFindTexts{"no such payee", "", "", "", ""}
                               : TFindTexts{"no such payee", "12.34", "", "1/1/1900", "12/31/2099"};
  TFindCriteria c;
  if (!ReadFindCriteria(texts, false, c).empty()) std::abort();
  return c;
}

void BM_FindNothing(benchmark::State& state) {
  TCheckFile file;
  file.Init(Register().Path(), false);
  const TRecordMatcher matcher(NothingMatches(state.range(0)), kCheckRegisterLayout);
  const auto read = [&file](int32_t first, int32_t n) { return file.ReadBytes(first, n); };
  for (auto _ : state) {
    const TFindResult r = FindNextRecord(file.Count(), 0, read, kCheckRegisterLayout, matcher);
    if (r.Position >= 0) std::abort();
    benchmark::DoNotOptimize(r);
  }
  file.Done();
  state.SetBytesProcessed(state.iterations() * kRecords * static_cast<int64_t>(TCheckRec::kSize));
}
BENCHMARK(BM_FindNothing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: every record's bytes through the same file object, in one call.
void BM_FloorReadOnce(benchmark::State& state) {
  TCheckFile file;
  file.Init(Register().Path(), false);
  for (auto _ : state) benchmark::DoNotOptimize(file.ReadBytes(0, file.Count()));
  file.Done();
  state.SetBytesProcessed(state.iterations() * kRecords * static_cast<int64_t>(TCheckRec::kSize));
}
BENCHMARK(BM_FloorReadOnce)->Unit(benchmark::kMillisecond);

// Below that: the file's bytes with one read(2), no record file at all.
void BM_FloorRawRead(benchmark::State& state) {
  const int fd = open(Register().Path().c_str(), O_RDONLY);
  std::vector<char> buf(static_cast<std::size_t>(kRecords) * TCheckRec::kSize);
  for (auto _ : state) benchmark::DoNotOptimize(pread(fd, buf.data(), buf.size(), 0));
  close(fd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_FloorRawRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
