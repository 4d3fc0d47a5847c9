#include "cli/command_line.h"

#include <cstdlib>

#include "cli/commands.h"
#include "cli/export.h"
#include "cli/extra_commands.h"
#include "cli/options.h"
#include "cli/register_files.h"
#include "common/globals.h"
#include "store/history.h"
#include "sys/dos.h"

namespace cli {

namespace {

// A relative directory is taken from where the command was given: the full-screen program
// changes into the data directory, after which a relative path would name another place.
std::string Absolute(std::string dir) {
  if (!dir.starts_with('/')) dir = sys::GetCurDir() + "/" + dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The data directory of a command: `given` (--data), else TALLYWICK_DATA, else the default.
void ChooseCommandDataDir(const std::string& given) {
  const char* env = std::getenv("TALLYWICK_DATA");
  DataDirGiven = true;
  if (!given.empty()) {
    DataDir = Absolute(given);
  } else if (env != nullptr && *env != '\0') {
    DataDir = Absolute(env);
  } else {
    DataDirGiven = false;
  }
}

}  // namespace

bool RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    int& exitCode) {
  std::vector<std::string> rest;
  std::string given;
  if (const ExtraCommand* extra = FindExtraCommand(args, rest, given)) {
    ChooseCommandDataDir(given);
    exitCode = extra->Run(rest, out, err);
    store::CloseHistory();
    return true;
  }
  const ParseResult parsed = ParseOptions(args);
  if (!parsed.Ok) {
    err << "tallywick: " << parsed.Error << "\n" << kHelpPointer;
    exitCode = kExitUsage;
    return true;
  }
  const Options& o = parsed.Opts;
  switch (o.Cmd) {
    case Command::kHelp:
      out << UsageText();
      exitCode = kExitOk;
      return true;
    case Command::kVersion:
      out << kVersionText << "\n";
      exitCode = kExitOk;
      return true;
    default:
      break;
  }
  ChooseCommandDataDir(o.DataDir);
  if (o.Cmd == Command::kFullScreen) return false;
  switch (o.Cmd) {
    case Command::kExport:
      exitCode = RunExport(o, out, err);
      break;
    case Command::kImport:
      exitCode = RunImport(o, out, err);
      break;
    case Command::kReport:
      exitCode = RunReport(o, out, err);
      break;
    case Command::kRules:
      exitCode = RunRules(o, out, err);
      break;
    default:
      exitCode = RunUndoRedo(o, out, err);
      break;
  }
  store::CloseHistory();
  return true;
}

}  // namespace cli
