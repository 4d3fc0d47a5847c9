/*
 * Turns the command line into an Options value or a single error text, in two passes. The first
 * walks the arguments once, matches them against the tables of value options and flags, and
 * collects the rest as positional words. The second takes the first positional word as the
 * command, refuses the options that do not go with it and converts the texts whose meaning depends
 * on the command. Both passes share one Parsed, and an empty string from a helper means success,
 * so the first error ends the work. The option tables must be read before the checks, which rely
 * on the given-flags set while values are stored.
 */
#include "cli/options.h"

#include <string_view>

#include "cli/statement_fields.h"
#include "common/convert.h"
#include "common/date_range.h"

namespace cli {

namespace {

// What the arguments say, before it is checked against the command they name.
struct Parsed {
  // Holds a reference, so the Options must outlive this object.
  explicit Parsed(Options& o) : opts(o) {}
  Options& opts;
  // The command comes first, then its operands: "export HOUSE" gives two entries, which is why the
  // checks below count one more than the operands.
  std::vector<std::string> positional;
  // Kept apart from the text because --format= is given yet empty, and must be refused as an
  // unknown format rather than taken for the default.
  bool formatGiven = false;
  // Raw texts, converted once the command is known: "csv" names an export, a statement or a report
  // format depending on it.
  std::string format, from, to;
};

// An option that takes a value: the next argument, or what follows "=".
struct ValueOption {
  std::string_view name;
  std::string_view needs;  // what the message says is missing
  // When true, an empty value is stored and left for the command's own check to judge.
  bool mayBeEmpty;
  // Returns where the value goes, and may also mark the option as given, so it is called only when
  // a value is there to store.
  std::string& (*field)(Parsed&);
  std::string (*check)(const std::string&);  // an error, or nothing
};

// Tests only that a year, a month and a day part occur somewhere in the pattern; their order and
// separators are free.
std::string CheckDateFormat(const std::string& pattern) {
  const auto has = [&](std::initializer_list<const char*> any) {
    for (const char* p : any)
      if (pattern.find(p) != std::string::npos) return true;
    return false;
  };
  // One '%' selects the percent style for the whole pattern: "%d.%m.%Y" passes, while "%d.MM.YYYY"
  // fails for want of a percent year and month.
  if (pattern.find('%') != std::string::npos) {
    if (!has({"%Y", "%y"}) || !has({"%m", "%-m", "%b", "%B", "%h"}) || !has({"%d", "%-d", "%e"}))
      return "--date-format needs %Y (or %y), %m (or %b) and %d: " + pattern;
    return {};
  }
  // Capitals only, and one letter is enough to count: "D/M/YY" passes, "dd/mm/yyyy" does not.
  if (!has({"Y"}) || !has({"M"}) || !has({"D"}))
    return "--date-format needs YYYY (or YY), MM and DD: " + pattern;
  return {};
}

// Fills the check of options that need none, so ReadValue can call it without a null test.
std::string NoCheck(const std::string&) {
  return {};
}

// The lambdas capture nothing and so convert to plain function pointers, which lets the table be
// constexpr. A new value option needs an entry here and a place in the checks of the commands that
// refuse it.
constexpr ValueOption kValueOptions[] = {
    {"--data", "a directory", false, [](Parsed& p) -> std::string& { return p.opts.DataDir; },
     NoCheck},
    {"--format", "a value", true,
     [](Parsed& p) -> std::string& {
       p.formatGiven = true;
       return p.format;
     },
     NoCheck},
    {"--from", "a date", true,
     [](Parsed& p) -> std::string& {
       p.opts.HasFrom = true;
       return p.from;
     },
     NoCheck},
    {"--to", "a date", true,
     [](Parsed& p) -> std::string& {
       p.opts.HasTo = true;
       return p.to;
     },
     NoCheck},
    {"--date-col", "a column", false, [](Parsed& p) -> std::string& { return p.opts.Csv.DateCol; },
     NoCheck},
    {"--amount-col", "a column", false,
     [](Parsed& p) -> std::string& { return p.opts.Csv.AmountCol; }, NoCheck},
    {"--desc-col", "a column", false, [](Parsed& p) -> std::string& { return p.opts.Csv.DescCol; },
     NoCheck},
    {"--number-col", "a column", false,
     [](Parsed& p) -> std::string& { return p.opts.Csv.NumberCol; }, NoCheck},
    {"--date-format", "a pattern", false,
     [](Parsed& p) -> std::string& { return p.opts.Csv.DateFormat; }, CheckDateFormat},
    {"--account", "an account number or name", false,
     [](Parsed& p) -> std::string& { return p.opts.Account; }, NoCheck},
    {"--card", "a card number or a part of its name", false,
     [](Parsed& p) -> std::string& { return p.opts.Card; }, NoCheck},
    {"--register", "a register", false, [](Parsed& p) -> std::string& { return p.opts.Register; },
     NoCheck},
};

// Exact match, with any "=value" already cut off by the caller. The pointer is into the static
// table and stays valid.
const ValueOption* FindValueOption(std::string_view name) {
  for (const ValueOption& v : kValueOptions)
    if (v.name == name) return &v;
  return nullptr;
}

// An option that is there or not: --dry-run, never --dry-run=yes.
struct FlagOption {
  std::string_view name;
  // A pointer to member, so the table can name a field before any Options exists.
  bool Options::*field;
};

constexpr FlagOption kFlags[] = {
    {"--dry-run", &Options::DryRun}, {"--force", &Options::Force},
    {"--list", &Options::List},      {"--create", &Options::Create},
    {"--all", &Options::All},        {"--categories", &Options::Categories}};

const FlagOption* FindFlag(std::string_view name) {
  for (const FlagOption& f : kFlags)
    if (f.name == name) return &f;
  return nullptr;
}

// Reads the value of option `v` at args[i] (inline after "=", or the next argument, which
// `i` then moves to) into its field of `p`; an error, or nothing.
std::string ReadValue(const ValueOption& v, const std::vector<std::string>& args, std::size_t& i,
                      Parsed& p) {
  const std::string& a = args[i];
  const std::size_t eq = a.find('=');
  const bool inlineValue = a.starts_with("--") && eq != std::string::npos;
  std::string needs = std::string(v.name) + " needs " + std::string(v.needs);
  // Tested before the field is fetched, so an option without a value is not marked as given.
  if (!inlineValue && i + 1 >= args.size()) return needs;
  std::string& field = v.field(p);
  // The next argument is taken whatever it looks like: "--from --to" stores "--to" as the date. A
  // repeated option overwrites the earlier value.
  field = inlineValue ? a.substr(eq + 1) : args[++i];
  if (field.empty() && !v.mayBeEmpty) return needs;
  return v.check(field);
}

// Reads the arguments into `p`; an error, or nothing. --help and --version end the reading.
std::string ReadArguments(const std::vector<std::string>& args, Parsed& p) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only arguments with two dashes are split at "=", so a word such as "card=2" in a rule stays
    // whole.
    const std::size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    const bool inlineValue = eq != std::string::npos;
    // Returns at once, so later arguments are not looked at, but an error in an earlier one has
    // already won.
    if (name == "--help" || name == "-h") {
      p.opts.Cmd = Command::kHelp;
      return {};
    }
    if (name == "--version") {
      p.opts.Cmd = Command::kVersion;
      return {};
    }
    if (const ValueOption* v = FindValueOption(name)) {
      if (std::string error = ReadValue(*v, args, i, p); !error.empty()) return error;
    } else if (const FlagOption* f = FindFlag(name); f != nullptr && !inlineValue) {
      p.opts.*(f->field) = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A flag with a value ends here too: "--dry-run=yes" finds its flag but is refused, and the
      // message shows the argument as typed.
      return "unknown option " + a;
    } else {
      // A lone "-" and an empty argument count as positional words.
      p.positional.push_back(a);
    }
  }
  return {};
}

