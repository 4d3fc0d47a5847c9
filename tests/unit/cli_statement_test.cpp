// Statements of every format against the records an import into an empty register makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/import_plan.h"
#include "cli/statement.h"
#include "cli/statement_fields.h"
#include "common/convert.h"
#include "tests/unit/cli_harness.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadText;

// One expected record: date, type code, check number, description, amount, balance.
struct Want {
  uint16_t Y, M, D, Type;
  int16_t Num;
  std::string Desc;
  std::string Amount, Balance;
};

cli::Statement Read(const std::string& file, const cli::CsvOptions& csv = {}) {
  const std::string path = Fixture(file);
  const std::string text = ReadText(path);
  if (file.ends_with(".ofx")) return cli::ReadOfx(text);
  if (file.ends_with(".qif")) return cli::ReadQif(text);
  return cli::ReadCsv(text, csv);
}

struct StatementCase {
  std::string File;
  cli::CsvOptions Csv;
  std::vector<Want> Records;
};

void PrintTo(const StatementCase& c, std::ostream* os) {
  *os << c.File;
}

class StatementTable : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementTable, MakesTheseRecords) {
  const StatementCase& c = GetParam();
  const cli::Statement st = Read(c.File, c.Csv);
  ASSERT_TRUE(st.Ok) << st.Error.Line << ": " << st.Error.Problem;
  const cli::ImportPlan plan = cli::PlanImport({}, st.Lines);
  ASSERT_TRUE(plan.Ok);
  ASSERT_EQ(plan.Appends.size(), c.Records.size());
  for (std::size_t i = 0; i < c.Records.size(); ++i) {
    const TCheckRec& r = plan.Appends[i];
    const Want& w = c.Records[i];
    SCOPED_TRACE(c.File + " record " + std::to_string(i));
    EXPECT_EQ((TDate{r.Year, r.Month, r.Day}), (TDate{w.Y, w.M, w.D}));
    EXPECT_EQ(r.TransType, w.Type);
    EXPECT_EQ(r.CheckNum, w.Num);
    EXPECT_EQ(r.Description.Str(), w.Desc);
    EXPECT_EQ(AmountStr(r.Amount, 0), w.Amount);
    EXPECT_EQ(AmountStr(r.Balance, 0), w.Balance);
    EXPECT_EQ(r.Paid, 1);
  }
}

