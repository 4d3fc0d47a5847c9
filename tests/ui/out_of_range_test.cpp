// Numbers the records cannot hold: every operation whose stored sums would leave the Real48
// range is refused with one message before anything is written, its dialog opens again as
// typed, and files that already hold extreme values are shown and changed without the
// program ending.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "checkbook/check_entry_rules.h"
#include "tests/support/app_harness.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Drives the program with queued keystrokes until a stored sum would pass the Real48 limit, about
// 1.7E38 in magnitude, then compares what the screen shows and what the files hold. The refusals
// are a table: a case writes its starting files and queues its keys, and one parameterized body
// adds the shared checks, runs the script and compares the data files byte for byte. The single
// tests after it cover requests that go on after a refusal, or are accepted despite extreme
// values. Keys and screen checks are only queued until Run, so files must be written before it and
// results read after it.
constexpr const char* kRefusal = "Amount out of range";
constexpr TDate kDay{1992, 6, 1};
// Fits on its own, but two of them with the same sign make 3E38, which does not. Cases pair it
// with its negative to keep stored sums in range until a record is removed.
constexpr double kBig = 1.5e38;

// Null when the frontmost view on the desktop is not a dialog, such as a register window, so the
// tests also use null to mean that no dialog is in front.
TDialog* FrontDialog() {
  return dynamic_cast<TDialog*>(TProgram::DeskTop->First());
}

// Amounts are stored as given, so a negative one lowers the running balance although its type is
// deposit. The paid flag applies to the whole list and matters to the statement cases, where it
// decides what counts against the typed balance.
std::vector<TCheckRec> Deposits(const std::vector<double>& amounts, bool paid = false) {
  std::vector<TCheckRec> recs;
  for (double a : amounts) recs.push_back(MakeCheck(0, ctDeposit, kDay, "In", a, 0, paid));
  return WithRunningBalances(recs);
}

// The six bytes FF FF FF FF FF FF (the largest magnitude, negative) put into `bytes` at `at`.
std::string WithAllOnes(std::string bytes, std::size_t at) {
  // The length stays the same, so later fields keep their offsets; an offset past the end of the
  // bytes would throw.
  bytes.replace(at, 6, std::string(6, '\xFF'));
  return bytes;
}

// One refused request. The files function writes to disk at once, while the keys function only
// queues input that is played later by Run.
struct RefusalCase {
  const char* name;
  std::function<void(AppHarness&)> files;
  // From the About box to the key that makes the refused request.
  std::function<void(THeadlessDriver&)> keys;
  const char* reopened;  // the dialog that opens again; nullptr for Delete
  const char* kept;      // a text it still shows as typed
  int outerDialogs = 0;  // dialogs still open behind it, closed with Esc at the end
  // Lets googletest print a failing case by its name; without it the parameter would be dumped as
  // raw bytes.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

const char* const kDataFiles[] = {"HOME.CKB", "CREDIT.CRD", "CARDTRAN.CRD"};

class RefusalTest : public AppTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ShowsTheMessageOpensTheDialogAgainAndWritesNothing) {
  const RefusalCase& c = GetParam();
  MakeDataDir();
  WriteChecks("HOME.CKB", {});
  WriteCards({});
  WriteCardTrans({});
  c.files(*this);
  std::vector<std::string> before;
  for (const char* f : kDataFiles) before.push_back(ReadBytes(f));

  Script().Key(kbEnter);
  c.keys(Script());
  Script()
      .Then([&] {
        EXPECT_TRUE(Shows(kRefusal)) << Dump();
        // The dialog that opens again stays on the screen under the box.
        if (c.reopened != nullptr) {
          EXPECT_TRUE(Shows(c.reopened)) << Dump();
        }
      })
      .Key(kbEnter);
  if (c.reopened != nullptr) {
    Script()
        .Then([&] {
          ASSERT_NE(FrontDialog(), nullptr) << Dump();
          EXPECT_EQ(FrontDialog()->Title, c.reopened);
          EXPECT_TRUE(Shows(c.kept)) << Dump();
          EXPECT_FALSE(Shows(kRefusal));
        })
        .Key(kbEsc);
    for (int i = 0; i < c.outerDialogs; ++i) Script().Key(kbEsc);
  } else {
    Script().Then([&] {
      EXPECT_EQ(FrontDialog(), nullptr) << Dump();
      EXPECT_FALSE(Shows(kRefusal));
    });
  }
  Run();
  for (std::size_t i = 0; i < std::size(kDataFiles); ++i)
    EXPECT_EQ(ReadBytes(kDataFiles[i]), before[i]) << kDataFiles[i] << " changed";
}