// Empty can stand for "not given" because these options refuse an empty value; the same holds for
// --account, --card and --register in the checks below.
bool AnyCsvOption(const CsvOptions& csv) {
  return !csv.DateCol.empty() || !csv.AmountCol.empty() || !csv.DescCol.empty() ||
         !csv.NumberCol.empty() || !csv.DateFormat.empty();
}

template <typename Format>
struct FormatName {
  std::string_view name;
  Format format;
};
constexpr FormatName<ExportFormat> kExportFormats[] = {
    {"csv", ExportFormat::kCsv}, {"qif", ExportFormat::kQif}, {"ledger", ExportFormat::kLedger}};

// Leaves `format` untouched when the name is not in the table.
template <typename Format, std::size_t N>
bool FindFormat(const FormatName<Format> (&table)[N], std::string_view name, Format& format) {
  for (const FormatName<Format>& f : table) {
    if (f.name != name) continue;
    format = f.format;
    return true;
  }
  return false;
}

// A date of the command line: M/D/YYYY as the dialogs take it, or YYYY-MM-DD as every export
// writes it (four digits of year, so it cannot be read for a two-digit one).
bool ReadCommandDate(std::string_view text, std::string& month, std::string& day,
                     std::string& year) {
  // Without a dash the text goes on unchanged as M/D/YYYY.
  const std::size_t a = text.find('-');
  if (a == std::string_view::npos) return ReadDateText(text, month, day, year);
  const std::size_t b = text.find('-', a + 1);
  // Four characters before the first dash, exactly two dashes, and something in the month and day:
  // "2024-3-5" passes, "24-03-05" and "2024-03-" do not. Whether the day exists is not looked at
  // here.
  if (a != 4 || b == std::string_view::npos || b == a + 1 || b + 1 == text.size() ||
      text.find_first_not_of("0123456789-") != std::string_view::npos ||
      text.find('-', b + 1) != std::string_view::npos)
    return false;
  // Put in the order the dialogs use, so one reader serves both forms: "2024-03-15" has its dashes
  // at 4 and 7 and becomes "03/15/2024".
  std::string slashed(text.substr(a + 1, b - a - 1));
  slashed += '/';
  slashed += text.substr(b + 1);
  slashed += '/';
  slashed += text.substr(0, a);
  return ReadDateText(slashed, month, day, year);
}

