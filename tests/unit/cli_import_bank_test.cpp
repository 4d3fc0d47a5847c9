// `tallywick import` with what real banks hand out: statements refused whole (and the files
// left as they were), the register's and the statement's limits, standard input, near-date
// matches, the summary of what was skipped, and our own CSV export read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/convert.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadRegister;
using cli_test::RunCli;
using cli_test::WriteRegister;
using cli_test::WriteText;
using report_test::Check;

class BankImport : public cli_test::ImportTest {
 protected:
  // Every name in the data directory: a refused import leaves no journal behind.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      names.insert(e.path().filename().string());
    return names;
  }
  // Refused with exit 1 and `message` after the statement's name; nothing changed.
  void ExpectRefused(const std::string& statement, const std::vector<std::string>& extra,
                     const std::string& message) {
    const auto before = Bytes();
    const auto names = Names();
    const auto run = Run(statement, extra);
    EXPECT_EQ(run.Code, 1) << statement;
    EXPECT_EQ(run.Err, "tallywick: " + statement + message);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Bytes(), before) << statement;
    for (const std::string& name : Names()) EXPECT_TRUE(names.contains(name)) << name;
  }
};

// A line the register cannot hold as the bank gives it refuses the whole statement.
TEST_F(BankImport, LinesTheRegisterCannotHoldAreRefusedWithTheirLine) {
  WriteRegister(Book(), {Check(1, 2, 2024, 0, 6, "OPENING", 100, 100, true)});
  const struct {
    const char* Text;
    std::vector<std::string> Extra;
    const char* Message;
  } cases[] = {
      {"Date,Amount\n2024-01-02,-1.00\n1899-12-31,-1.00\n",
       {},
       ":3: date 12/31/1899 cannot be shown or exported (years 1900 to 9999); nothing imported\n"},
      {"Date,Amount\n2024-01-02,-1.00\n2024-01-03,98765432109.87\n",
       {},
       ":3: amount 98765432109.87 does not store to the cent (it would be 98765432109.88); "
       "nothing imported\n"},
      {"Date,Amount,Payee\n2024-01-02,-1.00,X\n",
       {"--amount-col", "99"},
       ":1: no column 99; nothing imported\n"},
  };
  for (const auto& c : cases) {
    WriteText(dir_.File("s.csv"), c.Text);
    ExpectRefused(dir_.File("s.csv"), c.Extra, c.Message);
  }
}

// The register holds 32,767 records: an import that would pass that is refused whole and
// says how many fit; one that fills it goes in.
TEST_F(BankImport, TheRegistersLimitRefusesTheWholeImport) {
  dir_.WriteBytes("HOUSE.CKB", std::vector<uint8_t>(TCheckRec::kSize * 32760, 0));
  std::string csv = "Date,Amount\n";
  for (int i = 1; i <= 8; ++i) csv += "2024-01-0" + std::to_string(i) + ",-1.00\n";
  WriteText(dir_.File("s.csv"), csv);
  ExpectRefused(dir_.File("s.csv"), {},
                ": the import would add 8 records and the register holds 32767 at most: 7 more "
                "fit; nothing imported\n");

  WriteText(dir_.File("s.csv"), csv.substr(0, csv.rfind("2024-01-08")));
  const auto run = Run(dir_.File("s.csv"));
  EXPECT_EQ(run.Out, "7 added, 0 marked paid, 0 already there\n") << run.Err;
  EXPECT_EQ(ReadRegister(Book()).size(), 32767u);
}

// Only files and pipes are read, and no more than a statement that fits a register can be.
TEST_F(BankImport, StatementsPastTheBoundAreNotRead) {
  WriteRegister(Book(), {});
  const std::string big = dir_.File("big.csv");
  WriteText(big, "Date,Amount\n");
  std::filesystem::resize_file(big, (std::size_t{64} << 20) + 1);  // sparse: checked by size
  ExpectRefused(big, {},
                ": more than 64 MiB, more than a statement that fits a register (32767 records) "
                "can be; nothing imported\n");
  ExpectRefused("/dev/zero", {"--format", "csv"},
                ": is not a file: devices are not read; nothing imported\n");
  std::filesystem::create_directory(dir_.File("d.csv"));
  ExpectRefused(dir_.File("d.csv"), {}, ": is a directory; nothing imported\n");

  // Rows are not kept past what such a statement holds, whatever their size.
  std::string rows = "Date,Amount\n";
  for (int i = 0; i < 70000; ++i) rows += "x\n";
  WriteText(dir_.File("rows.csv"), rows);
  ExpectRefused(dir_.File("rows.csv"), {},
                ":65599: more rows or fields than a statement of 32767 transactions holds (65598 "
                "rows, 2097152 fields); nothing imported\n");
}

