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
  // A row starts with year, month, day and type code. The check number is 0 where the record holds
  // none, which includes a number too large for it.
  uint16_t Y, M, D, Type;
  int16_t Num;
  std::string Desc;
  // Both are texts as AmountStr writes them at width 0, so a row is compared to the printed cent
  // and not by floating-point value. Balance is the running total from an empty register: in
  // bank_v1.ofx -42.50 followed by 1500.00 gives 1457.50.
  std::string Amount, Balance;
};

// Picks the reader by the extension of the file name; anything other than .ofx and .qif is read as
// CSV. The options reach only ReadCsv, so setting them on an OFX or QIF case would have no effect.
cli::Statement Read(const std::string& file, const cli::CsvOptions& csv = {}) {
  const std::string path = Fixture(file);
  const std::string text = ReadText(path);
  if (file.ends_with(".ofx")) return cli::ReadOfx(text);
  if (file.ends_with(".qif")) return cli::ReadQif(text);
  return cli::ReadCsv(text, csv);
}

// One fixture file with the CSV options to read it by and the records it must yield, in the order
// of the plan's appends. Empty options leave the column choice and the date pattern to the reader.
struct StatementCase {
  std::string File;
  cli::CsvOptions Csv;
  std::vector<Want> Records;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StatementCase. With it a failing case is reported by its file name instead of a dump of the
// object's bytes.
void PrintTo(const StatementCase& c, std::ostream* os) {
  *os << c.File;
}

class StatementTable : public ::testing::TestWithParam<StatementCase> {};

// Runs the path of an import up to the plan: the text is read into statement lines, and PlanImport
// turns those into records against an empty register. With nothing there to match, each line must
// come out as an append, with its balance already worked out.
TEST_P(StatementTable, MakesTheseRecords) {
  const StatementCase& c = GetParam();
  const cli::Statement st = Read(c.File, c.Csv);
  // A refused statement stops the test here with the reader's own line and problem, since a plan
  // made from it would only add misleading failures.
  ASSERT_TRUE(st.Ok) << st.Error.Line << ": " << st.Error.Problem;
  const cli::ImportPlan plan = cli::PlanImport({}, st.Lines);
  ASSERT_TRUE(plan.Ok);
  // The sizes must agree before the loop, which indexes both lists with the same i; going on after
  // a mismatch could read past the end of Appends.
  ASSERT_EQ(plan.Appends.size(), c.Records.size());
  for (std::size_t i = 0; i < c.Records.size(); ++i) {
    const TCheckRec& r = plan.Appends[i];
    const Want& w = c.Records[i];
    SCOPED_TRACE(c.File + " record " + std::to_string(i));
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside TDate{...} would otherwise split the macro's arguments.
    EXPECT_EQ((TDate{r.Year, r.Month, r.Day}), (TDate{w.Y, w.M, w.D}));
    EXPECT_EQ(r.TransType, w.Type);
    EXPECT_EQ(r.CheckNum, w.Num);
    // The record's description holds at most 20 characters, already mapped to CP437, which is why
    // several expected texts end in the middle of a word, such as "Refund from the stor".
    EXPECT_EQ(r.Description.Str(), w.Desc);
    EXPECT_EQ(AmountStr(r.Amount, 0), w.Amount);
    EXPECT_EQ(AmountStr(r.Balance, 0), w.Balance);
    // A bank statement lists what has cleared, so an imported record is expected to be marked paid
    // from the start.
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
        // A Dutch bank: dates as YYYYMMDD, the sign in "Af Bij", thousands by points.
        StatementCase{"af_bij.csv",
                      {},
                      {{2015, 11, 21, 5, 0, "ALBERT HEIJN 1234", "-12.50", "-12.50"},
                       {2015, 11, 23, 6, 0, "SALARIS WERKGEVER BV", "2150.00", "2137.50"},
                       {2015, 11, 25, 5, 0, "HUUR WONING", "-1001.00", "1136.50"}}},
        // A German bank: "Soll/Haben" marks S and H (any case) beside signed and unsigned
        // amounts with a decimal comma.
        StatementCase{"soll_haben.csv",
                      {"", "", "", "", "DD.MM.YYYY"},
                      {{2015, 11, 21, 5, 0, "LASTSCHRIFT STROM", "-98.76", "-98.76"},
                       {2015, 11, 23, 6, 0, "GEHALT NOVEMBER", "5000.00", "4901.24"},
                       {2015, 11, 24, 5, 0, "KARTENZAHLUNG BAECKE", "-4.20", "4897.04"}}},
        // A British bank: "Paid out" and "Paid in", balances brought and carried forward.
        StatementCase{"paid_out_in.csv",
                      {"", "", "", "", "%d %b %Y"},
                      {{2015, 11, 2, 5, 0, "COUNCIL TAX", "-1020.00", "-1020.00"},
                       {2015, 11, 5, 6, 0, "SALARY", "2500.00", "1480.00"}}},
        // A Spanish bank: "Saldo Anterior" above the lines, "-1.001,00" and "5.000,00".
        StatementCase{"saldo_anterior.csv",
                      {"", "", "", "", "DD/MM/YYYY"},
                      {{2015, 11, 19, 5, 0, "RECIBO LUZ", "-1001.00", "-1001.00"},
                       {2015, 11, 20, 6, 0, "TRANSFERENCIA RECIBI", "5000.00", "3999.00"}}},
        // A Swiss bank: thousands by apostrophes.
        StatementCase{"apostrophe_thousands.csv",
                      {"", "", "", "", "DD.MM.YYYY"},
                      {{2015, 12, 3, 5, 0, "Einkauf Coop", "-1234.50", "-1234.50"},
                       {2015, 12, 4, 6, 0, "Lohn", "2000.00", "765.50"}}},
        // A spreadsheet formula and a title above the header.
        StatementCase{"formula_title.csv",
                      {"", "", "", "", "DD/MM/YYYY"},
                      {{2015, 11, 21, 5, 0, "COMPRA \"EL CORTE\"", "-45.30", "-45.30"},
                       {2015, 11, 22, 6, 0, "ABONO NOMINA", "1200.00", "1154.70"}}},
        // Notes, a totals row, the header again and a disclaimer after the lines.
        StatementCase{"footer_notes.csv",
                      {},
                      {{2015, 11, 2, 5, 0, "COFFEE HOUSE", "-3.50", "-3.50"},
                       {2015, 11, 3, 5, 0, "BOOKSHOP", "-12.00", "-15.50"}}},
        // A Canadian bank: "Withdrawals ($)" and "Deposits ($)".
        StatementCase{"withdrawals_deposits.csv",
                      {},
                      {{2015, 11, 2, 5, 0, "HYDRO BILL", "-84.20", "-84.20"},
                       {2015, 11, 13, 6, 0, "PAYROLL DEP", "1500.00", "1415.80"}}},
        // A French bank: "Débit" and "Crédit" in UTF-8.
        StatementCase{"debit_credit_fr.csv",
                      {"", "", "", "", "DD/MM/YYYY"},
                      {{2015, 11, 2, 5, 0, "CARTE 31/10 BOULANGE", "-4.60", "-4.60"},
                       {2015, 11, 5, 6, 0, "VIR SEPA SALAIRE", "2100.00", "2095.40"}}},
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
  // The formula line and the title under it.
  EXPECT_EQ(Read("formula_title.csv", {"", "", "", "", "DD/MM/YYYY"}).RowsSkipped, 2);
  const cli::Statement footer = Read("footer_notes.csv");
  EXPECT_EQ(footer.RowsSkipped, 4);
  EXPECT_EQ(footer.HeadersSkipped, 1);
  EXPECT_EQ(footer.BalanceRowsSkipped, 0);
  const cli::Statement balances = Read("paid_out_in.csv", {"", "", "", "", "%d %b %Y"});
  EXPECT_EQ(balances.RowsSkipped, 2);
  EXPECT_EQ(balances.BalanceRowsSkipped, 2);
  EXPECT_EQ(Read("saldo_anterior.csv", {"", "", "", "", "DD/MM/YYYY"}).BalanceRowsSkipped, 1);
}

// An unsigned amount is signed by the mark beside it, in whichever words the bank uses; one
// without a mark, in a file where nothing else signs it, is refused, never read as a deposit.
TEST(CsvStatement, SignsComeFromTheMarkBesideTheAmount) {
  const struct {
    const char *Header, *Out, *In;
  } marks[] = {
      {"D/C", "D", "C"},
      {"DR/CR", "dr", "CR"},
      {"Debit/Credit", "Debit", "credit"},
      {"Af Bij", "AF", "bij"},
      {"S/H", "S", "h"},
      {"Soll/Haben", "SOLL", "Haben"},
      {"Credit Debit Indicator", "DEBIT", "CREDIT"},
      {"Type", "ATM", "DEP"},
  };
  for (const auto& m : marks) {
    const std::string text = std::string("Date,Description,Amount,") + m.Header +
                             "\n2015-11-02,X,5.00," + m.Out + "\n2015-11-03,Y,7.00," + m.In + "\n";
    const cli::Statement st = cli::ReadCsv(text, {});
    ASSERT_TRUE(st.Ok) << m.Header << ": " << st.Error.Problem;
    ASSERT_EQ(st.Lines.size(), 2u) << m.Header;
    EXPECT_EQ(st.Lines[0].Amount, -5.0) << m.Header;
    EXPECT_EQ(st.Lines[1].Amount, 7.0) << m.Header;
  }
  const cli::Statement unsignedFile = Read("unsigned.csv");
  ASSERT_FALSE(unsignedFile.Ok);
  EXPECT_EQ(unsignedFile.Error.Line, 2);
  EXPECT_NE(unsignedFile.Error.Problem.find("no amount in the file carries a sign"),
            std::string::npos);
}

// One bad line refuses the whole statement and names that line.
struct BadCase {
  std::string Name, Format, Text;
  int Line;
  std::string Problem;
  cli::CsvOptions Csv = {};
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
    st = cli::ReadCsv(c.Text, c.Csv);
  } else {
    st = cli::ReadOfx(c.Text);
  }
  ASSERT_FALSE(st.Ok);
  EXPECT_EQ(st.Error.Line, c.Line);
  EXPECT_NE(st.Error.Problem.find(c.Problem), std::string::npos) << st.Error.Problem;
}

// Wraps trn in a complete OFX document, after one good transaction, so that a refusal shows the
// bad one is enough to reject them all. The text before trn is exactly eight lines, blank line
// included, which puts its first line at 9; the OFX cases rely on that number, so adding or
// removing a line break here shifts them.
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
        BadCase{"CsvMoreFieldsThanTheHeader", "csv", ReadText(Fixture("extra_field.csv")), 3,
                "4 fields where the header names 3"},
        BadCase{"CsvUnclosedQuoteNamesItsLine", "csv",
                "Date,Description,Amount\n2015-11-01,A,-1.00\n2015-11-02,\"CAFE,-3.50\n"
                "2015-11-03,SHOP,-1.00\n",
                3, "a quoted field is not closed"},
        BadCase{"CsvQuoteInsideAField", "csv",
                "Date,Description,Amount\n2015-11-02,CAFE \"X\",-3.50\n", 2, "CSV does not read"},
        BadCase{"CsvMarkMissing", "csv",
                "Date,Description,Amount,Af Bij\n2015-11-02,X,5.00,Af\n2015-11-03,Y,7.00,\n", 3,
                "neither debit nor credit"},
        // Every column given by position: the first row is a transaction, not a header.
        BadCase{"CsvByPositionFirstRowIsData",
                "csv",
                "Date,Description,Amount\n2015-11-02,X,-5.00\n",
                1,
                "date does not read: Date",
                {"1", "3", "2", "", ""}},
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
      // Thousands by points where the decimal mark is a comma, and by apostrophes.
      {"-1.001,00", true, -1001},
      {"5.000,00", true, 5000},
      {"1.234.567,89", true, 1234567.89},
      {"1.234.567", true, 1234567},
      {"1'234.50", true, 1234.5},
      {"-1'234'567.05", true, -1234567.05},
      {"1\xE2\x80\x99"
       "234.50",
       true, 1234.5},
      {"1'234,50", true, 1234.5},
      {"-98,76", true, -98.76},
      {"1.00,000", false, 0},
      {"1,234.567,8", false, 0},
      {"12.34,5", false, 0},
      {"1'23.00", false, 0},
      {"1,234'567.00", false, 0},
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
  // Each count of cents is written with none, one and two decimals: 1234 becomes "12", "12.3" and
  // "12.34". The counts run from one cent to thirteen whole digits, the longest that the plain
  // path takes.
  for (const int64_t cents :
       {int64_t{1}, int64_t{10}, int64_t{99}, int64_t{105}, int64_t{1234}, int64_t{987654321},
        int64_t{123456789012345}, int64_t{99999999999999}}) {
    for (const int decimals : {0, 1, 2}) {
      std::string text = std::to_string(cents / 100);
      if (decimals > 0) {
        // Adding 100 before cutting the first digit keeps a leading zero: 105 cents leave 5, which
        // becomes "105" and then "05", so the text is "1.05" and not "1.5".
        const std::string fraction = std::to_string(100 + cents % 100).substr(1);
        text += '.';
        text += fraction.substr(0, static_cast<std::size_t>(decimals));
      }
      std::string negative(1, '-');
      negative += text;
      // The appended zero gives "12.34" a third decimal without changing its value. On a text
      // without decimals it makes a number ten times as large, which takes 1234567890123 to
      // fourteen digits and so past the plain path.
      for (const std::string& written : {text, negative, text + "0"}) {
        double v = 0;
        ASSERT_TRUE(cli::ReadAmount(written, v)) << written;
        // Exact equality is intended: a tolerance would hide the last-bit difference this test
        // looks for.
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
      // Two digits: the year of that century nearest to today, as the entry dialogs read it.
      {"31.12.99", "DD.MM.YY", true, {1999, 12, 31}},
      {"31.12.18", "DD.MM.YY", true, {2018, 12, 31}},
      {"1/5/99", "%m/%d/%y", true, {1999, 1, 5}},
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

// The tail is cut only when it reads as a time, with or without fractions, a zone letter or AM/PM.
// Other words after the date stay, so the text is returned whole.
TEST(ReadDate, TheTimeOfDayComesOff) {
  EXPECT_EQ(cli::WithoutTime("2020-01-23 08:26:29"), "2020-01-23");
  EXPECT_EQ(cli::WithoutTime("2017-04-25T03:15:53.120Z"), "2017-04-25");
  EXPECT_EQ(cli::WithoutTime("1/23/2020 8:26 AM"), "1/23/2020");
  EXPECT_EQ(cli::WithoutTime("2020-01-23 PAYROLL"), "2020-01-23 PAYROLL");
}

// Zero is the answer both for the number 0 and for text that gives no number. Leading zeros do not
// count towards the length, so ten characters are fine in "0000001001" but ten significant digits
// are not. 50001 is returned although a record's 16-bit field cannot hold it; that limit is dealt
// with later, in the plan.
TEST(ReadCheckNum, LeadingZerosAndLargeNumbers) {
  EXPECT_EQ(cli::ReadCheckNum("0000001001"), 1001);
  EXPECT_EQ(cli::ReadCheckNum(" 50001 "), 50001);
  EXPECT_EQ(cli::ReadCheckNum("0"), 0);
  EXPECT_EQ(cli::ReadCheckNum("12a"), 0);
  EXPECT_EQ(cli::ReadCheckNum("1234567890"), 0);
}

// Bytes that are not valid UTF-8, like a lone 0xE9, are taken as Latin-1, and a character without
// a CP437 byte becomes one question mark however many bytes it had. The cut is at 20 characters.
// Some literals below are split after a hex escape because the A or B that follows would be read
// as another hex digit.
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