// --from and --to into the range; an error, or nothing.
std::string ReadRange(Parsed& p) {
  Options& o = p.opts;
  std::string sm, sd, sy, em, ed, ey;
  if (o.HasFrom && !ReadCommandDate(p.from, sm, sd, sy))
    return "--from needs a date M/D/YYYY or YYYY-MM-DD: " + p.from;
  if (o.HasTo && !ReadCommandDate(p.to, em, ed, ey))
    return "--to needs a date M/D/YYYY or YYYY-MM-DD: " + p.to;
  // A bound that was not given passes on three empty texts.
  o.Range = DateRangeFromTexts(sm, sd, sy, em, ed, ey);
  return {};
}

std::string CheckExport(Parsed& p) {
  Options& o = p.opts;
  o.Cmd = Command::kExport;
  // The count includes the word "export" itself.
  if (o.All && p.positional.size() != 1) return "export --all takes no FILE";
  if (!o.All && p.positional.size() != 2) return "export takes one FILE";
  if (o.DryRun || o.List || o.Create || AnyCsvOption(o.Csv) || !o.Account.empty() ||
      !o.Card.empty())
    return "export takes --format, --from and --to only";
  // Without --format, the export format keeps the value Options started with.
  if (p.formatGiven && !FindFormat(kExportFormats, p.format, o.Export))
    return "unknown export format " + p.format;
  return ReadRange(p);
}

std::string CheckImport(Parsed& p) {
  Options& o = p.opts;
  o.Cmd = Command::kImport;
  if (p.positional.size() != 3) return "import takes FILE and STATEMENT";
  if (o.HasFrom || o.HasTo) return "--from and --to belong to export";
  if (o.List) return "--list belongs to undo";
  if (o.All) return "--all belongs to export";
  o.StatementPath = p.positional[2];
  // The assignment happens only when --format was given; a null result is an unknown name.
  if (p.formatGiven && (o.Format = FindStatementFormat(p.format)) == nullptr)
    return "unknown statement format " + p.format;
  return {};
}

// Both share one list of refusals; --list is the single option that undo takes and redo does not.
std::string CheckUndoRedo(Parsed& p, bool undo) {
  Options& o = p.opts;
  o.Cmd = undo ? Command::kUndo : Command::kRedo;
  if (p.positional.size() != 1) return std::string(undo ? "undo" : "redo") + " takes no FILE";
  if (p.formatGiven || o.HasFrom || o.HasTo || o.Force || o.Create || o.All ||
      AnyCsvOption(o.Csv) || !o.Account.empty() || !o.Card.empty() || (!undo && o.List))
    return undo ? "undo takes --list and --dry-run only" : "redo takes --dry-run only";
  return {};
}

// Leaves out --from, --to, --format and --register, which a report takes and CheckRules tests
// itself, and --categories, which CheckCommand has refused by then.
bool AnyOtherOption(const Options& o) {
  return o.DryRun || o.Force || o.List || o.Create || o.All || AnyCsvOption(o.Csv) ||
         !o.Account.empty() || !o.Card.empty();
}

std::string CheckReport(Parsed& p) {
  Options& o = p.opts;
  o.Cmd = Command::kReport;
  if (p.positional.size() != 2 || p.positional[1] != "categories")
    return "report takes one report: categories";
  if (AnyOtherOption(o)) return "report categories takes --from, --to, --register and --format";
  if (p.formatGiven && p.format != "text" && p.format != "csv")
    return "unknown report format " + p.format;
  // Stays false without --format, so text is the default.
  o.ReportCsv = p.formatGiven && p.format == "csv";
  return ReadRange(p);
}