// "-" reads standard input, so a converter can pipe into the import; the OFX library, which
// reads files only, gets a copy.
TEST_F(BankImport, ReadsStandardInput) {
  WriteRegister(Book(), {});
  const auto withInput = [&](const std::string& file, const char* format) {
    const int saved = dup(STDIN_FILENO);
    const int fd = open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << file;
    dup2(fd, STDIN_FILENO);
    close(fd);
    const auto run = Run("-", {"--format", format});
    dup2(saved, STDIN_FILENO);
    close(saved);
    return run;
  };
  WriteText(dir_.File("s.csv"), "Date,Amount,Payee\n2024-01-02,-3.50,COFFEE\n");
  auto run = withInput(dir_.File("s.csv"), "csv");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 added, 0 marked paid, 0 already there\n");
  ASSERT_EQ(ReadRegister(Book()).size(), 1u);
  EXPECT_EQ(ReadRegister(Book())[0].Description.Str(), "COFFEE");
  run = withInput(Fixture("bank_v1.ofx"), "ofx");
  EXPECT_EQ(run.Out, "6 added, 0 marked paid, 0 already there\n") << run.Err;

  // Without --format there is no extension to tell it from.
  EXPECT_EQ(Run("-").Code, 2);
}

// Typed records are found though the bank posts later and under its own text: the same
// amount, a compatible type, within 7 days, the nearest date first, each record once.
TEST_F(BankImport, NearDatesMatchWhatTheUserTyped) {
  WriteRegister(Book(), {Check(1, 10, 2024, 0, 5, "Lunch", -10, -10, false),
                         Check(1, 14, 2024, 0, 5, "Dinner", -10, -20, false),
                         Check(1, 15, 2024, 0, 6, "Paycheck", 1500, 1480, false),
                         Check(1, 20, 2024, 0, 3, "Cash", -40, 1440, false),
                         Check(1, 21, 2024, 0, 6, "REFUND", 25, 1465, true)});
  WriteText(dir_.File("s.csv"),
            "Date,Amount,Payee,Check Number\n"
            "2024-01-13,-10.00,DINER 123,\n"      // nearest: Dinner (1/14), not Lunch (1/10)
            "2024-01-12,-10.00,CAFE 9,\n"         // then Lunch
            "2024-01-17,1500.00,ACME PAYROLL,\n"  // Paycheck two days before
            "2024-01-21,-40.00,CHECK,1002\n"      // a check is no ATM withdrawal
            "2024-01-22,25.00,REFUND,\n"          // made from an earlier bank line: new
            "2024-01-25,-10.00,DINER 123,\n");    // both -10 records are taken
  const auto before = Bytes();
  const auto dry = Run(dir_.File("s.csv"), {"--dry-run"});
  ASSERT_EQ(dry.Code, 0) << dry.Err;
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(dry.Out.find("mark paid   1/10/2024  OTHER          Lunch                     -10.00"
                         "      -10.00  <- line 3:  1/12/2024      -10.00  CAFE 9\n"),
            std::string::npos)
      << dry.Out;
  EXPECT_NE(dry.Out.find("Dinner                    -10.00      -20.00  <- line 2:  1/13/2024"),
            std::string::npos)
      << dry.Out;
  EXPECT_NE(dry.Out.find("Paycheck                 1500.00     1480.00  <- line 4:  1/17/2024"),
            std::string::npos)
      << dry.Out;
  EXPECT_NE(dry.Out.find("dry run: 3 to add, 3 to mark paid, 0 already there; nothing changed\n"),
            std::string::npos)
      << dry.Out;

  const auto run = Run(dir_.File("s.csv"));
  EXPECT_EQ(run.Out, "3 added, 3 marked paid, 0 already there\n") << run.Err;
  const auto recs = ReadRegister(Book());
  ASSERT_EQ(recs.size(), 8u);
  for (int i : {0, 1, 2}) EXPECT_EQ(recs[static_cast<std::size_t>(i)].Paid, 1) << i;
  EXPECT_EQ(recs[3].Paid, 0);  // Cash
  EXPECT_EQ(recs[5].CheckNum, 1002);
  EXPECT_EQ(recs[6].Description.Str(), "REFUND");
  EXPECT_EQ(recs[7].Description.Str(), "DINER 123");
  // Everything is there now: a second import adds nothing, the typed records included.
  EXPECT_EQ(Run(dir_.File("s.csv")).Out, "0 added, 0 marked paid, 6 already there\n");
}

