// Every operation on the record files at 32,767 records, measured from the files as the
// program runs it, each beside its floor: reading the file once and writing it once (for a
// report: reading the register once and writing the report's bytes once). Each operation
// runs with fsync:1 (durable, as the program runs) and fsync:0 (syncs skipped): the
// difference is the cost of durability.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger_app.h"
#include "bench/register_files.h"
#include "bench/sync_choice.h"
#include "cards/card_listing_text.h"
#include "cards/card_maintenance.h"
#include "cardtrans/card_trans_report_text.h"
#include "checkbook/checkbook_report_text.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/sum_checks.h"
#include "sys/env.h"
#include "sys/printer.h"
#include "tests/support/scratch_dir.h"
#include "tv/drivers/headless_driver.h"
#include "ui/report_page.h"

namespace {

constexpr int32_t kRecords = bench_support::kRegisterRecords;
constexpr int kCards = 10;

using bench_support::Put;
using bench_support::RegisterCheck;
using bench_support::SaveSynced;
using bench_support::SyncChoice;

class Fixture {
 public:
  Fixture() {
    std::filesystem::create_directory(dir_.File("CHKFILES"));
    ProgramPath = dir_.File("tallywick");
    DataDir = DataDirFor(ProgramPath);
    Real48 balance;
    for (int32_t k = 0; k < kRecords; ++k) {
      TCheckRec r = RegisterCheck(k);
      balance += r.Amount;
      r.Balance = balance;
      Put(checks, r);
      r.Balance = Real48();  // stale: a rebalance rewrites every record
      Put(staleChecks, r);
    }
    for (int32_t k = 0; k < kRecords; ++k) {
      // Card 0 holds the first record only: a new card-0 transaction moves all the others.
      TCardTransRec t;
      t.Description = "Purchase";
      t.Year = 1992;
      t.Month = 6;
      t.Day = 1;
      t.TransType = ttPurchase;
      t.CardNo = static_cast<int16_t>(k == 0 ? 0 : 1 + k % (kCards - 1));
      t.Amount = Real48::FromDouble(-(k % 50) * 2.5);
      t.Running = Real48::FromDouble(-1.0);
      Put(mixedTrans, t);
      t.CardNo = 0;
      Put(oneCardTrans, t);
      // Ten cards in their runs, each run's dates as scattered as the checkbook's.
      const TCheckRec dated = RegisterCheck(k);
      t.CardNo = static_cast<int16_t>(k * kCards / kRecords);
      t.Year = dated.Year;
      t.Month = dated.Month;
      t.Day = dated.Day;
      Put(scatteredTrans, t);
    }
    for (int i = 0; i < kCards; ++i)
      Put(cards, CardFromTexts("Card", i == 0 ? "" : "1000", "Bank"));
    for (int32_t i = 0; i < kRecords; ++i) Put(manyCards, CardFromTexts("Card", "2500", "Bank"));
  }
  std::string CheckPath() const { return DataDir + "/BIG.CKB"; }
  std::string Path(const char* name) const { return DataDir + "/" + name; }

  std::vector<uint8_t> checks, staleChecks, mixedTrans, oneCardTrans, scatteredTrans, cards,
      manyCards;

 private:
  ScratchDir dir_{"tw_bench_"};
};

Fixture& F() {
  static Fixture f;
  return f;
}

// ---- Floors: one read of the whole file and one write of it, straight system calls ----

void RawFloor(benchmark::State& state, const std::string& path, const std::vector<uint8_t>& bytes) {
  SaveSynced(path, bytes);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  std::vector<uint8_t> buf(bytes.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(::pread(fd, buf.data(), buf.size(), 0));
    benchmark::DoNotOptimize(::pwrite(fd, buf.data(), buf.size(), 0));
    if (state.range(0) == 1) ::fdatasync(fd);
  }
  ::close(fd);
}

void BM_Floor_CheckFile(benchmark::State& state) {
  RawFloor(state, F().CheckPath(), F().checks);
}
void BM_Floor_TransFile(benchmark::State& state) {
  RawFloor(state, F().Path("CARDTRAN.CRD"), F().mixedTrans);
}

// ---- Operations, each on the file as the program finds it ----

// Another register window, open while the operations run, as in a session: the program
// keeps its journal file while any record file is open, so the first operation makes it and
// the next ones write into it. BM_CheckDelete_FirstOfSession measures without one.
class OpenWindow {
 public:
  OpenWindow() {
    F();  // the folders exist
    std::vector<uint8_t> one;
    Put(one, TCheckRec());
    SaveSynced(Path(), one);
    if (window_.Init(Path(), false) != 0) std::exit(1);
  }
  ~OpenWindow() { window_.Done(); }

