// Categories at the size of real books: the spending report of nine checkbooks of 32,767
// records each with 200 rules (as the window reads the books, and as the command line reads
// them through a snapshot), beside reading those files once (goal: within 3x), and setting
// one record's own category beside a Toggle Paid of the same register (goal: within 3x).
// fsync:1 is the program as it runs; fsync:0 skips the syncs.
//
// The report is measured on two kinds of books (the argument "payees"):
// 0: every record of a register has a description of its own ("Payee number 12345"), and
//    the nine registers repeat each other: the worst case for matching each distinct
//    description once.
// 1: a register as people keep one: some 1,400 payees ("SAFEWAY #0441", "SHELL OIL 5744")
//    met again and again, the common ones most, and a few texts met once (transfer
//    references); rules in lower case for upper-case texts, some for one register or type.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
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
// As the report reads the books: the sums, no listing of the records.
constexpr data::TBookReading kSums{.List = false};

// Rules that take some records and miss most: a part of the description, a "*" pattern, a
// limit to one register or one type.
std::vector<data::TCategoryRule> NumberRules() {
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
  return rules;
}

struct Merchant {
  const char* Text;      // as the bank writes it
  const char* Pattern;   // as a user writes the rule
  const char* Category;  // what the rule gives
  int Stores;            // numbered branches ("#0441"); 0: one text only
  uint16_t Type;         // the check type its records have
};

const Merchant kMerchants[] = {
    {"SAFEWAY", "safeway", "Food:Groceries", 40, 1},
    {"TRADER JOES", "trader joe", "Food:Groceries", 30, 1},
    {"WHOLE FOODS", "whole foods", "Food:Groceries", 25, 1},
    {"KROGER", "kroger", "Food:Groceries", 40, 1},
    {"COSTCO WHSE", "costco", "Food:Groceries", 20, 1},
    {"STARBUCKS", "starbucks", "Food:Coffee", 60, 1},
    {"MCDONALDS", "mcdonald", "Food:Eating out", 60, 1},
    {"CHIPOTLE", "chipotle", "Food:Eating out", 40, 1},
    {"DOMINOS", "domino*", "Food:Eating out", 20, 1},
    {"SHELL OIL", "shell*", "Car:Fuel", 60, 1},
    {"CHEVRON", "chevron", "Car:Fuel", 50, 1},
    {"EXXONMOBIL", "*exxon*", "Car:Fuel", 40, 1},
    {"JIFFY LUBE", "jiffy lube", "Car:Service", 10, 1},
    {"AMAZON MKTPLACE", "amazon", "Shopping", 0, 1},
    {"AMAZON.COM", "amazon", "Shopping", 0, 1},
    {"TARGET", "target", "Shopping", 40, 1},
    {"WALMART", "walmart", "Shopping", 50, 1},
    {"HOME DEPOT", "home depot", "Home:Repairs", 30, 1},
    {"LOWES", "lowe*", "Home:Repairs", 30, 1},
    {"IKEA", "ikea", "Home:Furniture", 5, 1},
    {"CVS PHARMACY", "cvs", "Health:Pharmacy", 40, 1},
    {"WALGREENS", "walgreen", "Health:Pharmacy", 40, 1},
    {"DR SMITH DDS", "dds", "Health:Dentist", 0, 1},
    {"NETFLIX.COM", "netflix", "Fun:Streaming", 0, 1},
    {"SPOTIFY", "spotify", "Fun:Streaming", 0, 1},
    {"AMC THEATRES", "amc*", "Fun:Cinema", 10, 1},
    {"STEAM GAMES", "steam", "Fun:Games", 0, 1},
    {"UBER TRIP", "uber", "Travel:Taxi", 0, 1},
    {"LYFT RIDE", "lyft", "Travel:Taxi", 0, 1},
    {"DELTA AIR", "delta air", "Travel:Flights", 0, 1},
    {"MARRIOTT", "marriott", "Travel:Hotels", 20, 1},
    {"CITY WATER", "city water", "Home:Utilities", 0, 1},
    {"PG&E", "pg&e", "Home:Utilities", 0, 1},
    {"COMCAST", "comcast", "Home:Internet", 0, 1},
    {"VERIZON WIRELESS", "verizon", "Home:Phone", 0, 1},
    {"STATE FARM INS", "state farm", "Insurance", 0, 1},
    {"GEICO", "geico", "Insurance", 0, 1},
    {"OAK ST APTS RENT", "*rent", "Home:Rent", 0, 1},
    {"ACME PAYROLL", "payroll", "Income:Salary", 0, 6},
    {"INTEREST PAID", "interest", "Income:Interest", 0, 6},
    {"ATM WITHDRAWAL", "atm", "Cash", 30, 3},
    {"MONTHLY SVC FEE", "svc fee", "Bank:Fees", 0, 4},
    {"VISA PAYMENT", "visa", "Card", 0, 2},
    {"CHURCH DONATION", "donation", "Gifts", 0, 1},
    {"PETCO", "petco", "Pets", 15, 1},
    {"BARNES NOBLE", "barnes", "Books", 10, 1},
    {"GYM MEMBERSHIP", "gym", "Health:Gym", 0, 1},
    {"SCHOOL LUNCH", "school", "Kids:School", 0, 1},
    {"TOYS R US", "toys", "Kids:Toys", 10, 1},
    {"USPS", "usps", "Office:Postage", 20, 1},
};
constexpr int kMerchantCount = sizeof kMerchants / sizeof kMerchants[0];

