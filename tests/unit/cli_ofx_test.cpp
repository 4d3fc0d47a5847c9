// OFX as banks write it (SGML and XML, headers, charsets, empty elements, card and
// investment statements, several accounts in one file) and how `import` takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/import_plan.h"
#include "cli/ofx_markup.h"
#include "cli/statement.h"
#include "common/convert.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/cli_harness.h"
#include "tests/unit/report_records.h"

namespace {

using cli_test::Fixture;
using cli_test::ReadText;

// One expected line: date, register type, check number, description, amount.
struct Want {
  uint16_t Y, M, D, Type;
  int16_t Num;
  std::string Desc, Amount;
};

struct Layout {
  std::string File;
  std::string Id, Kind;  // the one account the file holds
  std::vector<Want> Lines;
};

void PrintTo(const Layout& c, std::ostream* os) {
  *os << c.File;
}

class OfxLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(OfxLayout, ReadsEveryTransaction) {
  const Layout& c = GetParam();
  const cli::Statement st = cli::ReadOfx(ReadText(Fixture(c.File)));
  ASSERT_TRUE(st.Ok) << st.Error.Line << ": " << st.Error.Problem;
  ASSERT_EQ(st.Accounts.size(), 1u);
  EXPECT_EQ(st.Accounts[0].Id, c.Id);
  EXPECT_EQ(st.Accounts[0].Kind, c.Kind);
  EXPECT_EQ(st.Accounts[0].Transactions, static_cast<int>(c.Lines.size()));
  const cli::ImportPlan plan = cli::PlanImport({}, st.Lines);
  ASSERT_TRUE(plan.Ok);
  ASSERT_EQ(plan.Appends.size(), c.Lines.size());
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    const TCheckRec& r = plan.Appends[i];
    const Want& w = c.Lines[i];
    SCOPED_TRACE(c.File + " line " + std::to_string(i));
    EXPECT_EQ((TDate{r.Year, r.Month, r.Day}), (TDate{w.Y, w.M, w.D}));
    EXPECT_EQ(r.TransType, w.Type);
    EXPECT_EQ(r.CheckNum, w.Num);
    EXPECT_EQ(r.Description.Str(), w.Desc);
    EXPECT_EQ(AmountStr(r.Amount, 0), w.Amount);
  }
}

