// The command line's options: values given apart or after "=", and the message of each misuse.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using cli::Command;
using cli::ParseOptions;

// Hands ParseOptions a plain list of argument strings and checks the result it returns: Ok and
// Error for a refusal, the fields of Opts for an accepted line. Refusals are rows of one table, an
// argument list beside the full message expected; accepted lines are checked for help and version,
// for export and for import. The tests share no state and create no files, so names such as A, s
// and HOUSE are plain arguments.
struct RefusedCase {
  std::vector<std::string> args;
  std::string error;
};

TEST(ParseOptions, RefusesWithTheReason) {
  // Messages are compared whole, so the row for an empty --format keeps the space that ends
  // "unknown export format ". An empty --data or column value counts as missing, while an empty
  // --format= counts as a value that names no format. The word "export" or "statement" in that
  // message depends on the command, and with no command at all {"--format", "csv"} gets "options
  // without a command".
  const std::vector<RefusedCase> cases = {
      {{"bogus"}, "unknown command bogus"},
      {{"--bogus=1"}, "unknown option --bogus=1"},
      {{"--dry-run=yes", "import", "A", "s"}, "unknown option --dry-run=yes"},
      {{"--data"}, "--data needs a directory"},
      {{"--data="}, "--data needs a directory"},
      {{"export", "A", "--format"}, "--format needs a value"},
      {{"export", "A", "--format="}, "unknown export format "},
      {{"import", "A", "s", "--format="}, "unknown statement format "},
      {{"export", "A", "--from"}, "--from needs a date"},
      {{"export", "A", "--to"}, "--to needs a date"},
      {{"import", "A", "s", "--date-col="}, "--date-col needs a column"},
      {{"import", "A", "s", "--amount-col"}, "--amount-col needs a column"},
      {{"import", "A", "s", "--desc-col", ""}, "--desc-col needs a column"},
      {{"import", "A", "s", "--number-col"}, "--number-col needs a column"},
      {{"import", "A", "s", "--date-format"}, "--date-format needs a pattern"},
      // The pattern is refused where it stands, before options after it are read.
      {{"--date-format", "YYYY-MM", "--bogus"},
       "--date-format needs YYYY (or YY), MM and DD: YYYY-MM"},
      {{"import", "A", "s", "--date-format=%Y-%m"},
       "--date-format needs %Y (or %y), %m (or %b) and %d: %Y-%m"},
      {{"export", "A", "--from", "2/30/2024"},
       "--from needs a date M/D/YYYY or YYYY-MM-DD: 2/30/2024"},
      {{"export", "A", "--to", "13/1/2024"}, "--to needs a date M/D/YYYY or YYYY-MM-DD: 13/1/2024"},
      {{"--dry-run"}, "options without a command"},
      {{"--format", "csv"}, "options without a command"},
      {{"--number-col", "4"}, "options without a command"},
      {{"export"}, "export takes one FILE"},
      {{"export", "A", "--dry-run"}, "export takes --format, --from and --to only"},
      {{"export", "A", "--desc-col", "3"}, "export takes --format, --from and --to only"},
      {{"export", "A", "--format=xml"}, "unknown export format xml"},
      {{"export", "A", "--to=1/2/x"}, "--to needs a date M/D/YYYY or YYYY-MM-DD: 1/2/x"},
      {{"export", "A", "--from", "2024-02-30"},
       "--from needs a date M/D/YYYY or YYYY-MM-DD: 2024-02-30"},
      {{"export", "A", "--from", "24-01-01"},
       "--from needs a date M/D/YYYY or YYYY-MM-DD: 24-01-01"},
      {{"export", "A", "--to", "2024-1-"}, "--to needs a date M/D/YYYY or YYYY-MM-DD: 2024-1-"},
      {{"export", "A", "--to", "2024-+1-05"},
       "--to needs a date M/D/YYYY or YYYY-MM-DD: 2024-+1-05"},
      {{"export", "A", "--to", "2024-01-05-1"},
       "--to needs a date M/D/YYYY or YYYY-MM-DD: 2024-01-05-1"},
      {{"import", "A"}, "import takes FILE and STATEMENT"},
      {{"import", "A", "s", "--to", "1/1/2024"}, "--from and --to belong to export"},
      {{"import", "A", "s", "--format", "pdf"}, "unknown statement format pdf"},
  };
  for (const RefusedCase& c : cases) {
    const cli::ParseResult r = ParseOptions(c.args);
    // Each row needs at least one argument, since args[0] labels the failure.
    EXPECT_FALSE(r.Ok) << c.args[0];
    EXPECT_EQ(r.Error, c.error);
  }
}

