#pragma once
// The command line: `tallywick [--data DIR] [export ... | import ... | undo ... | redo ...]`,
// `--help`, `--version`.
#include <string>
#include <vector>

#include "cli/statement.h"
#include "cli/statement_formats.h"
#include "common/date_range.h"

namespace cli {

enum class Command {
  kFullScreen,
  kHelp,
  kVersion,
  kExport,
  kImport,
  kUndo,
  kRedo,
  kReport,
  kRules
};
enum class ExportFormat { kCsv, kQif, kLedger };

struct Options {
  Command Cmd = Command::kFullScreen;
  std::string DataDir;  // empty: TALLYWICK_DATA, else the default (ChooseDataDir)
  std::string File;
  std::string StatementPath;
  ExportFormat Export = ExportFormat::kCsv;
  const StatementFormat* Format = nullptr;  // nullptr: the statement's extension tells it
  bool HasFrom = false, HasTo = false;
  TDateRange Range = DateRangeFromTexts("", "", "", "", "", "");
  bool DryRun = false;
  bool Force = false;   // a journal that is not applied is set aside rather than ending the command
  bool List = false;    // undo --list
  bool Create = false;  // import --create: a checkbook that does not exist is made empty first
  CsvOptions Csv;
  std::string Account;     // --account: the account of a statement that holds several
  std::string Card;        // import --card: the card of CARDTRAN.CRD (number or part of its name)
  bool All = false;        // export --all: every checkbook of the data folder and the cards
  std::string Register;    // report categories --register: one register only
  bool ReportCsv = false;  // report categories --format csv
  std::vector<std::string> Words;  // rules: what follows the command
  bool Categories = false;         // import --categories: the statement's categories go in
};

struct ParseResult {
  bool Ok = true;
  std::string Error;  // when not Ok: what was wrong, shown above the usage
  Options Opts;
};

// `args` without the program name.
ParseResult ParseOptions(const std::vector<std::string>& args);

// The usage text (ends with a newline).
const char* UsageText();
// What follows the one line of a usage error, in place of the whole usage.
inline constexpr const char* kHelpPointer = "Try 'tallywick --help' for more information.\n";
inline constexpr const char* kVersionText = "tallywick 2.0";

}  // namespace cli