std::string CheckRules(Parsed& p) {
  Options& o = p.opts;
  o.Cmd = Command::kRules;
  if (AnyOtherOption(o) || p.formatGiven || o.HasFrom || o.HasTo || !o.Register.empty())
    return "rules takes no options";
  // The words after "rules": "rules add Food SHOP card=2" gives four, the first being the action.
  // The positional list is not empty here, as CheckCommand found the command in it.
  o.Words.assign(p.positional.begin() + 1, p.positional.end());
  const std::string what = o.Words.empty() ? "" : o.Words[0];
  const std::size_t n = o.Words.size();
  if ((what == "list" || what == "export") && n == 1) return {};
  // The action, a category and a pattern at least; further words are limits, whose form is not
  // checked here.
  if (what == "add" && n >= 3) return {};
  if ((what == "remove" || what == "import") && n == 2) return {};
  return "rules takes list, add CATEGORY PATTERN [LIMIT...], remove N, export or import FILE";
}

// Checks the options against the command; an error, or nothing.
std::string CheckCommand(Parsed& p) {
  const Options& o = p.opts;
  if (p.positional.empty()) {
    // --data is left out on purpose, as it goes with the full-screen program too.
    if (p.formatGiven || o.HasFrom || o.HasTo || o.DryRun || o.Force || o.List || o.Create ||
        o.All || AnyCsvOption(o.Csv) || !o.Account.empty() || !o.Card.empty() ||
        !o.Register.empty() || o.Categories)
      return "options without a command";
    return {};  // the full-screen program
  }
  const std::string& command = p.positional[0];
  // These two are refused here once for all other commands, so the checks of each command need not
  // repeat them.
  if (command != "report" && !o.Register.empty()) return "--register belongs to report categories";
  if (command != "import" && o.Categories) return "--categories belongs to import";
  // Export and import fall through to the shared file name below; the other commands return
  // directly, having no FILE in that place.
  std::string error;
  if (command == "export")
    error = CheckExport(p);
  else if (command == "import")
    error = CheckImport(p);
  else if (command == "undo" || command == "redo")
    return CheckUndoRedo(p, command == "undo");
  else if (command == "report")
    return CheckReport(p);
  else if (command == "rules")
    return CheckRules(p);
  else
    return "unknown command " + command;
  // With export --all there is no second word, and File is left alone.
  if (error.empty() && p.positional.size() > 1) p.opts.File = p.positional[1];
  return error;
}

}  // namespace

// The adjacent literals join into one static string, so the caller has nothing to free.
const char* UsageText() {
  return "Usage: tallywick [--data DIR]                 the full-screen program\n"
         "       tallywick [--data DIR] export FILE [--format csv|qif|ledger]\n"
         "                 [--from DATE] [--to DATE] [--force]\n"
         "       tallywick [--data DIR] export --all [--format csv|qif|ledger] [--from DATE]\n"
         "                 [--to DATE] [--force]\n"
         "       tallywick [--data DIR] import FILE STATEMENT [--format ofx|qif|csv] [--dry-run]\n"
         "                 [--force] [--create] [--card N|TEXT]\n"
         "                 [--date-col COL] [--amount-col COL] [--desc-col COL]\n"
         "                 [--number-col COL] [--date-format PATTERN] [--account ID]\n"
         "                 [--categories]\n"
         "       tallywick [--data DIR] undo [--list] [--dry-run]\n"
         "       tallywick [--data DIR] redo [--dry-run]\n"
         "       tallywick [--data DIR] report categories [--from DATE] [--to DATE]\n"
         "                 [--register FILE] [--format text|csv]\n"
         "       tallywick [--data DIR] rules list | export | import FILE | remove N\n"
         "       tallywick [--data DIR] rules add CATEGORY PATTERN [register=FILE]\n"
         "                 [checktype=TYPE] [cardtype=TYPE] [card=N]\n"
         "       tallywick [--data DIR] schedule list | schedule post\n"
         "       tallywick [--data DIR] upcoming [--days N]\n"
         "       tallywick --help | --version\n"
         "FILE is a checkbook (HOUSE or HOUSE.CKB) or CARDTRAN.CRD, in the data directory\n"
         "unless it holds a '/'. The data directory is --data, else $TALLYWICK_DATA, else\n"
         "CHKFILES beside the program when it exists or the user can write there (not a\n"
         "bin folder), else $XDG_DATA_HOME/tallywick/CHKFILES. --force sets aside a\n"
         "journal that is not applied (see tallywick(1)). DATE is M/D/YYYY or YYYY-MM-DD.\n"
         "--create makes a checkbook that does not exist, empty, before the import.\n"
         "--card picks the card of CARDTRAN.CRD a card statement goes to: its number, or a\n"
         "part of its description or bank name.\n";
}

// `args` must not include the program name, as the first positional word is taken for the command.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult res;
  Parsed p(res.Opts);
  res.Error = ReadArguments(args, p);
  // Reading changes Cmd only for --help and --version, so these skip the checks and work beside
  // options that no command would accept.
  if (res.Error.empty() && res.Opts.Cmd == Command::kFullScreen) res.Error = CheckCommand(p);
  res.Ok = res.Error.empty();
  return res;
}

}  // namespace cli