// Types: 5 OTHER, 6 DPOSIT.
INSTANTIATE_TEST_SUITE_P(
    Banks, OfxLayout,
    ::testing::Values(
        // A card statement on one line after a CR LF header; an entity in a name.
        Layout{"card.ofx",
               "4111222233334444",
               "credit card",
               {{2024, 2, 3, 5, 0, "GROCER & SONS", "-54.20"},
                {2024, 2, 10, 6, 0, "PAYMENT THANK YOU", "200.00"},
                {2024, 2, 14, 5, 0, "FLORIST", "-18.75"}}},
        // One transaction; empty elements (DTSTART, NAME, MESSAGE) and empty balance dates;
        // a Windows-1252 apostrophe, which code page 437 lacks.
        Layout{"empty_tags.ofx",
               "987654321",
               "savings",
               {{2024, 3, 5, 5, 0, "JOE?S DINER", "-12.00"}}},
        // A byte order mark, XML with a comment, tags in lower case, the payee's name in
        // PAYEE, "<MEMO/>", a decimal comma, and a transfer naming the account it went to.
        Layout{"bom_v2.ofx",
               "FR7630003000",
               "checking",
               {{2024, 4, 2, 5, 0, "Caf\x82 du Coin", "-7.50"},
                {2024, 4, 3, 5, 0, "TO SAVINGS", "-100.00"}}}),
    [](const auto& testCase) {
      std::string name = testCase.param.File;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// A file that cannot be read is refused at the line where reading stopped.
TEST(OfxReader, NamesTheLineAndTheCause) {
  const struct {
    std::string Text;
    int Line;
    std::string Problem;
  } cases[] = {
      {"<OFX>\n<BANKMSGSRSV1><STMTRS\n<STMTTRN>", 2, "a tag without its '>'"},
      {"<OFX>\n\n<STMTRS><!-- never ends\n</STMTRS></OFX>", 3, "comment or declaration"},
      {"<OFX><STMTRS>\n<CCSTMTRS><CURDEF>USD</CCSTMTRS></STMTRS></OFX>", 2,
       "a statement inside another"},
      {"<OFX><STMTRS><BANKTRANLIST>\n<STMTTRN><TRNAMT>1\n</STMTTRN></BANKTRANLIST></STMTRS></OFX>",
       2, "without a date (DTPOSTED)"},
      {"<OFX><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>\n", 0,
       "ends before </OFX>"},
      {std::string("<OFX>") + std::string(5000, 'x') + "<" + std::string(3000, 'A'), 1,
       "a tag without its '>'"},
      // Lines counted on past the first few hundred bytes.
      {std::string("<OFX>") + std::string(700, '\n') + "<STMTRS></STMTRS>\n<OFX\n<OFX>", 702,
       "a tag without its '>'"},
  };
  for (const auto& c : cases) {
    const cli::Statement st = cli::ReadOfx(c.Text);
    SCOPED_TRACE(c.Text.substr(0, 60));
    ASSERT_FALSE(st.Ok);
    EXPECT_EQ(st.Error.Line, c.Line);
    EXPECT_NE(st.Error.Problem.find(c.Problem), std::string::npos) << st.Error.Problem;
  }
}

// A file that holds no statement is refused, saying what it holds: the bank's own answer
// when it refused, or the kind of answer it is.
TEST(OfxReader, AFileWithoutAStatementSaysWhatItHolds) {
  const struct {
    const char *File, *Problem;
  } cases[] = {
      {"bank_error.ofx",
       "the bank answered 2000: General error: please try again later (the file holds no "
       "statement)"},
      {"signon_refused.ofx",
       "the bank answered 15500: Invalid user ID or password & PIN (the file holds no statement)"},
      {"profile.ofx", "the file holds no statement, only the bank's profile (PROFRS)"},
      {"account_list.ofx", "the file holds no statement, only a list of accounts (ACCTINFORS)"},
      {"transfer.ofx", "the file holds no statement, only a transfer answer (INTRARS)"},
      {"signon_only.ofx", "the file holds no statement, only a sign-on (SONRS)"},
      {"not_ofx.ofx", "malformed OFX: no <OFX> element: the file holds <html> instead"},
  };
  for (const auto& c : cases) {
    const cli::Statement st = cli::ReadOfx(ReadText(Fixture(c.File)));
    ASSERT_FALSE(st.Ok) << c.File;
    EXPECT_EQ(st.Error.Problem, c.Problem) << c.File;
    EXPECT_EQ(st.Error.Line, 0) << c.File;
  }
}

// One account in two message blocks: a transaction both repeat (same FITID, date and amount)
// comes in once; within one statement two lines are two transactions whatever their FITID.
TEST(OfxReader, ARepeatedTransactionOfOneAccountComesInOnce) {
  const cli::Statement st = cli::ReadOfx(ReadText(Fixture("two_blocks.ofx")));
  ASSERT_TRUE(st.Ok) << st.Error.Problem;
  ASSERT_EQ(st.Accounts.size(), 1u);
  EXPECT_EQ(st.Accounts[0].Transactions, 3);
  ASSERT_EQ(st.Lines.size(), 3u);
  EXPECT_EQ(st.Lines[0].Description, "PHARMACY");
  EXPECT_EQ(st.Lines[1].Description, "GAS STATION");
  EXPECT_EQ(st.Lines[2].Description, "PAYROLL");

  const std::string same =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20151105<TRNAMT>-2.00<FITID>0</STMTTRN>"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20151105<TRNAMT>-2.00<FITID>0</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS>"
      "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20151106<TRNAMT>-2.00<FITID>0</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
  const cli::Statement kept = cli::ReadOfx(same);
  ASSERT_TRUE(kept.Ok) << kept.Error.Problem;
  EXPECT_EQ(kept.Lines.size(), 3u);  // the third has another date: not the same transaction
}

TEST(OfxText, EntitiesAndCharsets) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"AT&amp;T &lt;NET&gt;", "AT&T <NET>"},
      {"CAF&#201; &#xe9;", "CAF\xC3\x89 \xC3\xA9"},
      {"AT&T &bogus; &#0; &#xD800;", "AT&T &bogus; &#0; &#xD800;"},  // not entities: kept
      {"JOE\x92S \x80", "JOE\xE2\x80\x99S \xE2\x82\xAC"},            // Windows-1252
      {"CAF\xC3\x89", "CAF\xC3\x89"},                                // UTF-8 stays
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ofx::DecodeText(c.In), c.Out) << c.In;
}