// A register opens at its newest record; these cases count from the first (Home).
void OpenHome(THeadlessDriver& s) {
  s.Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbHome);
}
void OpenCards(THeadlessDriver& s) {
  s.Key(kbF3).Key(kbHome);
}
// The check dialog (or the transaction dialog) from its opening focus on the type.
void TypeAmount(THeadlessDriver& s, int typeIndex, const char* amount) {
  for (int i = 0; i < typeIndex; ++i) s.Key(kbDown);
  s.Key(kbAltU).Type(amount).Key(kbEnter);
}

const RefusalCase kRefusals[] = {
    {"deposit 9E37 twice", [](AppHarness& h) { h.WriteChecks("HOME.CKB", Deposits({9e37})); },
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Key(kbF7);
       // Each amount fits alone, but 9E37 + 9E37 = 1.8E38 passes the limit of about 1.7E38.
       TypeAmount(s, ctDeposit, "9E37");
     },
     "Add Check", "9E37"},
    {"1E38 then 1.6E38", [](AppHarness& h) { h.WriteChecks("HOME.CKB", Deposits({1e38})); },
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Key(kbF7);
       // 1.6E38 is just storable, so the refusal comes from the balance: 1E38 + 1.6E38 = 2.6E38.
       TypeAmount(s, ctDeposit, "1.6E38");
     },
     "Add Check", "1.6E38"},
    {"an amount too large to store at all", [](AppHarness&) {},
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Key(kbF7);
       // The register is empty here: 1E39 is out of range before any sum is made.
       TypeAmount(s, ctWriteCheck, "1E39");
     },
     "Add Check", "1E39"},
    {"edit record 1 to 1E38 after record 0",
     [](AppHarness& h) {
       h.WriteChecks("HOME.CKB", Deposits({1e38, 2, 3}));
     },
     [](THeadlessDriver& s) {
       OpenHome(s);
       // Down moves from record 0 to record 1. Changing its 2 to 1E38 makes the balance there
       // 2E38, although the new amount is no larger than the one before it.
       s.Key(kbDown).Key(kbShiftF7).Key(kbAltU).Type("1E38").Key(kbEnter);
     },
     "Edit Check", "1E38"},
    {"delete in a 5,001-record register whose sums overflow",
     [](AppHarness& h) {
       // Record 0 holds the sum down; without it the sum leaves the range at record 4,097.
       std::vector<double> amounts(5001, 0.0);
       // The stored balances run -1.5E38, then 0 up to record 4,096, then 1.5E38. With record 0
       // gone they would run 1.5E38 and then 3E38, so the overflow shows only after thousands of
       // good records, and a deletion that wrote as it went would already have changed the file.
       amounts[0] = -kBig;
       amounts[1] = kBig;
       amounts[4097] = kBig;
       h.WriteChecks("HOME.CKB", Deposits(amounts));
     },
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Command(cmDeleteCheck).Key(kbAltY);
     },
     nullptr, nullptr},
    {"a statement balance too large to store",
     [](AppHarness& h) { h.WriteChecks("HOME.CKB", Deposits({1})); },
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Key(kbCtrlF7).Type("1E39").Key(kbEnter);
     },
     "Balance Checkbook", "1E39"},
    {"a statement off by more than the range",
     [](AppHarness& h) { h.WriteChecks("HOME.CKB", Deposits({-1e38}, true)); },
     [](THeadlessDriver& s) {
       OpenHome(s);
       // The one record is marked paid at -1E38, so the difference from the statement is 1E38 -
       // (-1E38) = 2E38, although both figures can be stored.
       s.Key(kbCtrlF7).Type("1E38").Key(kbEnter);
     },
     "Balance Checkbook", "1E38"},
    {"an adjustment the balance cannot take",
     [](AppHarness& h) { h.WriteChecks("HOME.CKB", Deposits({1e38})); },
     [](THeadlessDriver& s) {
       OpenHome(s);
       // The deposit is not marked paid, so the difference is 1.5E38 and fits. Alt+Y accepts the
       // adjustment, and only then does the register balance overflow, at 1E38 + 1.5E38 = 2.5E38.
       s.Key(kbCtrlF7).Type("1.5E38").Key(kbEnter).Key(kbAltY);
     },
     "Balance Checkbook", "1.5E38"},
    {"a card payment the card's balance cannot take",
     [](AppHarness& h) {
       h.WriteCards({MakeCard("Gold", "Bank", 0)});
       h.WriteCardTrans({MakeCardTrans(0, ttPayment, kDay, "PAYMENT", -kBig, -kBig)});
     },
     [](THeadlessDriver& s) {
       OpenHome(s);
       s.Key(kbF7);
       // The empty register could take this payment, ending at -1.5E38. The card already stands at
       // -1.5E38 and would reach -3E38, so the check must be refused because of the other file.
       TypeAmount(s, ctCardPayment, "1.5E38");
       s.Key(kbEnter);  // the card
     },
     "Add Check", "1.5E38"},
    {"a purchase the card's balance cannot take",
     [](AppHarness& h) {
       h.WriteCards({MakeCard("Gold", "Bank", 0)});
       h.WriteCardTrans({MakeCardTrans(0, ttPurchase, kDay, "TV", 9e37, 9e37)});
     },
     [](THeadlessDriver& s) {
       OpenCards(s);
       s.Key(kbF8);
       TypeAmount(s, ttPurchase, "9E37");
       s.Key(kbEnter);  // the card
     },
     "Add Transaction", "9E37"},
    {"an edited transaction the card's balance cannot take",
     [](AppHarness& h) {
       h.WriteCards({MakeCard("Gold", "Bank", 0)});
       // The second running value is 9E37 again because adding 1 is lost in rounding at that size.
       // Editing that 1 to 9E37 gives 1.8E38.
       h.WriteCardTrans({MakeCardTrans(0, ttPurchase, kDay, "TV", 9e37, 9e37),
                         MakeCardTrans(0, ttPurchase, kDay, "Radio", 1, 9e37)});
     },
     [](THeadlessDriver& s) {
       OpenCards(s);
       s.Key(kbDown).Key(kbShiftF8).Key(kbAltU).Type("9E37").Key(kbEnter);
     },
     "Edit Transaction", "9E37"},
    {"a deleted transaction that held the card's balance down",
     [](AppHarness& h) {
       h.WriteCards({MakeCard("Gold", "Bank", 0)});
       h.WriteCardTrans({MakeCardTrans(0, ttPurchase, kDay, "A", kBig, kBig),
                         MakeCardTrans(0, ttPayment, kDay, "B", -kBig, 0),
                         MakeCardTrans(0, ttPurchase, kDay, "C", kBig, kBig)});
     },
     [](THeadlessDriver& s) {
       OpenCards(s);
       // Removes the payment in the middle. The running values 1.5E38, 0, 1.5E38 would become
       // 1.5E38, 3E38.
       s.Key(kbDown).Command(cmDeleteCardTrans).Key(kbAltY);
     },
     nullptr, nullptr},
    {"a card limit too large to store", [](AppHarness&) {},
     [](THeadlessDriver& s) { s.Key(kbF9).Key(kbAltA).Key(kbAltC).Type("1E39").Key(kbEnter); },
     "Add Card", "1E39", 1},
    {"a card limit its transactions' running values cannot take",
     [](AppHarness& h) {
       h.WriteCards({MakeCard("Gold", "Bank", 1000)});
       // The running value starts from the card limit. A new limit of -1E38 can be stored, but the
       // transaction would then stand at -1E38 - 1.5E38 = -2.5E38.
       h.WriteCardTrans({MakeCardTrans(0, ttPurchase, kDay, "TV", -kBig, 1000 - kBig)});
     },
     [](THeadlessDriver& s) { s.Key(kbF9).Key(kbAltE).Key(kbAltC).Type("-1E38").Key(kbEnter); },
     "Edit Card", "-1E38", 1},
};

