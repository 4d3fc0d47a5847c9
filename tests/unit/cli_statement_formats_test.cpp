// The statement formats: how a statement is recognised (its extension in any case, or
// --format), which options each takes, and the table that says it, held to --help and the
// manual page.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/statement_formats.h"
#include "tests/unit/cli_harness.h"

namespace {

using cli_test::ReadText;
using cli_test::WriteText;

constexpr const char* kOfx =
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</ACCTID>"
    "</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102"
    "<TRNAMT>-3.50<FITID>1<NAME>COFFEE</STMTTRN></BANKTRANLIST></STMTRS>"
    "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
constexpr const char* kQif = "!Type:Bank\nD1/2/2024\nT-3.50\nPCOFFEE\n^\n";
constexpr const char* kCsv = "Date,Amount,Payee\n2024-01-02,-3.50,COFFEE\n";

class StatementFormats : public cli_test::ImportTest {
 protected:
  void SetUp() override { cli_test::WriteRegister(Book(), {}); }
};

// A statement is recognised by its extension, in any case, or by --format whatever its name.
TEST_F(StatementFormats, RecognisedByExtensionOrFormat) {
  struct Case {
    std::string Name;
    const char* Text;
    std::vector<std::string> Extra;
  };
  const std::vector<Case> cases = {
      {"a.ofx", kOfx, {}},
      {"b.QFX", kOfx, {}},
      {"c.Qif", kQif, {}},
      {"d.CSV", kCsv, {}},
      {"e.txt", kOfx, {"--format", "qfx"}},
      {"f", kQif, {"--format=qif"}},
      {"g.ofx", kCsv, {"--format", "csv"}},
  };
  for (const Case& c : cases) {
    WriteText(dir_.File(c.Name), c.Text);
    std::vector<std::string> extra = c.Extra;
    extra.push_back("--dry-run");
    const auto run = Run(dir_.File(c.Name), extra);
    EXPECT_EQ(run.Code, 0) << c.Name << ": " << run.Err;
    EXPECT_TRUE(
        run.Out.ends_with("dry run: 1 to add, 0 to mark paid, 0 already there; nothing "
                          "changed\n"))
        << c.Name << ": " << run.Out;
  }
}

// A name that tells no format is a usage error that offers the formats; a dot in a folder
// name is no extension.
TEST_F(StatementFormats, AnUnknownNameOffersTheFormats) {
  std::filesystem::create_directory(dir_.File("dir.csv"));
  for (const std::string& name : {dir_.File("s.txt"), dir_.File("s"), dir_.File("s."),
                                  dir_.File("dir.csv/s"), std::string("-")}) {
    const auto run = Run(name);
    EXPECT_EQ(run.Code, 2) << name;
    EXPECT_EQ(run.Err, "tallywick: " + name +
                           ": cannot tell the format from the name: give --format ofx, qif or "
                           "csv\nTry 'tallywick --help' for more information.\n");
  }
}

// An option a format does not read is a usage error naming the formats that do.
TEST_F(StatementFormats, OptionsOfOtherFormatsAreRefusedByName) {
  WriteText(dir_.File("s.ofx"), kOfx);
  WriteText(dir_.File("s.qif"), kQif);
  WriteText(dir_.File("s.csv"), kCsv);
  struct Case {
    std::string File, Option, Value, Error;
  };
  const std::vector<Case> cases = {
      {"s.ofx", "--date-col", "Date", "--date-col is for CSV statements, not OFX"},
      {"s.ofx", "--amount-col", "2", "--amount-col is for CSV statements, not OFX"},
      {"s.qif", "--desc-col", "Payee", "--desc-col is for CSV statements, not QIF"},
      {"s.qif", "--number-col", "4", "--number-col is for CSV statements, not QIF"},
      {"s.ofx", "--date-format", "DD.MM.YYYY",
       "--date-format is for CSV and QIF statements: OFX dates have one form"},
      {"s.qif", "--date-format", "DD.MM.YYYY", ""},
      {"s.csv", "--date-col", "Date", ""},
      {"s.csv", "--date-format", "YYYY-MM-DD", ""},
  };
  for (const Case& c : cases) {
    const auto run = Run(dir_.File(c.File), {c.Option, c.Value, "--dry-run"});
    EXPECT_EQ(run.Code, c.Error.empty() ? 0 : 2) << c.File << " " << c.Option << ": " << run.Err;
    EXPECT_EQ(run.Err, c.Error.empty() ? "" : "tallywick: " + c.Error + "\n");
  }
}

// Every format has a name, an extension no other format claims, and a reader; --help and
// the manual page offer each by its first extension.
TEST(StatementFormatTable, EachEntryIsWholeAndOffered) {
  std::set<std::string_view> claimed;
  std::string choices;
  for (const cli::StatementFormat& f : cli::StatementFormats()) {
    EXPECT_FALSE(f.Name.empty());
    EXPECT_NE(f.Read, nullptr) << f.Name;
    EXPECT_FALSE(f.Extensions[0].empty()) << f.Name;
    for (const std::string_view e : f.Extensions) {
      if (!e.empty()) {
        EXPECT_TRUE(claimed.insert(e).second) << e << " claimed twice";
      }
    }
    choices += (choices.empty() ? "" : "|") + std::string(f.Extensions[0]);
  }
  EXPECT_NE(std::string(cli::UsageText()).find("STATEMENT [--format " + choices + "]"),
            std::string::npos);
  EXPECT_NE(ReadText(std::string(TW_SOURCE_DIR) + "/tallywick.1")
                .find("\\-\\-format \" " + choices + "]\""),
            std::string::npos);
}

}  // namespace
