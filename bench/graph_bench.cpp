// The graph window's drawing of a 32,767-record register, from its file as the view reads it,
// against the floor: the same file read once, a block at a time, touching one byte of each
// record.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "store/transaction.h"
#include "tests/support/scratch_dir.h"
#include "ui/graph_text.h"

namespace {

constexpr int32_t kRecords = 32767;
constexpr int kWidth = 78;  // the first window's interior
constexpr int kHeight = 21;

const std::string& TempDir() {
  static const ScratchDir dir("tw_graph_bench_");
  return dir.Path();
}

// Ten years of checks, about 270 a month.
class CheckRegister {
 public:
  CheckRegister() : path_(TempDir() + "/BENCH.CKB") {
    file.Init(path_, true);
    store::Transaction laying;  // one operation, not one per record
    for (int32_t i = 0; i < kRecords; ++i) {
      TCheckRec r;
      r.Year = static_cast<uint16_t>(1990 + i * 10 / kRecords);
      r.Month = static_cast<uint16_t>(1 + i * 120 / kRecords % 12);
      r.Day = static_cast<uint16_t>(1 + i % 28);
      r.Description = "Payee number " + std::to_string(i);
      r.Amount = Real48::FromDouble((i % 7 == 6 ? 6 : -1) * (i % 1000 + 0.25));
      file.Append(r);
    }
  }
  ~CheckRegister() {
    file.Done();
    unlink(path_.c_str());
  }
  TRecordBytesRead Reader() {
    return [this](int32_t first, int32_t n) { return file.ReadBytes(first, n); };
  }
  TCheckFile file;

 private:
  std::string path_;
};

void BM_CheckbookGraphFromFile(benchmark::State& state) {
  CheckRegister reg;
  for (auto _ : state) {
    const TGraphData graph = CheckbookGraph(reg.file.Count(), reg.Reader());
    benchmark::DoNotOptimize(GraphPicture(graph, kWidth, kHeight));
  }
}
BENCHMARK(BM_CheckbookGraphFromFile)->Unit(benchmark::kMillisecond);

// Five cards sharing the transactions, each month of ten years.
void BM_CardGraphsFromFile(benchmark::State& state) {
  const std::string cardPath = TempDir() + "/CREDIT.CRD";
  const std::string transPath = TempDir() + "/CARDTRAN.CRD";
  TCardFile cards;
  TCardTransFile trans;
  cards.Init(cardPath, true);
  trans.Init(transPath, true);
  {
    store::Transaction laying;
    for (int c = 0; c < 5; ++c) {
      TCardRec card;
      card.Description = "Card " + std::to_string(c);
      card.CreditLimit = Real48::FromDouble(c % 2 == 0 ? 5000 : 0);
      cards.Append(card);
    }
    for (int32_t i = 0; i < kRecords; ++i) {
      TCardTransRec r;
      r.CardNo = static_cast<int16_t>(i * 5 / kRecords);  // in card order, as the file keeps
      r.Year = static_cast<uint16_t>(1990 + i % 10);
      r.Month = static_cast<uint16_t>(1 + i % 12);
      r.Day = 1;
      r.Amount = Real48::FromDouble(-(i % 500 + 0.5));
      trans.Write(i, r);
    }
  }
  for (auto _ : state) {
    const std::vector<TGraphData> graphs = CardGraphs(
        trans.Count(), [&](int32_t first, int32_t n) { return trans.ReadBytes(first, n); },
        cards.Count(), [&](int32_t first, int32_t n) { return cards.ReadBytes(first, n); });
    benchmark::DoNotOptimize(GraphPicture(graphs.front(), kWidth, kHeight));
  }
  trans.Done();
  cards.Done();
  unlink(transPath.c_str());
  unlink(cardPath.c_str());
}
BENCHMARK(BM_CardGraphsFromFile)->Unit(benchmark::kMillisecond);

// The floor: the register's records read once, block by block, one byte of each looked at.
void BM_Floor(benchmark::State& state) {
  CheckRegister reg;
  for (auto _ : state) {
    unsigned sum = 0;
    ForEachRecordBytes(reg.file.Count(), TCheckRec::kSize, reg.Reader(),
                       [&sum](const uint8_t* rec) { sum += rec[0]; });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
