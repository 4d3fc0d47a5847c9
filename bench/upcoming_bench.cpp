// The balance ahead of nine checkbooks and the card register with 200 schedules over a year,
// beside reading those registers once: the projection reads the schedules and what it
// needs of the registers, and should stay within 3 times one plain reading of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/upcoming_rules.h"
#include "bench/register_files.h"
#include "checkbook/check_entry_rules.h"
#include "common/globals.h"
#include "data/card_trans_file.h"
#include "data/schedule_file.h"
#include "sys/clock.h"
#include "tests/support/scratch_dir.h"

namespace {

// The fixture holds 9 x 3000 = 27,000 check records, plus another 3000 card transactions shared by
// the three cards. Both benchmarks run on these same files, so changing a size here moves both
// figures.
constexpr int kCheckbooks = 9;
constexpr int32_t kRecordsEach = 3000;
constexpr int kSchedules = 200;

std::string BookName(int b) {
  return "BOOK" + std::to_string(b) + ".CKB";
}

// Varies each field by a remainder of k, so the same k gives the same schedule on every run. For k
// = 19: 19 % 10 is 9, so it is a card purchase on card 1, in weeks, with interval 2 and amount 29.
// Of the 200 schedules, 20 go to cards and the rest are spread over the nine checkbooks.
TScheduleRec Schedule(int k) {
  TScheduleRec s;
  const bool card = k % 10 == 9;
  s.Register = card ? skCard : skCheckbook;
  s.Checkbook = card ? "" : BookName(k % kCheckbooks);
  s.CardNo = static_cast<int16_t>(k % 3);
  s.TransType = card ? uint16_t{ttPurchase} : uint16_t{k % 3 == 0 ? ctDeposit : ctWriteCheck};
  s.Description = "Schedule " + std::to_string(k);
  s.Amount = Real48::FromDouble(10 + k % 50);
  s.Freq = static_cast<uint8_t>(k % 2 == 0 ? sfMonths : sfWeeks);
  s.Interval = static_cast<uint16_t>(1 + k % 3);
  s.Weekday = static_cast<uint8_t>(k % 7);
  s.MonthDay = static_cast<uint8_t>(k % 32);
  s.First = {2026, static_cast<uint16_t>(1 + k % 12), 1};
  // The day before the date that Books fixes, and later than any First above, which falls in 2026.
  s.LastDone = {2027, 1, 3};
  return s;
}

// The data folder: nine checkbooks, three cards with their transactions, the schedules.
struct Books {
  ScratchDir dir{"tallywick-upcoming-"};
  Books() {
    DataDir = dir.Path();
    // Pinned so that the span projected does not depend on the day the benchmark runs.
    sys::SetFixedDate({2027, 1, 4});
    for (int b = 0; b < kCheckbooks; ++b) {
      std::vector<uint8_t> bytes;
      double balance = 0;
      for (int32_t k = 0; k < kRecordsEach; ++k) {
        TCheckRec r = bench_support::RegisterCheck(k);
        // RegisterCheck leaves the balance unset. The sum is kept in a double and converted anew
        // for each record.
        balance += r.Amount.ToDouble();
        r.Balance = Real48::FromDouble(balance);
        bench_support::Put(bytes, r);
      }
      bench_support::SaveSynced(dir.File(BookName(b)), bytes, 0600);
    }
    std::vector<uint8_t> cards;
    for (int c = 0; c < 3; ++c) {
      TCardRec card;
      card.Description = "Card " + std::to_string(c);
      card.CreditLimit = Real48::FromDouble(c == 2 ? 0 : 5000);
      bench_support::Put(cards, card);
    }
    bench_support::SaveSynced(dir.File("CREDIT.CRD"), cards, 0600);
    std::vector<uint8_t> trans;
    for (int32_t k = 0; k < kRecordsEach; ++k) {
      TCardTransRec t;
      // Gives each card one unbroken run of 1000: k = 999 gives card 0, k = 1000 card 1, k = 2999
      // card 2.
      t.CardNo = static_cast<int16_t>(k * 3 / kRecordsEach);
      t.Description = "Purchase";
      t.Year = 2026;
      t.Month = static_cast<uint16_t>(1 + k % 12);
      t.Day = static_cast<uint16_t>(1 + k % 28);
      t.TransType = ttPurchase;
      t.Amount = Real48::FromDouble(-1.5);
      t.Running = Real48::FromDouble(4000);
      bench_support::Put(trans, t);
    }
    bench_support::SaveSynced(dir.File("CARDTRAN.CRD"), trans, 0600);
    std::vector<TScheduleRec> recs;
    for (int k = 0; k < kSchedules; ++k) recs.push_back(Schedule(k));
    bench_support::SaveSynced(dir.File(kSchedulesName), EncodeSchedules(recs), 0600);
  }
};

// Built on the first call and kept until exit. Each benchmark calls it before its loop, which
// keeps the writing of the files out of the timing and lets either run alone.
Books& TheBooks() {
  static Books books;
  return books;
}

// Opening and closing each register is timed along with the reading.
void BM_ReadRegistersOnce(benchmark::State& state) {
  TheBooks();
  for (auto _ : state) {
    std::size_t n = 0;
    for (int b = 0; b < kCheckbooks; ++b) {
      TCheckFile f;
      f.Init(DataDir + "/" + BookName(b), false);
      n += f.ReadRange(0, f.Count()).size();
      f.Done();
    }
    TCardTransFile t;
    t.Init(CardTransFileName(), false);
    n += t.ReadRange(0, t.Count()).size();
    t.Done();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadRegistersOnce)->Unit(benchmark::kMillisecond);

void BM_ProjectAYear(benchmark::State& state) {
  TheBooks();
  for (auto _ : state) {
    TScheduleFile file;
    const TScheduleList list = file.Open(DataDir, false);
    file.Close();
    // The schedule file is already closed; from here the work uses the list it returned.
    const TRegisterBalances now = ReadBalances(list.Recs);
    const TProjection p = Project(list.Recs, now, Today(), 365);
    // Making the lines of text counts in the time too.
    benchmark::DoNotOptimize(UpcomingLines(p, 365).size());
    // Set inside the loop because p lives for one pass; the last pass's value is the one reported.
    state.counters["entries"] = static_cast<double>(p.Entries.size());
  }
}
BENCHMARK(BM_ProjectAYear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