// The summary says what was left out of the records and why.
TEST_F(BankImport, TheSummaryCountsSkippedRowsAndLargeCheckNumbers) {
  WriteRegister(Book(), {});
  const std::string notes =
      ", 1 row without a transaction skipped, 1 check number too large for the register kept "
      "in the description\n";
  auto run = Run(Fixture("posted_checks.csv"));
  EXPECT_EQ(run.Out, "3 added, 0 marked paid, 0 already there" + notes) << run.Err;
  const auto before = Bytes();
  run = Run(Fixture("posted_checks.csv"));
  EXPECT_EQ(run.Out, "0 added, 0 marked paid, 3 already there" + notes) << run.Err;
  EXPECT_EQ(Bytes(), before);
}

// Rows left out are counted by why: notes and footers, the header again, balance rows.
TEST_F(BankImport, TheSummarySaysWhyRowsWereSkipped) {
  WriteRegister(Book(), {});
  auto run = Run(Fixture("footer_notes.csv"));
  EXPECT_EQ(run.Out,
            "2 added, 0 marked paid, 0 already there, 3 rows without a transaction skipped, 1 "
            "repeated header skipped\n")
      << run.Err;
  run = Run(Fixture("paid_out_in.csv"), {"--date-format", "%d %b %Y"});
  EXPECT_EQ(run.Out,
            "2 added, 0 marked paid, 0 already there, 2 balance rows (no transaction) skipped\n")
      << run.Err;
  EXPECT_EQ(ReadRegister(Book()).size(), 4u);
}

// Export then import into an empty register gives the same records, byte for byte: types,
// check numbers, unpaid marks and descriptions with their blanks come back.
TEST_F(BankImport, OurOwnCsvExportComesBackTheSame) {
  WriteRegister(Book(), {Check(1, 2, 2024, 0, 6, "OPENING", 1000, 1000, true),
                         Check(1, 3, 2024, 101, 1, "RENT  MAIN ST", -500, 500, false),
                         Check(1, 4, 2024, 0, 2, "FIRST NATIGold", -50, 450, true),
                         Check(1, 5, 2024, 0, 3, " ATM, \"7TH\" \x82", -20, 430, false),
                         Check(1, 6, 2024, 0, 4, "FEE ", -2.5, 427.5, true),
                         Check(1, 6, 2024, 0, 5, "OTHER", -0.01, 427.49, false),
                         Check(1, 7, 2024, 0, 0, "VOIDED", 0, 427.49, true)});
  const auto exported = RunCli({"--data", dir_.Path(), "export", "HOUSE"});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  WriteText(dir_.File("house.csv"), exported.Out);
  WriteRegister(dir_.File("COPY.CKB"), {});
  const auto run = RunCli({"--data", dir_.Path(), "import", "COPY", dir_.File("house.csv")});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "7 added, 0 marked paid, 0 already there\n");
  EXPECT_EQ(dir_.ReadBytes("COPY.CKB"), Bytes());
}

TEST_F(BankImport, OptionsOfAnotherFormatAreUsageErrors) {
  WriteRegister(Book(), {});
  WriteText(dir_.File("s.ofx"), "<OFX></OFX>\n");
  WriteText(dir_.File("s.qif"), "!Type:Bank\nD1/2/2024\nT-1.00\n^\n");
  const std::vector<std::vector<std::string>> usage = {
      {dir_.File("s.ofx"), "--amount-col", "3"},
      {dir_.File("s.qif"), "--desc-col", "Payee"},
      {dir_.File("s.ofx"), "--date-format", "DD.MM.YYYY"},
  };
  for (const auto& args : usage) {
    const auto run = Run(args[0], {args[1], args[2]});
    EXPECT_EQ(run.Code, 2) << args[1];
    EXPECT_TRUE(run.Err.starts_with("tallywick: --")) << run.Err;
  }
  for (const char* date : {"13/1/2024", "2/30/2024", "2/29/2023", "0/1/2024"}) {
    const auto run = RunCli({"--data", dir_.Path(), "export", "HOUSE", "--from", date});
    EXPECT_EQ(run.Code, 2) << date;
    EXPECT_TRUE(run.Err.starts_with("tallywick: --from needs a date M/D/YYYY or YYYY-MM-DD: "))
        << run.Err;
  }
  EXPECT_EQ(RunCli({"--data", dir_.Path(), "export", "HOUSE", "--to", "2/29/2024"}).Code, 0);
}

}  // namespace