TEST(ParseOptions, HelpAndVersionEndTheReading) {
  // Reading goes left to right: an unknown option before --help is still an error, while the
  // --bogus after it below is never reached.
  EXPECT_EQ(ParseOptions({"--bogus-later", "--help"}).Error, "unknown option --bogus-later");
  // The first element spells out its type because a nested braced list gives the loop nothing to
  // deduce from. Help also wins over a value stuck to it (--help=x) and over one FILE too many for
  // export.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help=x", "--bogus"}, {"export", "-h", "A", "B"}}) {
    const cli::ParseResult r = ParseOptions(args);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Opts.Cmd, Command::kHelp);
  }
  EXPECT_EQ(ParseOptions({"--version", "--bogus"}).Opts.Cmd, Command::kVersion);
}

TEST(ParseOptions, ExportTakesItsFormatAndRange) {
  const cli::ParseResult r =
      ParseOptions({"--data=/b", "export", "HOUSE", "--format", "ledger", "--from=1/1/2024"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Opts.Cmd, Command::kExport);
  EXPECT_EQ(r.Opts.DataDir, "/b");
  EXPECT_EQ(r.Opts.File, "HOUSE");
  EXPECT_EQ(r.Opts.Export, cli::ExportFormat::kLedger);
  EXPECT_TRUE(r.Opts.HasFrom);
  // With no --to given, the flag is what tells that the range has no end of its own.
  EXPECT_FALSE(r.Opts.HasTo);
  EXPECT_EQ(ParseOptions({"export", "A", "--format=qif"}).Opts.Export, cli::ExportFormat::kQif);
}

// Dates as the exports write them read the same as the dialog's form.
TEST(ParseOptions, ExportTakesIsoDates) {
  // Month and day may drop their leading zero (2027-1-5), but the year needs four digits: 24-01-01
  // is among the refusals above.
  const cli::ParseResult iso =
      ParseOptions({"export", "A", "--from", "2026-12-15", "--to=2027-1-5"});
  const cli::ParseResult us =
      ParseOptions({"export", "A", "--from", "12/15/2026", "--to=1/5/2027"});
  ASSERT_TRUE(iso.Ok) << iso.Error;
  ASSERT_TRUE(us.Ok) << us.Error;
  for (const cli::ParseResult* r : {&iso, &us}) {
    const TDateRange& d = r->Opts.Range;
    // The array's type is deduced from the six fields, so this compiles only while all of them are
    // uint16_t.
    EXPECT_EQ((std::array{d.StartYear, d.StartMonth, d.StartDay, d.EndYear, d.EndMonth, d.EndDay}),
              (std::array<uint16_t, 6>{2026, 12, 15, 2027, 1, 5}));
  }
}

TEST(ParseOptions, ImportTakesItsStatementAndColumns) {
  const cli::ParseResult r =
      ParseOptions({"import", "HOUSE", "-", "--format=qfx", "--date-col", "Date", "--dry-run",
                    "--amount-col=2", "--date-format", "DD.MM.YYYY"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Opts.Cmd, Command::kImport);
  EXPECT_EQ(r.Opts.File, "HOUSE");
  // A lone "-" is taken as the statement's path, not as an option.
  EXPECT_EQ(r.Opts.StatementPath, "-");
  ASSERT_NE(r.Opts.Format, nullptr);
  // The name qfx selects the format called OFX. Format is a pointer, so the check for null has to
  // come first.
  EXPECT_EQ(r.Opts.Format->Name, "OFX");
  EXPECT_TRUE(r.Opts.DryRun);
  EXPECT_EQ(r.Opts.Csv.DateCol, "Date");
  // Columns stay text here, which lets one option hold a header name ("Date") or a number ("2").
  EXPECT_EQ(r.Opts.Csv.AmountCol, "2");
  EXPECT_EQ(r.Opts.Csv.DateFormat, "DD.MM.YYYY");
  // Without --format the pointer stays null even though the path ends in .qif: the parser does not
  // settle the format from the name.
  EXPECT_EQ(ParseOptions({"import", "A", "s.qif"}).Opts.Format, nullptr);
}

}  // namespace
