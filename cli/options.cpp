#include "cli/options.h"

#include <string_view>

#include "cli/statement_fields.h"
#include "common/convert.h"

namespace cli {

namespace {

// "M/D/YYYY" (a year below 100 gets 1900 added, as in the reports) into the range's texts.
bool ReadRangeEnd(std::string_view text, std::string& month, std::string& day, std::string& year) {
  const std::size_t a = text.find('/');
  const std::size_t b = a == std::string_view::npos ? a : text.find('/', a + 1);
  if (b == std::string_view::npos || text.find('/', b + 1) != std::string_view::npos) return false;
  month = text.substr(0, a);
  day = text.substr(a + 1, b - a - 1);
  year = text.substr(b + 1);
  int32_t v = 0;
  for (const std::string* part : {&month, &day, &year})
    if (part->empty() || part->front() == '$' || !ValInt(*part, v) || v < 0 || v > 65535)
      return false;
  return true;
}

}  // namespace

const char* UsageText() {
  return "Usage: tallywick [--data DIR]                 the full-screen program\n"
         "       tallywick [--data DIR] export FILE [--format csv|qif|ledger]\n"
         "                 [--from M/D/YYYY] [--to M/D/YYYY]\n"
         "       tallywick [--data DIR] import FILE STATEMENT [--format ofx|qif|csv] [--dry-run]\n"
         "                 [--date-col COL] [--amount-col COL] [--desc-col COL]\n"
         "                 [--number-col COL] [--date-format PATTERN]\n"
         "       tallywick --help | --version\n"
         "FILE is a checkbook (HOUSE or HOUSE.CKB) or CARDTRAN.CRD, in the data directory\n"
         "unless it holds a '/'. The data directory is --data, else $TALLYWICK_DATA, else\n"
         "CHKFILES beside the program. See tallywick(1).\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult res;
  Options& o = res.Opts;
  const auto fail = [&](std::string why) {
    if (res.Ok) {
      res.Ok = false;
      res.Error = std::move(why);
    }
    return res;
  };
  std::vector<std::string> positional;
  bool formatGiven = false;
  std::string formatText;
  std::string fromText, toText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option's value: the next argument, or what follows "=".
    std::string value;
    std::string name = a;
    bool inlineValue = false;
    if (a.starts_with("--") && a.find('=') != std::string::npos) {
      name = a.substr(0, a.find('='));
      value = a.substr(a.find('=') + 1);
      inlineValue = true;
    }
    const auto takeValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    const auto needs = [&](std::string* into) -> bool {
      if (!takeValue()) return false;
      *into = value;
      return true;
    };
    if (name == "--help" || name == "-h") {
      o.Cmd = Command::kHelp;
      return res;
    }
    if (name == "--version") {
      o.Cmd = Command::kVersion;
      return res;
    }
    if (name == "--dry-run" && !inlineValue) {
      o.DryRun = true;
    } else if (name == "--data") {
      if (!needs(&o.DataDir) || o.DataDir.empty()) return fail("--data needs a directory");
    } else if (name == "--format") {
      if (!needs(&formatText)) return fail("--format needs a value");
      formatGiven = true;
    } else if (name == "--from") {
      if (!needs(&fromText)) return fail("--from needs a date");
      o.HasFrom = true;
    } else if (name == "--to") {
      if (!needs(&toText)) return fail("--to needs a date");
      o.HasTo = true;
    } else if (name == "--date-col") {
      if (!needs(&o.Csv.DateCol) || o.Csv.DateCol.empty()) return fail("--date-col needs a column");
    } else if (name == "--amount-col") {
      if (!needs(&o.Csv.AmountCol) || o.Csv.AmountCol.empty())
        return fail("--amount-col needs a column");
    } else if (name == "--desc-col") {
      if (!needs(&o.Csv.DescCol) || o.Csv.DescCol.empty()) return fail("--desc-col needs a column");
    } else if (name == "--number-col") {
      if (!needs(&o.Csv.NumberCol) || o.Csv.NumberCol.empty())
        return fail("--number-col needs a column");
    } else if (name == "--date-format") {
      if (!needs(&o.Csv.DateFormat) || o.Csv.DateFormat.empty())
        return fail("--date-format needs a pattern");
      if (o.Csv.DateFormat.find('Y') == std::string::npos ||
          o.Csv.DateFormat.find('M') == std::string::npos ||
          o.Csv.DateFormat.find('D') == std::string::npos)
        return fail("--date-format needs YYYY (or YY), MM and DD: " + o.Csv.DateFormat);
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }

  if (positional.empty()) {
    if (formatGiven || o.HasFrom || o.HasTo || o.DryRun || !o.Csv.DateCol.empty() ||
        !o.Csv.AmountCol.empty() || !o.Csv.DescCol.empty() || !o.Csv.NumberCol.empty() ||
        !o.Csv.DateFormat.empty())
      return fail("options without a command");
    return res;  // the full-screen program
  }
  const std::string& command = positional[0];
  const bool csvOption = !o.Csv.DateCol.empty() || !o.Csv.AmountCol.empty() ||
                         !o.Csv.DescCol.empty() || !o.Csv.NumberCol.empty() ||
                         !o.Csv.DateFormat.empty();
  if (command == "export") {
    o.Cmd = Command::kExport;
    if (positional.size() != 2) return fail("export takes one FILE");
    if (o.DryRun || csvOption) return fail("export takes --format, --from and --to only");
    if (formatGiven) {
      if (formatText == "csv") {
        o.Export = ExportFormat::kCsv;
      } else if (formatText == "qif") {
        o.Export = ExportFormat::kQif;
      } else if (formatText == "ledger") {
        o.Export = ExportFormat::kLedger;
      } else {
        return fail("unknown export format " + formatText);
      }
    }
    std::string sm, sd, sy, em, ed, ey;
    if (o.HasFrom && !ReadRangeEnd(fromText, sm, sd, sy))
      return fail("--from needs a date M/D/YYYY: " + fromText);
    if (o.HasTo && !ReadRangeEnd(toText, em, ed, ey))
      return fail("--to needs a date M/D/YYYY: " + toText);
    o.Range = DateRangeFromTexts(sm, sd, sy, em, ed, ey);
  } else if (command == "import") {
    o.Cmd = Command::kImport;
    if (positional.size() != 3) return fail("import takes FILE and STATEMENT");
    if (o.HasFrom || o.HasTo) return fail("--from and --to belong to export");
    o.StatementPath = positional[2];
    if (formatGiven) {
      if (formatText == "ofx" || formatText == "qfx") {
        o.Format = StatementFormat::kOfx;
      } else if (formatText == "qif") {
        o.Format = StatementFormat::kQif;
      } else if (formatText == "csv") {
        o.Format = StatementFormat::kCsv;
      } else {
        return fail("unknown statement format " + formatText);
      }
    }
  } else {
    return fail("unknown command " + command);
  }
  o.File = positional[1];
  return res;
}

}  // namespace cli
