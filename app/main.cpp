// tallywick: the command line, or start-up, the event loop and shut-down.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/ledger_app.h"
#include "app/schedule_commands.h"
#include "cli/command_line.h"
#include "common/globals.h"
#include "store/transaction.h"
#include "sys/standard_fds.h"
#include "tv/drivers/ncurses_driver.h"
#include "ui/report_print.h"

int main(int argc, char** argv) {
  sys::OpenMissingStandardFds();
  OpenFailed = false;
  ComputeDataDir();
  // Commands run without the terminal screen; without one, --data and TALLYWICK_DATA
  // only choose the data directory.
  int exitCode = 0;
  AddScheduleCommands();
  if (cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                          exitCode)) {
    store::RemoveIdleJournal();
    return exitCode;
  }
  auto driver = std::make_unique<TNcursesDriver>();
  OpenPrinter();  // binds LPT1 to a file in the data directory, so after ComputeDataDir
  bool halted = false;
  {
    TLedgerApp app(std::move(driver));
    halted = app.Halted();
    if (!halted) app.Run();
  }  // the application's end restores the start directory and the terminal
  store::RemoveIdleJournal();
  return halted ? 1 : 0;
}