 private:
  static std::string Path() { return DataDir + "/WINDOW.CKB"; }
  TCheckFile window_;
};

// Runs `op` once per iteration on freshly laid files; `lay` is not timed (the opening of
// the files, which the program does once per window, is).
template <typename Lay, typename Op>
void Fresh(benchmark::State& state, Lay lay, Op op, bool session = true) {
  std::optional<OpenWindow> window;
  if (session) window.emplace();
  for (auto _ : state) {
    state.PauseTiming();
    lay();
    state.ResumeTiming();
    op();
  }
}

// Deletes the first record of the large register; `sumCheck` runs first the check the
// Delete command makes (one more read of the file and of the chain of sums); `session`
// keeps another window open, as above.
void DeleteFirst(benchmark::State& state, bool sumCheck, bool session) {
  SyncChoice sync(state);
  Fresh(
      state, [] { SaveSynced(F().CheckPath(), F().checks); },
      [sumCheck] {
        TCheckFile f;
        f.Init(F().CheckPath(), false);
        if (!sumCheck || CheckDeleteFits(f, 0)) f.Delete(0);
        f.Done();
      },
      session);
}

void BM_CheckDelete(benchmark::State& state) {
  DeleteFirst(state, false, true);
}
void BM_CheckDelete_WithItsSumCheck(benchmark::State& state) {
  DeleteFirst(state, true, true);
}
// With no other file open: the operation makes the journal file, which is let go when its
// register closes.
void BM_CheckDelete_FirstOfSession(benchmark::State& state) {
  DeleteFirst(state, false, false);
}

void BM_CheckRebalance(benchmark::State& state) {
  SyncChoice sync(state);
  Fresh(
      state, [] { SaveSynced(F().CheckPath(), F().staleChecks); },
      [] {
        TCheckFile f;
        f.Init(F().CheckPath(), false);
        f.Rebalance(0);
        f.Done();
      });
}

// Sort by Date on a register entered out of date order: every record moves and is
// rebalanced. Its floor is BM_CheckRebalance, which rewrites every balance in place.
void BM_CheckSortByDate(benchmark::State& state) {
  SyncChoice sync(state);
  std::vector<int32_t> order;
  Fresh(
      state, [] { SaveSynced(F().CheckPath(), F().checks); },
      [&] {
        TCheckFile f;
        f.Init(F().CheckPath(), false);
        f.SortByDate(order);
        f.Done();
      });
}

void LayCards(const std::vector<uint8_t>& trans) {
  SaveSynced(CardFileName(), F().cards);
  SaveSynced(CardTransFileName(), trans);
}

void BM_TransInsert(benchmark::State& state) {
  SyncChoice sync(state);
  TCardTransRec t;
  t.Description = "New";
  t.CardNo = 0;
  t.Amount = Real48::FromDouble(-12.5);
  Fresh(
      state, [] { LayCards(F().mixedTrans); },
      [&] {
        TCardTransFile f;
        f.Init(CardTransFileName(), false);
        f.Insert(t);
        f.Done();
      });
}

void BM_TransRebalance(benchmark::State& state) {
  SyncChoice sync(state);
  Fresh(
      state, [] { LayCards(F().oneCardTrans); },
      [] {
        TCardTransFile f;
        f.Init(CardTransFileName(), false);
        f.Rebalance(0);
        f.Done();
      });
}

// Each of ten cards' runs put in date order and every card rebalanced; its floor is
// BM_TransRebalance.
void BM_TransSortByDate(benchmark::State& state) {
  SyncChoice sync(state);
  std::vector<int32_t> order;
  Fresh(
      state, [] { LayCards(F().scatteredTrans); },
      [&] {
        TCardTransFile f;
        f.Init(CardTransFileName(), false);
        if (f.SortByDate(order) != 0) std::exit(1);
        f.Done();
      });
}

// A card maintenance operation on the card file as the card dialog holds it; the operation
// opens the transaction file itself.
template <typename Op>
void OnCards(benchmark::State& state, Op op) {
  SyncChoice sync(state);
  Fresh(
      state, [] { LayCards(F().oneCardTrans); },
      [&] {
        TCardFile cards;
        TCardTransFile scratch;
        cards.Init(CardFileName(), false);
        op(cards, scratch);
        cards.Done();
      });
}

void BM_DeleteCard(benchmark::State& state) {
  OnCards(state, [](TCardFile& cards, TCardTransFile& trans) { RemoveCard(cards, trans, 0); });
}

void BM_LimitSwitch(benchmark::State& state) {
  OnCards(state, [](TCardFile& cards, TCardTransFile& trans) {
    UpdateCard(cards, trans, 0, CardFromTexts("Card", "5000", "Bank"));
  });
}

// ---- Reports, printed to LPT1.TXT from the files ----

const TDateRange kAll = DateRangeFromTexts("", "", "", "", "", "");

void PrintCheckbook(TCheckFile& f) {
  TPrinterSink sink;
  WriteCheckbookReport(sink, kAll, "BIG.CKB", f.Count(),
                       [&](int32_t first, int32_t n) { return f.ReadBytes(first, n); });
}
void PrintCardTrans(TCardTransFile& t, TCardFile& c) {
  TPrinterSink sink;
  WriteCardTransReport(
      sink, kAll, "CARDTRAN.CRD", t.Count(),
      [&](int32_t first, int32_t n) { return t.ReadBytes(first, n); },
      [&](int32_t i, TCardRec& r) { c.Read(i, r); });
}
void PrintListing(TCardFile& c) {
  TPrinterSink sink;
  WriteCardListing(sink, c.Count(),
                   [&](int32_t first, int32_t n) { return c.ReadBytes(first, n); });
}

std::string Printer() {
  return F().Path("LPT1.TXT");
}

// Each report: opening its files and printing, as the report command does.
template <typename Lay, typename Print>
void Report(benchmark::State& state, Lay lay, Print print) {
  lay();
  sys::Lpt1().Bind(Printer());
  for (auto _ : state) {
    state.PauseTiming();
    (void)!::truncate(Printer().c_str(), 0);
    state.ResumeTiming();
    print();
  }
  sys::Lpt1().Bind("");
}

void BM_Report_Checkbook(benchmark::State& state) {
  Report(
      state, [] { SaveSynced(F().CheckPath(), F().checks); },
      [] {
        TCheckFile f;
        f.Init(F().CheckPath(), false);
        PrintCheckbook(f);
        f.Done();
      });
}

void BM_Report_CardTrans(benchmark::State& state) {
  Report(
      state, [] { LayCards(F().mixedTrans); },
      [] {
        TCardTransFile t;
        TCardFile c;
        t.Init(CardTransFileName(), false);
        c.Init(CardFileName(), false);
        PrintCardTrans(t, c);
        c.Done();
        t.Done();
      });
}

void BM_Report_CardListing(benchmark::State& state) {
  Report(
      state, [] { SaveSynced(CardFileName(), F().manyCards); },
      [] {
        TCardFile c;
        c.Init(CardFileName(), false);
        PrintListing(c);
        c.Done();
      });
}

// The report floor: the register read once and the report's bytes written once.
template <typename Lay, typename Print>
void ReportFloor(benchmark::State& state, Lay lay, Print print, const std::string& register_) {
  lay();
  sys::Lpt1().Bind(Printer());
  (void)!::truncate(Printer().c_str(), 0);
  print();
  sys::Lpt1().Bind("");
  std::ifstream in(Printer(), std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int reg = ::open(register_.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint8_t> buf(static_cast<std::size_t>(std::filesystem::file_size(register_)));
  const int out = ::open(Printer().c_str(), O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    benchmark::DoNotOptimize(::pread(reg, buf.data(), buf.size(), 0));
    (void)!::ftruncate(out, 0);
    benchmark::DoNotOptimize(::pwrite(out, report.data(), report.size(), 0));
  }
  ::close(out);
  ::close(reg);
  state.counters["report_bytes"] = static_cast<double>(report.size());
}

void BM_ReportFloor_Checkbook(benchmark::State& state) {
  ReportFloor(
      state, [] { SaveSynced(F().CheckPath(), F().checks); },
      [] {
        TCheckFile f;
        f.Init(F().CheckPath(), false);
        PrintCheckbook(f);
        f.Done();
      },
      F().CheckPath());
}

void BM_ReportFloor_CardTrans(benchmark::State& state) {
  ReportFloor(
      state, [] { LayCards(F().mixedTrans); },
      [] {
        TCardTransFile t;
        TCardFile c;
        t.Init(CardTransFileName(), false);
        c.Init(CardFileName(), false);
        PrintCardTrans(t, c);
        c.Done();
        t.Done();
      },
      CardTransFileName());
}

void BM_ReportFloor_CardListing(benchmark::State& state) {
  ReportFloor(
      state, [] { SaveSynced(CardFileName(), F().manyCards); },
      [] {
        TCardFile c;
        c.Init(CardFileName(), false);
        PrintListing(c);
        c.Done();
      },
      CardFileName());
}

// ---- Opening a register and drawing its first screen (headless, 80 x 25) ----

void BM_OpenRegister(benchmark::State& state) {
  SaveSynced(F().CheckPath(), F().checks);
  const std::string start = std::filesystem::current_path().string();
  THeadlessDriver::FailureHook = [](const std::string& what) {
    std::fprintf(stderr, "headless driver: %s\n", what.c_str());
    std::abort();
  };
  for (auto _ : state) {
    auto driver = std::make_unique<THeadlessDriver>(80, 25);
    driver->Key(kbEnter);  // the About box
    std::chrono::steady_clock::time_point t0, t1;
    driver->Then([&] { t0 = std::chrono::steady_clock::now(); });
    driver->Key(kbF2).Type("BIG.CKB").Key(kbEnter);
    driver->Then([&] { t1 = std::chrono::steady_clock::now(); });
    {
      TLedgerApp app(std::move(driver));
      app.Run();
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    std::filesystem::current_path(start);
  }
}

}  // namespace

BENCHMARK(BM_Floor_CheckFile)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDelete)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDelete_WithItsSumCheck)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDelete_FirstOfSession)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckRebalance)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSortByDate)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRegister)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_TransFile)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransInsert)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransRebalance)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransSortByDate)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteCard)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitSwitch)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFloor_Checkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_Checkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFloor_CardTrans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_CardTrans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFloor_CardListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_CardListing)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