// Every payee text of the pool: each merchant, and each of its numbered branches.
std::vector<std::pair<std::string, int>> PayeePool() {
  std::vector<std::pair<std::string, int>> pool;
  for (int m = 0; m < kMerchantCount; ++m) {
    const Merchant& mc = kMerchants[m];
    if (mc.Stores == 0) pool.emplace_back(mc.Text, m);
    for (int s = 0; s < mc.Stores; ++s) {
      char text[32];
      std::snprintf(text, sizeof text, "%s #%04d", mc.Text, 100 + 37 * s);
      pool.emplace_back(std::string(text).substr(0, 20), m);
    }
  }
  return pool;
}

// Record k of register `book`: a payee of the pool, the first merchants the most often.
TCheckRec PayeeCheck(int book, int32_t k, std::mt19937& random,
                     const std::vector<std::pair<std::string, int>>& pool) {
  TCheckRec r = bench_support::RegisterCheck(k);
  if (random() % 25 == 0) {  // a text met once
    r.Description = "XFER REF " + std::to_string(book * 1000000 + k);
    r.TransType = 5;
    return r;
  }
  // The square of a uniform draw: low indices, the common payees, come up most.
  const double u = std::uniform_real_distribution<double>(0, 1)(random);
  const auto& [text, merchant] =
      pool[static_cast<std::size_t>(u * u * static_cast<double>(pool.size()))];
  r.Description = text;
  r.TransType = kMerchants[merchant].Type;
  return r;
}

