/*
 * Sets up a temporary program directory, runs the application in it against a scripted screen
 * driver, and keeps what the screen showed at the end. The constructor points the program-wide
 * paths into that directory and makes the driver; Run then gives the driver to the application, so
 * the script and any fixed date must be set before it. While the application lives, screen queries
 * go to the driver through a borrowed pointer; afterwards they read copies of the rows and
 * colours. Record fixtures are written and read back through the data file objects or as raw
 * bytes, independently of Run.
 */
#include "tests/support/app_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ledger_app.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/io_result.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "tv/windows/window.h"

namespace tw_test {

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;

// A value that does not fit fails the test but does not stop it; the record is then built with
// whatever r holds.
Real48 MoneyFromDouble(double v) {
  Real48 r;
  EXPECT_TRUE(Real48::TryFromDouble(v, r)) << v << " is no Real48";
  return r;
}

// These variables are global to the process, so both the constructor and the destructor reset
// them: one test's state must not reach the next.
void ResetProgramState() {
  WindowInUse.fill(false);
  LastIOError = 0;
  OpenFailed = false;
  Selected = 0;
  sys::FetchIOResult();
}

// The error_code form does not throw; on failure the result is an empty string.
std::string CurrentDir() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

TCheckRec MakeCheck(int16_t checkNum, uint16_t transType, TDate date, std::string_view description,
                    double amount, double balance, bool paid) {
  TCheckRec r;
  r.Description = description;
  r.Year = date.Year;
  r.Month = date.Month;
  r.Day = date.Day;
  r.TransType = transType;
  r.CheckNum = checkNum;
  r.Amount = MoneyFromDouble(amount);
  r.Balance = MoneyFromDouble(balance);
  r.Paid = paid ? 1 : 0;
  return r;
}

TCardRec MakeCard(std::string_view description, std::string_view bankName, double creditLimit) {
  TCardRec r;
  r.Description = description;
  r.BankName = bankName;
  r.CreditLimit = MoneyFromDouble(creditLimit);
  return r;
}

TCardTransRec MakeCardTrans(int16_t cardNo, uint16_t transType, TDate date,
                            std::string_view description, double amount, double running) {
  TCardTransRec r;
  r.Description = description;
  r.Year = date.Year;
  r.Month = date.Month;
  r.Day = date.Day;
  r.CardNo = cardNo;
  r.TransType = transType;
  r.Amount = MoneyFromDouble(amount);
  r.Running = MoneyFromDouble(running);
  return r;
}

// Works on its own copy and returns it. Amounts 100, -30 and 5 give balances 100, 70 and 75;
// balances already in the records are overwritten.
std::vector<TCheckRec> WithRunningBalances(std::vector<TCheckRec> recs) {
  Real48 sum;
  for (auto& r : recs) {
    sum += r.Amount;
    r.Balance = sum;
  }
  return recs;
}

AppHarness::AppHarness() : savedCwd_(CurrentDir()) {
  ProgramPath = programDir_.File("tallywick");
  DataDir = DataDirFor(ProgramPath);
  StartDir.clear();
  ResetProgramState();
  driver_ = std::make_unique<THeadlessDriver>(kWidth, kHeight);
  // The hook is static, shared by all drivers, so the destructor has to clear it again.
  THeadlessDriver::FailureHook = [](const std::string& what) { ADD_FAILURE() << what; };
}

AppHarness::~AppHarness() {
  THeadlessDriver::FailureHook = nullptr;
  sys::ClearFixedDate();
  ResetProgramState();
  std::error_code ec;
  // Done in the destructor body because members are destroyed after it: the process has left the
  // temporary directory by the time programDir_ goes. A failure is ignored.
  std::filesystem::current_path(savedCwd_, ec);
}

// A directory that already exists is no error, so each writer can call this. ASSERT leaves only
// this function; the caller carries on.
void AppHarness::MakeDataDir() {
  std::error_code ec;
  std::filesystem::create_directories(DataDirPath(), ec);
  ASSERT_FALSE(ec) << ec.message();
}

std::string AppHarness::DataDirPath() const {
  return programDir_.File("CHKFILES");
}

std::string AppHarness::DataPath(std::string_view name) const {
  return DataDirPath() + "/" + std::string(name);
}

// "CREDIT.CRD" lands in the data directory, while a path starting with "/" is used unchanged.
std::string AppHarness::Resolve(std::string_view path) const {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return DataPath(path);
}

void AppHarness::WriteChecks(std::string_view name, const std::vector<TCheckRec>& recs) {
  MakeDataDir();
  TCheckFile f;
  ASSERT_EQ(f.Init(Resolve(name), true), 0) << name;
  for (const auto& r : recs) f.Append(r);
  f.Done();
  sys::FetchIOResult();
}

// ASSERT needs a function returning void, so a failed open is reported with ADD_FAILURE and yields
// an empty list.
std::vector<TCheckRec> AppHarness::ReadChecks(std::string_view name) {
  std::vector<TCheckRec> out;
  TCheckFile f;
  if (f.Init(Resolve(name), false) != 0) {
    sys::FetchIOResult();
    ADD_FAILURE() << "cannot open " << name;
    return out;
  }
  // Each record is read straight into the new last element; the count is taken once, before the
  // loop.
  for (int32_t i = 0, n = f.Count(); i < n; ++i) f.Read(i, out.emplace_back());
  f.Done();
  sys::FetchIOResult();
  return out;
}

void AppHarness::WriteCards(const std::vector<TCardRec>& recs) {
  MakeDataDir();
  TCardFile f;
  ASSERT_EQ(f.Init(DataPath("CREDIT.CRD"), true), 0);
  for (const auto& r : recs) f.Append(r);
  f.Done();
  sys::FetchIOResult();
}

std::vector<TCardRec> AppHarness::ReadCards() {
  std::vector<TCardRec> out;
  TCardFile f;
  if (f.Init(DataPath("CREDIT.CRD"), false) != 0) {
    sys::FetchIOResult();
    ADD_FAILURE() << "cannot open CREDIT.CRD";
    return out;
  }
  for (int32_t i = 0, n = f.Count(); i < n; ++i) f.Read(i, out.emplace_back());
  f.Done();
  sys::FetchIOResult();
  return out;
}

void AppHarness::WriteCardTrans(const std::vector<TCardTransRec>& recs) {
  // Raw records: Insert would reorder and the fixture must be exactly what the test says.
  std::string bytes;
  for (const auto& r : recs) {
    uint8_t buf[TCardTransRec::kSize];
    r.Encode(buf);
    bytes.append(reinterpret_cast<const char*>(buf), sizeof buf);
  }
  WriteBytes("CARDTRAN.CRD", bytes);
}

std::vector<TCardTransRec> AppHarness::ReadCardTrans() {
  std::vector<TCardTransRec> out;
  const std::string bytes = ReadBytes("CARDTRAN.CRD");
  // Only whole records are decoded: a file of two and a half records yields two, and the rest is
  // ignored without a failure.
  for (size_t at = 0; at + TCardTransRec::kSize <= bytes.size(); at += TCardTransRec::kSize)
    out.push_back(TCardTransRec::Decode(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  return out;
}

void AppHarness::WriteBytes(std::string_view path, std::string_view bytes) {
  // For an absolute path no directory is created; its folder must exist.
  if (path.empty() || path.front() != '/') MakeDataDir();
  std::ofstream out(Resolve(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string AppHarness::ReadBytes(std::string_view path) const {
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool AppHarness::FileExists(std::string_view path) const {
  std::error_code ec;
  return std::filesystem::exists(Resolve(path), ec);
}

void AppHarness::Run() {
  ASSERT_FALSE(ran_) << "Run is called once per test";
  ran_ = true;
  sys::SetFixedDate(today_);
  // Taken before the move below empties driver_; the application owns the driver from then on.
  live_ = driver_.get();
  {
    auto app = std::make_unique<TLedgerApp>(std::move(driver_));
    app_ = app.get();
    // When construction already halted the application, the loop is skipped and leftover script
    // steps are not a failure.
    if (!app->Halted()) {
      eventLoopRan_ = true;
      app->Run();
    }
    scriptUsedUp_ = live_->ScriptEmpty();
    if (eventLoopRan_ && !scriptUsedUp_)
      ADD_FAILURE() << "the application ended before its script did";
    // Brings pending drawing to the driver before its cells are copied.
    TProgram::FlushScreen();
    for (int y = 0; y < kHeight; ++y) {
      lastScreen_.push_back(live_->RowText(y));
      auto& attrs = lastAttrs_.emplace_back();
      for (int x = 0; x < kWidth; ++x) attrs.push_back(live_->AttrAt(x, y));
    }
    // Both pointers are cleared before the application is destroyed at the end of this block; from
    // here on the screen helpers use the copies.
    app_ = nullptr;
    live_ = nullptr;
  }
}

TLedgerApp& AppHarness::App() {
  EXPECT_NE(app_, nullptr) << "App() is only valid while the application runs";
  return *app_;
}

std::vector<TWindow*> AppHarness::Windows() {
  std::vector<TWindow*> out;
  if (app_ == nullptr || TProgram::DeskTop == nullptr) return out;
  for (TView* v : TProgram::DeskTop->Children()) {
    auto* w = dynamic_cast<TWindow*>(v);
    // A dialog passes the window cast too, so it is excluded by a second cast.
    if (w != nullptr && dynamic_cast<TDialog*>(v) == nullptr) out.push_back(w);
  }
  return out;
}

std::string AppHarness::Row(int y) const {
  if (live_ != nullptr) return live_->RowText(y);
  // Before Run there are no copies, so every row is empty, as is one outside the screen.
  return y >= 0 && y < static_cast<int>(lastScreen_.size()) ? lastScreen_[y] : std::string();
}

std::string AppHarness::RowUtf8(int y) const {
  if (live_ != nullptr) return live_->RowUtf8(y);
  return sys::Cp437ToUtf8(Row(y));
}

std::string AppHarness::Text(int x, int y, int width) const {
  const std::string row = Row(y);
  if (x < 0 || x >= static_cast<int>(row.size())) return {};
  // substr stops at the row's end: x 78 with width 5 gives two characters of an 80-column row.
  return row.substr(x, width);
}

TAttr AppHarness::AttrAt(int x, int y) const {
  if (live_ != nullptr) return live_->AttrAt(x, y);
  if (y < 0 || y >= static_cast<int>(lastAttrs_.size()) || x < 0 || x >= kWidth) return 0;
  return lastAttrs_[y][x];
}

// Searches row by row from the top, so text running over two rows is not found. One byte is one
// column, which makes the offset the x; the text must be in CP437 as well.
TPoint AppHarness::Find(std::string_view text) const {
  for (int y = 0; y < kHeight; ++y) {
    const auto x = Row(y).find(text);
    if (x != std::string::npos) return {static_cast<int>(x), y};
  }
  return {-1, -1};
}

// Counts for each row how many rows share its colour, itself included; a count of 1 marks the odd
// one out. Colours 7, 7, 112, 7 give counts 3, 3, 1, 3 and the result 2, relative to y. Two rows
// of different colours both count 1 and the upper wins, so the answer means something only from
// three rows up.
int AppHarness::HighlightedRow(int x, int y, int rows) const {
  for (int r = 0; r < rows; ++r) {
    int same = 0;
    for (int o = 0; o < rows; ++o) same += AttrAt(x, y + o) == AttrAt(x, y + r);
    if (same == 1) return r;
  }
  return -1;
}

std::string AppHarness::Dump() const {
  std::string out;
  for (int y = 0; y < kHeight; ++y) out += RowUtf8(y) + "\n";
  return out;
}

}  // namespace tw_test
