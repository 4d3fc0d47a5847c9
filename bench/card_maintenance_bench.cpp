// Card maintenance works record by record on disk: deleting a card walks and shifts the
// whole transaction file, changing a card between limit and no limit rewrites its
// transactions. These measure both on files of realistic and of maximal size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cards/card_maintenance.h"
#include "common/globals.h"
#include "store/transaction.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kCards = 8;

class Files {
 public:
  explicit Files(int transactions) {
    DataDir = dir_.Path();
    cards.Init(CardFileName(), true);
    for (int c = 0; c < kCards; ++c) cards.Append(CardFromTexts("d", "1000", "b"));
    TCardTransFile trans;
    trans.Init(CardTransFileName(), true);
    TCardTransRec rec;
    rec.Amount = Real48::FromDouble(-1.25);
    {
      store::Transaction laying;  // one operation, not one per record
      for (int i = 0; i < transactions; ++i) {
        rec.CardNo = static_cast<int16_t>(i * kCards / transactions);
        trans.Write(i, rec);
      }
    }
    trans.Done();
  }
  ~Files() { cards.Done(); }

 private:
  ScratchDir dir_{"tw_cardbench_"};  // first: it goes after the files in it are closed

 public:
  TCardFile cards;
  TCardTransFile scratch;
};

void BM_DeleteMiddleCard(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Files files(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    RemoveCard(files.cards, files.scratch, kCards / 2);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeleteMiddleCard)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_EditCardToNoLimit(benchmark::State& state) {
  Files files(static_cast<int>(state.range(0)));
  bool limit = false;
  for (auto _ : state) {
    UpdateCard(files.cards, files.scratch, 0, CardFromTexts("d", limit ? "1000" : "", "b"));
    limit = !limit;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EditCardToNoLimit)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
