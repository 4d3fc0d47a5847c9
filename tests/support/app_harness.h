#pragma once
// Runs the real TLedgerApp on the headless driver, as a user would, inside a temporary
// "program directory". A test
//   1. prepares files (WriteChecks, WriteCards, WriteCardTrans, WriteBytes; MakeDataDir),
//   2. scripts input with Script() (keys, clicks, Then checks) — the application shows the
//      About box while it is constructed, so a script usually starts with kbEnter,
//   3. calls Run(), which constructs the application, runs its event loop until the script
//      is used up (the headless driver then sends cmQuit) and destroys it,
//   4. checks files (ReadChecks, ...) and the last screen (Row, Find, Dump).
// Inside a Then check the screen helpers read the live screen and App() is the running
// application.
//
// The harness fixes today's date (kToday unless SetToday is called before Run), makes
// ProgramPath/DataDir point into the temporary directory, resets the program-wide
// variables, routes the headless driver's failures to ADD_FAILURE, and on destruction
// restores the current directory and removes the temporary directory (a ScratchDir).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/date.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/clock.h"
#include "tests/support/record_print.h"
#include "tests/support/scratch_dir.h"
#include "tv/drivers/headless_driver.h"

class TLedgerApp;
class TWindow;

namespace tw_test {

// The date the program sees as today unless a test sets another.
inline constexpr sys::CivilDate kToday{1992, 6, 15};

// Record builders; amounts are given as doubles and rounded to Real48.
TCheckRec MakeCheck(int16_t checkNum, uint16_t transType, TDate date, std::string_view description,
                    double amount, double balance = 0.0, bool paid = false);
TCardRec MakeCard(std::string_view description, std::string_view bankName, double creditLimit);
TCardTransRec MakeCardTrans(int16_t cardNo, uint16_t transType, TDate date,
                            std::string_view description, double amount, double running = 0.0);
// Sets each Balance to the running sum of the amounts, as the program keeps them.
std::vector<TCheckRec> WithRunningBalances(std::vector<TCheckRec> recs);

class AppHarness {
 public:
  AppHarness();
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // --- Before Run -------------------------------------------------------------------------
  // The input script; the driver is handed to the application by Run.
  THeadlessDriver& Script() { return *driver_; }
  void SetToday(sys::CivilDate d) { today_ = d; }
  // Creates the data directory (absent by default, as on a first start).
  void MakeDataDir();

  // --- Paths ------------------------------------------------------------------------------
  const std::string& ProgramDir() const { return programDir_.Path(); }  // no trailing slash
  std::string DataDirPath() const;                                      // ProgramDir + "/CHKFILES"
  std::string DataPath(std::string_view name) const;                    // DataDirPath + "/" + name

  // --- Files in the data directory (created if missing), through the data/ file objects -----
  void WriteChecks(std::string_view name, const std::vector<TCheckRec>& recs);
  std::vector<TCheckRec> ReadChecks(std::string_view name);
  void WriteCards(const std::vector<TCardRec>& recs);  // CREDIT.CRD
  std::vector<TCardRec> ReadCards();
  void WriteCardTrans(const std::vector<TCardTransRec>& recs);  // CARDTRAN.CRD
  std::vector<TCardTransRec> ReadCardTrans();
  // Raw bytes, for damaged records and byte-exact checks. `path` is relative to the data
  // directory (then created if missing) unless it starts with "/".
  void WriteBytes(std::string_view path, std::string_view bytes);
  std::string ReadBytes(std::string_view path) const;
  bool FileExists(std::string_view path) const;

  // --- Running ----------------------------------------------------------------------------
  // Constructs the application, runs the event loop unless start-up ended fatally, keeps a
  // copy of the last screen and destroys the application. Call once.
  void Run();
  // Whether the event loop was entered (false after the fatal error box).
  bool EventLoopRan() const { return eventLoopRan_; }
  // Whether every scripted step was used. Run fails the test when the event loop ended
  // with steps left (they would never have run).
  bool ScriptUsedUp() const { return scriptUsedUp_; }
  // The running application; valid only inside Then checks.
  TLedgerApp& App();
  // The desktop's windows other than dialogs and message boxes, front to back; valid only
  // inside Then checks.
  std::vector<TWindow*> Windows();

  // --- Screen: live inside Then checks, the last screen after Run ---------------------------
  std::string Row(int y) const;  // CP437 bytes, 80 of them
  // Readable in failure messages; live, characters CP437 lacks (of paths) as themselves.
  std::string RowUtf8(int y) const;
  std::string Text(int x, int y, int width) const;
  TAttr AttrAt(int x, int y) const;
  TPoint Find(std::string_view text) const;  // {-1, -1} when absent
  // Of `rows` rows from (x, y) down, the one whose colour at column x differs from all the
  // others (a list's highlighted line); -1 when there is none.
  int HighlightedRow(int x, int y, int rows) const;
  bool Shows(std::string_view text) const { return Find(text).x >= 0; }
  std::string Dump() const;  // whole screen as UTF-8 lines

 private:
  std::string Resolve(std::string_view path) const;

  ScratchDir programDir_{"tallywick-ui-"};
  std::string savedCwd_;
  sys::CivilDate today_ = kToday;
  std::unique_ptr<THeadlessDriver> driver_;  // until Run hands it over
  THeadlessDriver* live_ = nullptr;          // the driver while the application runs
  TLedgerApp* app_ = nullptr;
  std::vector<std::string> lastScreen_;  // rows as CP437 bytes
  std::vector<std::vector<TAttr>> lastAttrs_;
  bool ran_ = false;
  bool eventLoopRan_ = false;
  bool scriptUsedUp_ = false;
};

// The usual fixture: TEST_F(AppTest, ...) { Script().Key(kbEnter)...; Run(); ... }
class AppTest : public ::testing::Test, public AppHarness {
 public:
  using AppHarness::Run;  // not the gtest one
};

}  // namespace tw_test