INSTANTIATE_TEST_SUITE_P(Operations, RefusalTest, ::testing::ValuesIn(kRefusals));

class OutOfRangeTest : public AppTest {};

TEST_F(OutOfRangeTest, ARefusedEditLeavesTheRegisterEditable) {
  MakeDataDir();
  WriteChecks("HOME.CKB", Deposits({1, 2, 3}));
  Script().Key(kbEnter);
  OpenHome(Script());
  // Record 0 to 1E38 fits; record 1 to 1E38 then does not, and is corrected to 5.
  Script().Key(kbShiftF7).Key(kbAltU).Type("1E38").Key(kbEnter);
  Script().Key(kbDown).Key(kbShiftF7).Key(kbAltU).Type("1E38").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows(kRefusal)) << Dump(); }).Key(kbEnter);
  // Typed straight into the dialog that the refusal opened again, without another Shift+F7; the 5
  // replaces the refused amount.
  Script().Key(kbAltU).Type("5").Key(kbEnter);
  Script().Key(kbDown).Key(kbShiftF7).Key(kbAltU).Type("-1E38").Key(kbEnter);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 3u);
  const double amounts[] = {1e38, 5, -1e38};
  Real48 balance;
  for (std::size_t i = 0; i < 3; ++i) {
    // Summed in Real48, record by record, to round as the stored balances do. The 5 vanishes
    // beside 1E38, so the last balance is 0 and not 5.
    balance += Real48::FromDouble(amounts[i]);
    EXPECT_EQ(recs[i].Amount, Real48::FromDouble(amounts[i])) << i;
    EXPECT_EQ(recs[i].Balance, balance) << i;
  }
}