// Nesting is bounded: a file of start tags is refused, not followed into the depths.
TEST(OfxReader, BoundsTheNesting) {
  std::string text = "<OFX>\n";
  for (int i = 0; i < 5000; ++i) text += "<AGG>";
  const cli::Statement st = cli::ReadOfx(text);
  ASSERT_FALSE(st.Ok);
  EXPECT_EQ(st.Error.Line, 2);
  EXPECT_NE(st.Error.Problem.find("nested deeper"), std::string::npos);
}

// Several statements: each account with its own lines, a transfer's other account not
// taken for the statement's; an investment statement counts its transactions, cash included.
TEST(OfxReader, TellsTheAccountsApart) {
  const cli::Statement st = cli::ReadOfx(ReadText(Fixture("accounts.ofx")));
  ASSERT_TRUE(st.Ok) << st.Error.Problem;
  ASSERT_EQ(st.Accounts.size(), 3u);
  EXPECT_EQ(st.Accounts[0].Id, "000012345678");
  EXPECT_EQ(st.Accounts[0].Kind, "checking");
  EXPECT_EQ(st.Accounts[0].Transactions, 2);
  EXPECT_EQ(st.Accounts[1].Id, "000087655678");
  EXPECT_EQ(st.Accounts[1].Kind, "savings");
  EXPECT_EQ(st.Accounts[1].Transactions, 1);
  EXPECT_EQ(st.Accounts[2].Kind, "credit card");
  EXPECT_EQ(st.Accounts[2].Transactions, 2);

  const cli::Statement inv = cli::ReadOfx(ReadText(Fixture("invest.ofx")));
  ASSERT_TRUE(inv.Ok) << inv.Error.Problem;
  ASSERT_EQ(inv.Accounts.size(), 1u);
  EXPECT_TRUE(inv.Accounts[0].Investment);
  EXPECT_EQ(inv.Accounts[0].InvestmentLines, 3);
  EXPECT_TRUE(inv.Lines.empty());

  // Two periods of one account are one account.
  const std::string period =
      "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST><STMTTRN>"
      "<DTPOSTED>20240101<TRNAMT>1</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>";
  const cli::Statement twice = cli::ReadOfx("<OFX>" + period + period + "</OFX>");
  ASSERT_TRUE(twice.Ok);
  ASSERT_EQ(twice.Accounts.size(), 1u);
  EXPECT_EQ(twice.Accounts[0].Transactions, 2);
}

class OfxImport : public cli_test::ImportTest {
 protected:
  void SetUp() override {
    cli_test::WriteRegister(dir_.File("HOUSE.CKB"),
                            {report_test::Check(1, 2, 2024, 0, 6, "OPENING", 100, 100, true)});
  }
  // Every file of the folder with its bytes: a refusal changes none and leaves no journal.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Folder() const {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      names.insert(e.path().filename().string());
    out.reserve(names.size());
    for (const std::string& n : names) out.emplace_back(n, dir_.ReadBytes(n));
    return out;
  }
};

