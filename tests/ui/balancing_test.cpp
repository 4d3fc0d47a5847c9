// Balance Checkbook: the statement balance against the paid records, the question, and the
// adjusting record.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "tests/support/app_harness.h"

namespace tw_test {
namespace {

// Drives the balancing dialog with scripted keys and checks both what the screen says and what the
// register holds afterwards. Each test writes HOME.CKB, opens it with OpenHome, then calls
// Balance, which needs the register open; the file is read back after Run. The difference is the
// typed statement minus the sum of the paid records, and answering yes appends a paid record of
// that amount. Expected amounts go through this converter, so they are compared in the stored
// format and not as doubles.
Real48 MoneyFromDouble(double v) {
  return Real48::FromDouble(v);
}

class BalancingTest : public AppTest {
 protected:
  THeadlessDriver& OpenHome() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter);
  }
  // Runs Balance Checkbook with `statement` typed, closing its dialog with `key`.
  THeadlessDriver& Balance(const std::string& statement, uint16_t key = kbEnter) {
    // The check reads nothing but the fixture, so it stays valid when `statement` is a temporary
    // made from a literal.
    return Script()
        .Key(kbCtrlF7)
        .Then([&] { EXPECT_TRUE(Shows("Balance From Statement")) << Dump(); })
        .Type(statement)
        .Key(key);
  }
};

TEST_F(BalancingTest, WithNoPaidRecordTheDifferenceIsTheStatementAndYesAdjusts) {
  WriteChecks("HOME.CKB", WithRunningBalances({
                              MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 400),
                              MakeCheck(101, ctWriteCheck, {1992, 6, 2}, "Rent", -300),
                          }));
  OpenHome();
  // Neither record is paid, so the paid sum is 0 and the whole 250 is the difference, although the
  // register's own balance is 400 - 300 = 100.
  Balance("250").Then([&] {
    EXPECT_TRUE(Shows("Checkbook Balance is off by")) << Dump();
    EXPECT_TRUE(Shows("$    250.00")) << Dump();
    // The box is 40 columns wide: the question wraps.
    EXPECT_TRUE(Shows("Do you want to update the")) << Dump();
  });
  Script().Key(kbAltY);
  // The same statement again now agrees.
  Balance("250").Then([&] { EXPECT_TRUE(Shows("CheckBook Balanced with no errors!")) << Dump(); });
  Script().Key(kbEnter);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  // A wrong count stops the test before the indexing below can run past the end. Three also shows
  // that the second, agreeing pass added nothing.
  ASSERT_EQ(recs.size(), 3u);
  const TCheckRec& adj = recs[2];
  EXPECT_EQ(adj.Description.Str(), "CHECKBOOK ERROR");
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((TDate{adj.Year, adj.Month, adj.Day}), (TDate{1992, 6, 15}));
  // A withdrawal by type although its amount is positive: 250 is added, which takes the last
  // balance from 100 to 350.
  EXPECT_EQ(adj.TransType, ctWithdrawal);
  EXPECT_EQ(adj.CheckNum, 0);
  EXPECT_EQ(adj.Amount, MoneyFromDouble(250));
  EXPECT_EQ(adj.Balance, MoneyFromDouble(350));
  EXPECT_EQ(adj.Paid, 1);
}

TEST_F(BalancingTest, OnlyPaidRecordsCountAndOnlyYesChangesTheRegister) {
  WriteChecks("HOME.CKB", WithRunningBalances({
                              MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 400, 0, true),
                              MakeCheck(101, ctWriteCheck, {1992, 6, 2}, "Rent", -300),
                              MakeCheck(102, ctWriteCheck, {1992, 6, 3}, "Food", -25.5, 0, true),
                          }));
  const std::string before = ReadBytes("HOME.CKB");
  OpenHome();
  // The paid records give 400 - 25.50 = 374.50; the unpaid Rent of -300 is left out.
  Balance("374.50").Then(
      [&] { EXPECT_TRUE(Shows("CheckBook Balanced with no errors!")) << Dump(); });
  Script().Key(kbEnter);
  for (uint16_t answer : {kbAltN, kbEsc}) {
    // 300 - 374.50 = -74.50. The second round must show the same figure, so the first refusal left
    // the paid sum alone.
    Balance("300").Then([&] { EXPECT_TRUE(Shows("$    -74.50")) << Dump(); });
    Script().Key(answer);
  }
  Run();
  EXPECT_EQ(ReadBytes("HOME.CKB"), before);
}