TEST_F(OutOfRangeTest, AnAtmFeeTheBalanceCannotTakeIsAskedAgain) {
  MakeDataDir();
  // Close to the negative limit: a withdrawal of 1 disappears in rounding and is accepted, while a
  // fee of 1E38 would bring the balance to -2.7E38.
  WriteChecks("HOME.CKB", Deposits({-1.7e38}));
  Script().Key(kbEnter);
  OpenHome(Script());
  Script().Key(kbF7);
  TypeAmount(Script(), ctAtmWithdrawal, "1");
  Script().Type("1E38").Key(kbEnter);
  Script().Then([&] { EXPECT_TRUE(Shows(kRefusal)) << Dump(); }).Key(kbEnter);
  Script()
      .Then([&] {
        ASSERT_NE(FrontDialog(), nullptr);
        EXPECT_EQ(FrontDialog()->Title, "ATM Service Charge");
        EXPECT_TRUE(Shows("1E38")) << Dump();
      })
      .Key(kbEsc);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  // Esc at the fee dialog gives up only the fee: the deposit and the withdrawal remain, with no
  // third record for a charge.
  ASSERT_EQ(recs.size(), 2u) << "the withdrawal without a fee";
  EXPECT_EQ(recs[1].Amount, Real48::FromDouble(-1));
}

TEST_F(OutOfRangeTest, AVoidStoresZeroWhateverWasTyped) {
  MakeDataDir();
  WriteChecks("HOME.CKB", {});
  Script().Key(kbEnter);
  OpenHome(Script());
  Script().Key(kbF7);
  // The same text is refused for a written check, so this shows that the type is taken into
  // account before the amount is judged.
  TypeAmount(Script(), ctVoid, "1E39");
  Script().Then([&] { EXPECT_FALSE(Shows(kRefusal)) << Dump(); });
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_TRUE(recs[0].Amount.IsZero());
}

TEST_F(OutOfRangeTest, ExtremeStoredValuesAreShownEditedAndDeletedFrom) {
  MakeDataDir();
  // A card whose limit bytes are all ones, with a purchase; a register whose first amount
  // and balance are all ones.
  WriteCards({MakeCard("Gold", "Bank", 1000)});
  const std::string card = WithAllOnes(ReadBytes("CREDIT.CRD"), 42);
  WriteBytes("CREDIT.CRD", card);
  // The stored running value of -1 is deliberately not limit plus amount, so the check at the end
  // can tell that accepting Edit Card recalculated it.
  WriteCardTrans({MakeCardTrans(0, ttPurchase, kDay, "TV", -25, -1)});
  WriteChecks("HOME.CKB", Deposits({1, 2, 3}));
  // The amount of record 0 takes bytes 31 to 36 of the file and its balance the six bytes after
  // them.
  WriteBytes("HOME.CKB", WithAllOnes(WithAllOnes(ReadBytes("HOME.CKB"), 31), 37));

  Script().Key(kbEnter);
  // Edit Card accepted as shown keeps the limit and rebalances within range.
  Script().Key(kbF9).Key(kbAltE).Key(kbEnter).Key(kbEsc);
  OpenHome(Script());
  Script().Then([&] { EXPECT_TRUE(Shows("| $-170141183460314")) << Dump(); });
  // Deleting record 1 leaves sums within range; so does editing record 2.
  Script().Key(kbDown).Command(cmDeleteCheck).Key(kbAltY);
  // The deletion moved the old record 2 up to position 1, which is the record edited here. Adding
  // -2 to a balance at the negative limit stays in range because it is far too small to change a
  // value of that size.
  Script().Key(kbShiftF7).Key(kbAltU).Type("-2").Key(kbEnter);
  Run();
  // Byte equality shows that the limit went through the dialog and back without being rounded or
  // cut to its displayed text.
  EXPECT_EQ(ReadBytes("CREDIT.CRD"), card);
  const auto trans = ReadCardTrans();
  ASSERT_EQ(trans.size(), 1u);
  EXPECT_EQ(trans[0].Running, ReadCards()[0].CreditLimit + Real48::FromDouble(-25));
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].Amount, Real48::FromDouble(-2));
  EXPECT_EQ(recs[1].Balance, recs[0].Balance + Real48::FromDouble(-2));
}

}  // namespace
}  // namespace tw_test