// Types: 1 CHECK, 3 ATM WD, 4 SVCCHG, 5 OTHER, 6 DPOSIT.
INSTANTIATE_TEST_SUITE_P(
    Formats, StatementTable,
    ::testing::Values(
        StatementCase{"bank_v1.ofx",
                      {},
                      {{2024, 1, 3, 1, 101, "CHECK 101", "-42.50", "-42.50"},
                       {2024, 1, 5, 6, 0, "PAYROLL ACME", "1500.00", "1457.50"},
                       {2024, 1, 10, 3, 0, "ATM MAIN ST", "-60.00", "1397.50"},
                       // CP1252 text: É is CP437 0x90, È has no CP437 byte.
                       {2024, 1, 12, 5, 0, "CAF\x90 CR?ME GRAND BOU", "-23.45", "1374.05"},
                       {2024, 1, 31, 4, 0, "MONTHLY FEE", "-5.00", "1369.05"},
                       {2024, 1, 31, 6, 0, "INTEREST PAID", "0.12", "1369.17"}}},
        StatementCase{"bank_v2.ofx",
                      {},
                      {{2024, 1, 2, 5, 0, "STREAMING SERVICE MO", "-19.99", "-19.99"},
                       {2024, 1, 15, 6, 0, "SALARY", "2000.00", "1980.01"},
                       {2024, 1, 18, 1, 1042, "RENT", "-250.00", "1730.01"},
                       {2024, 1, 20, 4, 0, "ATM FEE", "-2.50", "1727.51"},
                       {2024, 1, 25, 6, 0, "DIVIDEND", "3.10", "1730.61"}}},
        StatementCase{"bank.qif",
                      {},
                      {{1998, 1, 20, 6, 0, "Refund from the stor", "12.00", "12.00"},
                       {2024, 1, 3, 6, 0, "PAYROLL ACME", "1500.00", "1512.00"},
                       {2024, 1, 10, 3, 0, "ATM MAIN ST", "-60.00", "1452.00"},
                       {2024, 1, 15, 1, 101, "CHECK 101", "-42.50", "1409.50"},
                       {2024, 1, 31, 5, 0, "MONTHLY SERVICE FEE", "-5.00", "1404.50"}}},
        StatementCase{"amount_header.csv",
                      {},
                      {{2024, 1, 3, 6, 0, "PAYROLL, ACME", "1500.00", "1500.00"},
                       {2024, 1, 10, 5, 0, "ATM MAIN ST", "-60.00", "1440.00"},
                       {2024, 1, 15, 1, 101, "CHECK 101", "-42.50", "1397.50"}}},
        StatementCase{"debit_credit.csv",
                      {},
                      {{2024, 1, 5, 5, 0, "GROCER", "-23.45", "-23.45"},
                       {2024, 1, 6, 6, 0, "INTEREST", "0.12", "-23.33"},
                       {2024, 1, 7, 3, 0, "ATM 7TH ST", "-40.00", "-63.33"}}},
        StatementCase{"by_position.csv",
                      {"1", "3", "4", "5", "DD.MM.YYYY"},
                      {{2024, 1, 3, 6, 0, "Salary", "1500.00", "1500.00"},
                       {2024, 1, 15, 1, 7, "Coffee \"Bar\"", "-42.50", "1457.50"}}},
        // A budgeting app's card export: the amount unsigned, the sign in "Transaction Type".
        StatementCase{"card_app.csv",
                      {},
                      {{2020, 1, 23, 5, 0, "Coffee Shop", "-4.50", "-4.50"},
                       {2020, 1, 24, 6, 0, "Refund", "12.00", "7.50"},
                       {2020, 1, 25, 5, 0, "Gas", "-30.00", "-22.50"}}},
        // Title lines above the header, ISO date-times, "- $220.00", a closing note row.
        StatementCase{"title_lines.csv",
                      {},
                      {{2017, 4, 25, 5, 0, "Rent share", "-220.00", "-220.00"},
                       {2017, 4, 26, 6, 0, "Pizza", "15.00", "-205.00"}}},
        // A note row between header and transactions; check numbers with leading zeros, and
        // one too large for a record, kept in the description.
        StatementCase{"posted_checks.csv",
                      {},
                      {{2024, 1, 16, 1, 1001, "CHECK 1001", "-42.50", "-42.50"},
                       {2024, 1, 17, 1, 0, "#50001 RENT", "-900.00", "-942.50"},
                       {2024, 1, 18, 6, 0, "PAYROLL", "1234.56", "292.06"}}},
        // Date-times with blanks, "(5.00)" and "5.00-" as withdrawals, a fraction of a cent
        // rounded half away from zero.
        StatementCase{"withdrawal_deposit.csv",
                      {},
                      {{2020, 1, 23, 5, 0, "GROCER", "-5.00", "-5.00"},
                       {2020, 1, 24, 5, 0, "FEE", "-5.00", "-10.00"},
                       {2020, 1, 25, 6, 0, "SALARY", "1.01", "-8.99"}}},
        // hledger's strptime form of a date pattern.
        StatementCase{"title_lines.csv",
                      {"", "", "", "", "%Y-%m-%dT%H:%M:%S"},
                      {{2017, 4, 25, 5, 0, "Rent share", "-220.00", "-220.00"},
                       {2017, 4, 26, 6, 0, "Pizza", "15.00", "-205.00"}}}),
    [](const auto& testCase) {
      const bool strptime = testCase.param.Csv.DateFormat.find('%') != std::string::npos;
      std::string name = testCase.param.File + (strptime ? "_strptime" : "");
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// Titles above the header and notes between the transactions are counted, not read.
TEST(CsvStatement, CountsTheRowsWithoutATransaction) {
  EXPECT_EQ(Read("title_lines.csv").RowsSkipped, 3);
  EXPECT_EQ(Read("posted_checks.csv").RowsSkipped, 1);
  EXPECT_EQ(Read("amount_header.csv").RowsSkipped, 0);
}

// One bad line refuses the whole statement and names that line.
struct BadCase {
  std::string Name, Format, Text;
  int Line;
  std::string Problem;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.Name;
}

class BadStatement : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadStatement, NamesTheLine) {
  const BadCase& c = GetParam();
  cli::Statement st;
  if (c.Format == "qif") {
    st = cli::ReadQif(c.Text);
  } else if (c.Format == "csv") {
    st = cli::ReadCsv(c.Text, {});
  } else {
    st = cli::ReadOfx(c.Text);
  }
  ASSERT_FALSE(st.Ok);
  EXPECT_EQ(st.Error.Line, c.Line);
  EXPECT_NE(st.Error.Problem.find(c.Problem), std::string::npos) << st.Error.Problem;
}

std::string Ofx(const std::string& trn) {
  return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
         "<BANKTRANLIST>\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-1.00<FITID>1\n"
         "</STMTTRN>\n" +
         trn + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BadStatement,
    ::testing::Values(
        BadCase{"QifDate", "qif", "!Type:Bank\nD1/2/2024\nT-1.00\n^\nD13/45/2024\nT2\n^\n", 5,
                "date does not read: 13/45/2024"},
        BadCase{"QifAmount", "qif", "!Type:Bank\nD1/2/2024\nT-1.00\n^\nD1/3/2024\nT12x\n^\n", 6,
                "amount does not read: 12x"},
        BadCase{"QifHeaderWithoutType", "qif", "!Type\nD1/2/2024\n^\n!Type:Bank\nD1/2/2024\n^\n", 5,
                "without an amount"},
        BadCase{"QifNoAmount", "qif", "!Type:Bank\nD1/2/2024\nPX\n^\n", 2, "without an amount"},
        BadCase{"CsvDate", "csv", "Date,Amount\n2024-01-02,1\n2024-02-30,2\n", 3,
                "date does not read: 2024-02-30"},
        BadCase{"CsvAmount", "csv", "Date,Amount\n2024-01-02,1\n2024-01-03,1..2\n", 3,
                "amount does not read: 1..2"},
        BadCase{"CsvHugeAmount", "csv", "Date,Amount\n2024-01-02," + std::string(60, '9') + "\n", 2,
                "amount does not read"},
        BadCase{"CsvQuote", "csv", "Date,Amount\n2024-01-02,\"1\n", 2, "CSV does not read"},
        BadCase{"CsvNoAmountColumn", "csv", "Date,Payee\n2024-01-02,x\n", 1, "no amount column"},
        BadCase{"OfxDate", "ofx",
                Ofx("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2024XX31<TRNAMT>-5.00\n</STMTTRN>\n"), 9,
                "date does not read: 2024XX31"},
        BadCase{"OfxNoSuchDay", "ofx",
                Ofx("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230229120000<TRNAMT>-5.00\n</STMTTRN>\n"),
                9, "date does not read: 20230229120000"},
        BadCase{"OfxAmount", "ofx",
                Ofx("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240103<TRNAMT>12x\n</STMTTRN>\n"), 9,
                "amount does not read: 12x"},
        BadCase{"OfxUnclosed", "ofx",
                "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n<STMTTRN><TRNTYPE>DEBIT"
                "<DTPOSTED>20240102<TRNAMT>-1.00</BANKTRANLIST>\n",
                0, "malformed OFX"},
        BadCase{"OfxNotOfx", "ofx", "hello\n", 0, "malformed OFX"}),
    [](const auto& testCase) { return testCase.param.Name; });

TEST(ReadAmount, AcceptsBankFormsAndRefusesTheRest) {
  const struct {
    const char* Text;
    bool Ok;
    double Value;
  } cases[] = {
      {"1234.56", true, 1234.56},
      {" -1,234.56 ", true, -1234.56},
      {"+12", true, 12},
      {"$12.00", true, 12},
      {"-$12", true, -12},
      {"(12.00)", true, -12},
      {"12,50", true, 12.5},
      {".5", true, 0.5},
      {"1,234,567", true, 1234567},
      {"", false, 0},
      {"-", false, 0},
      {"1,23,4", false, 0},
      {"12x", false, 0},
      {"1.2.3", false, 0},
      {"1e5", false, 0},
      {"(-1)", false, 0},
      {"1 000", false, 0},
      {"1234,567", false, 0},
      {"- $220.00", true, -220},
      {"+ $15.00", true, 15},
      {"$-5.00", true, -5},
      {"5.00-", true, -5},
      {"$1,234.56", true, 1234.56},
      {"1.005", true, 1.01},  // half away from zero, on the digits as written
      {"-1.005", true, -1.01},
      {"9.995", true, 10},
      {"0.004", true, 0},
      {"--5", false, 0},
      {"-5.00-", false, 0},
      {"(5.00-)", false, 0},
      {"12.", true, 12},
      {".", false, 0},
      {"007.30", true, 7.3},
      {"1234567890123.45", true, 1234567890123.45},  // the most whole digits taken plainly
      {"12345678901234.5", true, 12345678901234.5},  // one more: the general path
      {"-0.00", true, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(cli::ReadAmount(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    }
  }
}

// An amount as most statements write it is exactly the double of its text, as the general
// path's strtod reads it: no last-bit difference between "12.34" and "12.340".
TEST(ReadAmount, PlainAmountsAreTheDoubleOfTheirText) {
  for (const int64_t cents :
       {int64_t{1}, int64_t{10}, int64_t{99}, int64_t{105}, int64_t{1234}, int64_t{987654321},
        int64_t{123456789012345}, int64_t{99999999999999}}) {
    for (const int decimals : {0, 1, 2}) {
      std::string text = std::to_string(cents / 100);
      if (decimals > 0) {
        const std::string fraction = std::to_string(100 + cents % 100).substr(1);
        text += '.';
        text += fraction.substr(0, static_cast<std::size_t>(decimals));
      }
      std::string negative(1, '-');
      negative += text;
      for (const std::string& written : {text, negative, text + "0"}) {
        double v = 0;
        ASSERT_TRUE(cli::ReadAmount(written, v)) << written;
        EXPECT_EQ(v, std::strtod(written.c_str(), nullptr)) << written;
      }
    }
  }
}

TEST(ReadDate, PatternsAndCalendar) {
  const struct {
    const char *Text, *Pattern;
    bool Ok;
    TDate Date;
  } cases[] = {
      {"2024-01-15", "YYYY-MM-DD", true, {2024, 1, 15}},
      {"1/5/2024", "MM/DD/YYYY", true, {2024, 1, 5}},
      {"20240229", "YYYYMMDD", true, {2024, 2, 29}},
      {"20230229", "YYYYMMDD", false, {}},
      {"31.12.99", "DD.MM.YY", true, {2099, 12, 31}},
      {"2024-13-01", "YYYY-MM-DD", false, {}},
      {"2024-01-15x", "YYYY-MM-DD", false, {}},
      {"24-01-15", "YYYY-MM-DD", false, {}},
      {"2020-01-23 08:26:29", "%Y-%m-%d %H:%M:%S", true, {2020, 1, 23}},
      {"23/01/2020", "%d/%m/%Y", true, {2020, 1, 23}},
      {"3 Jan 2024", "%d %b %Y", true, {2024, 1, 3}},
      {"1/5/24 8:26 PM", "%m/%d/%y %I:%M %p", true, {2024, 1, 5}},
      {"31/02/2020", "%d/%m/%Y", false, {}},
      {"2020-01-23 25:00:00", "%Y-%m-%d %H:%M:%S", false, {}},
      {"2020-01-23", "%Y-%m-%d %H:%M:%S", false, {}},
  };
  for (const auto& c : cases) {
    TDate d;
    EXPECT_EQ(cli::ReadDate(c.Text, c.Pattern, d), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(d, c.Date) << c.Text;
    }
  }
}

TEST(ReadDate, TheTimeOfDayComesOff) {
  EXPECT_EQ(cli::WithoutTime("2020-01-23 08:26:29"), "2020-01-23");
  EXPECT_EQ(cli::WithoutTime("2017-04-25T03:15:53.120Z"), "2017-04-25");
  EXPECT_EQ(cli::WithoutTime("1/23/2020 8:26 AM"), "1/23/2020");
  EXPECT_EQ(cli::WithoutTime("2020-01-23 PAYROLL"), "2020-01-23 PAYROLL");
}

TEST(ReadCheckNum, LeadingZerosAndLargeNumbers) {
  EXPECT_EQ(cli::ReadCheckNum("0000001001"), 1001);
  EXPECT_EQ(cli::ReadCheckNum(" 50001 "), 50001);
  EXPECT_EQ(cli::ReadCheckNum("0"), 0);
  EXPECT_EQ(cli::ReadCheckNum("12a"), 0);
  EXPECT_EQ(cli::ReadCheckNum("1234567890"), 0);
}

TEST(DescriptionText, CleansMapsAndCuts) {
  EXPECT_EQ(cli::DescriptionText("  POS\tPURCHASE    STORE  "), "POS PURCHASE STORE");
  EXPECT_EQ(cli::DescriptionText("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\x82 ?");  // UTF-8: é, €
  EXPECT_EQ(cli::DescriptionText("Caf\xE9"), "Caf\x82");                     // Latin-1 é
  EXPECT_EQ(cli::DescriptionText("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRST");
  // Controls and DEL are blanks; a blank where the text is cut comes off.
  EXPECT_EQ(cli::DescriptionText("\x01"
                                 "A\r\n\x7F"
                                 "B\x1F"),
            "A B");
  EXPECT_EQ(cli::DescriptionText("ABCDEFGHIJKLMNOPQRS TUVWXYZ"), "ABCDEFGHIJKLMNOPQRS");
  // Text past the cut that is not ASCII changes nothing before it.
  EXPECT_EQ(cli::DescriptionText("ABCDEFGHIJKLMNOPQRSTUV\xE9"), "ABCDEFGHIJKLMNOPQRST");
}

}  // namespace
