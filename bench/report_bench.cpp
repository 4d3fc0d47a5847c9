// A report of 32,767 records printed to a file, against the floor: the same bytes written
// to the same file in one call.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardtrans/card_trans_report_text.h"
#include "checkbook/checkbook_report_text.h"
#include "store/transaction.h"
#include "sys/printer.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int32_t kRecords = 32767;

// One folder for the whole run, removed at exit.
const std::string& TempDir() {
  static const ScratchDir dir("tw_report_bench_");
  return dir.Path();
}

std::vector<TCheckRec> Checks() {
  std::vector<TCheckRec> recs(kRecords);
  double balance = 0;
  for (int32_t i = 0; i < kRecords; ++i) {
    TCheckRec& r = recs[static_cast<std::size_t>(i)];
    r.Year = static_cast<uint16_t>(1990 + i % 5);
    r.Month = static_cast<uint16_t>(1 + i % 12);
    r.Day = static_cast<uint16_t>(1 + i % 28);
    r.TransType = static_cast<uint16_t>(i % 7);
    r.CheckNum = static_cast<int16_t>(i % 3 == 0 ? 0 : i % 10000);
    r.Description = "Payee number " + std::to_string(i);
    const double amount = (i % 7 == 6 ? 1 : -1) * (i % 1000 + 0.25);
    balance += amount;
    r.Amount = Real48::FromDouble(amount);
    r.Balance = Real48::FromDouble(balance);
    r.Paid = static_cast<uint8_t>(i % 2);
  }
  return recs;
}

const TDateRange kAll = DateRangeFromTexts("", "", "", "", "", "");

// The report through the printer channel into `path`.
void PrintCheckbook(const std::vector<TCheckRec>& recs) {
  TPrinterSink sink;
  WriteCheckbookReport(sink, kAll, "BENCH.CKB", kRecords, EncodedRecords(recs));
}

void BM_CheckbookReport(benchmark::State& state) {
  const auto recs = Checks();
  const std::string path = TempDir() + "/LPT1.TXT";
  sys::Lpt1().Bind(path);
  for (auto _ : state) {
    (void)!truncate(path.c_str(), 0);
    PrintCheckbook(recs);
  }
  sys::Lpt1().Bind("");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRecords) * 80);
}
BENCHMARK(BM_CheckbookReport)->Unit(benchmark::kMillisecond);

// The same report read from a check register file, as the program does.
void BM_CheckbookReportFromFile(benchmark::State& state) {
  const auto recs = Checks();
  const std::string ckb = TempDir() + "/BENCH.CKB";
  TCheckFile file;
  file.Init(ckb, true);
  {
    store::Transaction laying;  // one operation, not one per record
    for (const auto& r : recs) file.Append(r);
  }
  const std::string path = TempDir() + "/LPT1.TXT";
  sys::Lpt1().Bind(path);
  for (auto _ : state) {
    (void)!truncate(path.c_str(), 0);
    TPrinterSink sink;
    WriteCheckbookReport(sink, kAll, ckb, file.Count(),
                         [&](int32_t first, int32_t n) { return file.ReadBytes(first, n); });
  }
  sys::Lpt1().Bind("");
  file.Done();
  unlink(ckb.c_str());
}
BENCHMARK(BM_CheckbookReportFromFile)->Unit(benchmark::kMillisecond);

// The floor: the bytes of that report written to the same file in one call.
void BM_Floor(benchmark::State& state) {
  const auto recs = Checks();
  const std::string path = TempDir() + "/FLOOR.TXT";
  sys::Lpt1().Bind(path);
  PrintCheckbook(recs);
  sys::Lpt1().Bind("");
  std::string bytes;
  {
    const int fd = open(path.c_str(), O_RDONLY);
    char buf[1 << 16];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    close(fd);
  }
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  for (auto _ : state) {
    (void)!ftruncate(fd, 0);
    benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
  }
  close(fd);
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