TEST_F(OfxImport, SeveralAccountsAreRefusedWithTheirList) {
  const auto before = Folder();
  const std::string path = Fixture("accounts.ofx");
  const auto run = Run(path);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": the statement holds 3 accounts; import one at a time with --account ID "
                         "(its number, its last digits or its name); nothing imported\n"
                         "  000012345678  checking  2 transactions\n"
                         "  000087655678  savings  1 transaction\n"
                         "  4000111122229999  credit card  2 transactions\n");
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(Folder(), before);
}

TEST_F(OfxImport, AccountPicksOneByNumberOrLastDigits) {
  const std::string path = Fixture("accounts.ofx");
  // "5678" ends both bank numbers; more digits tell them apart.
  auto run = Run(path, {"--account", "5678"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err, "tallywick: " + path +
                         ": --account 5678 matches 2 accounts of the statement (000012345678, "
                         "000087655678, 4000111122229999); give more digits\n");
  run = Run(path, {"--account", "1234"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Err.find("--account 1234 matches no account of the statement"), std::string::npos);
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
  EXPECT_EQ(cli_test::ReadRegister(dir_.File("HOUSE.CKB")).size(), 1u);

  run = Run(path, {"--account", "45678", "--dry-run"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("dry run: 2 to add,"), std::string::npos) << run.Out;
  run = Run(path, {"--account=000087655678"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 added, 0 marked paid, 0 already there\n");
  const auto recs = cli_test::ReadRegister(dir_.File("HOUSE.CKB"));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].Description.Str(), "TRANSFER FROM CHECKI");
  run = Run(path, {"--account", "9999"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "2 added, 0 marked paid, 0 already there\n");

  // With one account, the option must name it.
  run = Run(Fixture("card.ofx"), {"--account", "1111"});
  EXPECT_EQ(run.Code, 2);
  run = Run(Fixture("card.ofx"), {"--account", "4444"});
  EXPECT_EQ(run.Code, 0) << run.Err;
}

// An investment statement and a bank's refusal hold nothing for a checkbook: refused whole,
// with the reason, and the folder left as it was.
TEST_F(OfxImport, StatementsWithoutBankLinesAreRefusedWithTheReason) {
  const struct {
    const char *File, *Problem;
  } cases[] = {
      {"invest.ofx",
       "investment account IRA-5521 (INVSTMTRS, 3 investment transactions): a checkbook takes "
       "bank and card accounts only"},
      {"bank_error.ofx",
       "the bank answered 2000: General error: please try again later (the file holds no "
       "statement)"},
  };
  for (const auto& c : cases) {
    const auto before = Folder();
    const std::string path = Fixture(c.File);
    const auto run = Run(path);
    EXPECT_EQ(run.Code, 1) << c.File;
    EXPECT_EQ(run.Err, "tallywick: " + path + ": " + c.Problem + "; nothing imported\n");
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Folder(), before) << c.File;
  }
}

// CSV options mean nothing to an OFX statement: a usage error, before the file is read.
TEST_F(OfxImport, CsvOptionsAreUsageErrors) {
  const std::string path = Fixture("bank_v1.ofx");
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--amount-col", "3"},
                                                {"--date-col", "Date"},
                                                {"--date-format", "DD.MM.YYYY"}}) {
    const auto run = Run(path, extra);
    EXPECT_EQ(run.Code, 2) << extra[0];
    EXPECT_NE(run.Err.find(extra[0] + " is for CSV"), std::string::npos) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
  }
  cli_test::WriteText(dir_.File("s.csv"), "Date,Amount\n2024-01-02,1\n");
  const auto run = Run(dir_.File("s.csv"), {"--account", "1"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Err.find("--account needs an OFX or QIF statement"), std::string::npos);
  EXPECT_EQ(cli_test::ReadRegister(dir_.File("HOUSE.CKB")).size(), 1u);
  EXPECT_EQ(cli_test::RunCli({"--data", dir_.Path(), "export", "house", "--account", "1"}).Code, 2);
}

}  // namespace