// 200 rules for the payee pool: a branch for one register first, the merchants, then the
// rules for texts no record has.
std::vector<data::TCategoryRule> PayeeRules() {
  std::vector<data::TCategoryRule> rules;
  for (int k = 0; k < 60; ++k) {
    const Merchant& mc = kMerchants[k % kMerchantCount];
    data::TCategoryRule r;
    r.Category = std::string(mc.Category) + " (branch)";
    char branch[16];
    std::snprintf(branch, sizeof branch, " #%04d", 100 + 37 * (k % 7));
    r.Pattern = std::string(mc.Pattern) + branch;
    r.Register = "BOOK" + std::to_string(k % kRegisters) + ".CKB";
    rules.push_back(r);
  }
  for (const uint16_t type : {uint16_t{3}, uint16_t{4}, uint16_t{6}}) {
    data::TCategoryRule r;
    r.Category = type == 3 ? "Cash" : type == 4 ? "Bank:Fees" : "Income:Other";
    r.Pattern = "*";
    r.TypeKind = data::RegisterKind::Checkbook;
    r.Type = type;
    rules.push_back(r);
  }
  for (const Merchant& mc : kMerchants) rules.push_back({mc.Category, mc.Pattern, {}, {}, 0, {}});
  for (int k = 0; rules.size() < kRules; ++k) {
    data::TCategoryRule r;
    r.Category = "Other:Club " + std::to_string(k);
    r.Pattern = k % 2 == 0 ? "club dues " + std::to_string(k) : "*lodge " + std::to_string(k) + "*";
    rules.push_back(r);
  }
  return rules;
}

class Books {
 public:
  explicit Books(bool payees) {
    DataDir = dir_.Path();
    const std::vector<std::pair<std::string, int>> pool = PayeePool();
    std::mt19937 random(26);
    for (int n = 0; n < kRegisters; ++n) {
      std::vector<uint8_t> bytes;
      Real48 balance;
      for (int32_t k = 0; k < kRecords; ++k) {
        TCheckRec r = payees ? PayeeCheck(n, k, random, pool) : bench_support::RegisterCheck(k);
        balance += r.Amount;
        r.Balance = balance;
        bench_support::Put(bytes, r);
      }
      bench_support::SaveSynced(Path(n), bytes, 0600);
    }
    std::string why;
    if (data::SaveRules(DataDir, payees ? PayeeRules() : NumberRules(), why) != 0) std::exit(1);
    TCheckFile f;
    f.Init(Path(0), false);
    for (int32_t k = 0; k < 100; ++k) f.SetOwnCategory(k * 300, "Own " + std::to_string(k));
    f.Done();
  }
  std::string Dir() const { return dir_.Path(); }
  static std::string Path(int n) { return DataDir + "/BOOK" + std::to_string(n) + ".CKB"; }

 private:
  ScratchDir dir_;
};

// The books of a benchmark's first argument, made current.
Books& B(bool payees = false) {
  static Books numbers(false);
  static Books pool(true);
  Books& books = payees ? pool : numbers;
  DataDir = books.Dir();
  return books;
}

// The floor: every register's records read once, as a report reads them.
void BM_Floor_ReadRegisters(benchmark::State& state) {
  B(state.range(0) != 0);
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
  B(state.range(0) != 0);
  for (auto _ : state) {
    const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
    const data::TBooks books =
        data::ReadBooks(data::BookRegisters(DataDir), data::TRuleEngine(lists.Rules), kSums);
    const data::TSpendingTable table =
        data::BuildSpending(books, lists, data::LatestMonths(books, 4));
    benchmark::DoNotOptimize(SpendingLines(table).size());
  }
}

// `tallywick report categories`: the same, the registers read through a copy taken without
// their locks (the export's snapshot), so it is whole while the screens hold them.
void BM_SpendingReportFromSnapshot(benchmark::State& state) {
  B(state.range(0) != 0);
  for (auto _ : state) {
    const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
    const std::vector<data::TBookRegister> regs = data::BookRegisters(DataDir);
    std::vector<store::SnapshotFile> copies;
    copies.reserve(regs.size());
    for (const data::TBookRegister& r : regs) copies.push_back({r.Path, 0, {}});
    if (store::TakeSnapshot(copies, DataDir) != 0) state.SkipWithError("the books kept changing");
    const data::TBooks books = data::ReadBooks(regs, copies, data::TRuleEngine(lists.Rules), kSums);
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

BENCHMARK(BM_Floor_ReadRegisters)->ArgName("payees")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendingReport)->ArgName("payees")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendingReportFromSnapshot)
    ->ArgName("payees")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TogglePaid)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetOwnCategory)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