// `name` becomes part of the test's name, so it may hold only letters, digits and underscores.
// `shown` is the nine columns that follow "$ ".
struct ResidueCase {
  const char* name;
  double first;
  double second;
  const char* statement;
  const char* shown;
  // GoogleTest finds this by the argument's type; without it a failing case would be printed as
  // raw bytes.
  friend void PrintTo(const ResidueCase& c, std::ostream* os) { *os << c.name; }
};

class ResidueTest : public BalancingTest, public ::testing::WithParamInterface<ResidueCase> {};

// A residue of the arithmetic too small for 2 decimals is still a difference.
TEST_P(ResidueTest, IsShownAndOfferedAsAnAdjustment) {
  const ResidueCase& c = GetParam();
  WriteChecks("HOME.CKB", WithRunningBalances({
                              MakeCheck(0, ctDeposit, {1992, 6, 1}, "A", c.first, 0, true),
                              MakeCheck(0, ctDeposit, {1992, 6, 2}, "B", c.second, 0, true),
                          }));
  OpenHome();
  Balance(c.statement).Then([&] {
    EXPECT_TRUE(Shows(std::string("$ ") + c.shown)) << Dump();
    EXPECT_FALSE(Shows("CheckBook Balanced")) << Dump();
  });
  Script().Key(kbAltY);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_FALSE(recs[2].Amount.IsZero());
  EXPECT_LT(std::abs(recs[2].Amount.ToDouble()), 0.005);
  // Exact on purpose: a tolerance would hide a residue lost between the amount and the balance.
  EXPECT_EQ(recs[2].Balance, recs[1].Balance + recs[2].Amount);
}

// 0.3 less the stored 0.1 + 0.2 comes out just above zero, and 3.3 less 1.1 + 2.2 just below, so
// the minus sign must survive the rounding to 0.00.
INSTANTIATE_TEST_SUITE_P(Residues, ResidueTest,
                         ::testing::Values(ResidueCase{"positive", 0.1, 0.2, "0.3", "     0.00"},
                                           ResidueCase{"negative", 1.1, 2.2, "3.3", "    -0.00"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BalancingTest, AWideDifferenceIsShownCutWhileTheRecordKeepsItAll) {
  WriteChecks("HOME.CKB",
              WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 0.09, 0, true)}));
  OpenHome();
  // The paid 0.09 makes the difference -1234567.89, 11 characters, one more than can be typed; the
  // screen drops its last digit.
  Balance("-1234567.8").Then([&] {  // the field holds 10 characters
    EXPECT_TRUE(Shows("$ -1234567.8")) << Dump();
    EXPECT_FALSE(Shows("-1234567.89")) << Dump();
  });
  Script().Key(kbAltY);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 2u);
  const Real48 difference = MoneyFromDouble(-1234567.8) - MoneyFromDouble(0.09);
  EXPECT_EQ(AmountStr(difference, 9), "-1234567.89");
  EXPECT_EQ(recs[1].Amount, difference);
  EXPECT_EQ(recs[1].Balance, recs[0].Balance + difference);
}

TEST_F(BalancingTest, EscapeBalancesWhatWasTypedAndOnAnEmptyFieldDoesNothing) {
  WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 10)}));
  OpenHome();
  Balance("", kbEsc).Then([&] {
    EXPECT_FALSE(Shows("Balance From Statement")) << Dump();
    EXPECT_FALSE(Shows("Checkbook Balance is off by")) << Dump();
  });
  // Text that is no amount is refused, not taken as nothing; Esc then leaves.
  Balance("abc").Then([&] {
    EXPECT_TRUE(Shows("Balance From Statement: abc is not")) << Dump();  // the line wraps
    EXPECT_FALSE(Shows("Checkbook Balance")) << Dump();
  });
  Script().Key(kbEnter).Then([&] { EXPECT_TRUE(Shows("Balance From Statement")) << Dump(); });
  Script().Key(kbEsc).Then([&] { EXPECT_FALSE(Shows("Balance From Statement")) << Dump(); });
  Balance("5", kbEsc).Then([&] { EXPECT_TRUE(Shows("$      5.00")) << Dump(); });
  Script().Key(kbAltY);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  // One new record from four passes: the empty field and the refused text left nothing behind, and
  // only the 5 was added, on top of 10.
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].Amount, MoneyFromDouble(5));
  EXPECT_EQ(recs[1].Balance, MoneyFromDouble(15));
}

}  // namespace
}  // namespace tw_test
