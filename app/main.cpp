// tallywick: start-up, the event loop, shut-down.
#include <memory>

#include "app/ledger_app.h"
#include "common/globals.h"
#include "sys/standard_fds.h"
#include "tv/drivers/ncurses_driver.h"
#include "ui/report_print.h"

int main() {
  sys::OpenMissingStandardFds();
  auto driver = std::make_unique<TNcursesDriver>();
  OpenFailed = false;
  ComputeDataDir();
  OpenPrinter();  // binds LPT1 to a file in the data directory, so after ComputeDataDir
  bool halted = false;
  {
    TLedgerApp app(std::move(driver));
    halted = app.Halted();
    if (!halted) app.Run();
  }  // the application's end restores the start directory and the terminal
  return halted ? 1 : 0;
}
