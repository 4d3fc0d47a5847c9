// Add Check and Edit Check as the user meets them: the dialog, the stored records, the
// card payment booked on a card and the ATM fee.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "checkbook/check_entry_rules.h"
#include "tests/support/app_harness.h"
#include "tests/support/record_print.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// Expected amounts are turned into Real48 before the comparison, so a test checks the value as the
// record stores it and needs no tolerance.
Real48 MoneyFromDouble(double v) {
  return Real48::FromDouble(v);
}

// What the user types into the check dialog; nullptr leaves a field as filled in.
struct CheckInput {
  // Used as a number of Down presses from the entry the list opens on. In Add Check that is Void,
  // so the value picks the type itself; in Edit Check the count starts at the record's own type,
  // and 0 leaves it alone.
  uint16_t type = ctVoid;
  // The texts stand in the dialog's Tab order, and the tests fill them by position, so a new field
  // has to go in at its place in that order here and in Fill.
  const char* number = nullptr;
  const char* amount = nullptr;
  const char* month = nullptr;
  const char* day = nullptr;
  const char* year = nullptr;
  const char* description = nullptr;
};

// Drives the check dialog through queued keys and then reads the stored records back. The helpers
// only add to the script, which plays during Run(), so what must be seen midway goes into a Then()
// and HOME.CKB has to be written beforehand.
class CheckEntryTest : public AppTest {
 protected:
  // A register opens at its newest record; these cases count from the first (Home).
  THeadlessDriver& OpenHome() {
    // Home matters once the file holds several records: the edit tests take the focused record to
    // be record 0 and step on from there with Down.
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbHome);
  }

  // Fills the check dialog (already open) from its opening focus on the transaction type,
  // without confirming it.
  THeadlessDriver& Fill(const CheckInput& in) {
    // Relies on the focus being on the type list, as it is when the dialog has just opened. From
    // another field the Down presses would not choose a type.
    for (int i = 0; i < in.type; ++i) Script().Key(kbDown);
    const struct {
      const char* text;
      int capacity;
    } fields[] = {{in.number, kNumberLen}, {in.amount, kAmountLen},
                  {in.month, kMonthLen},   {in.day, kDayLen},
                  {in.year, kYearLen},     {in.description, kDescriptionLen}};
    for (const auto& f : fields) {
      // Tab is pressed for skipped fields too, so the focus moves on by exactly one field each
      // round and ends in the description, where a test can carry on.
      Script().Key(kbTab);
      if (f.text == nullptr) continue;
      // One Backspace for each character of capacity empties the field however long the filled-in
      // text is, so a typed month of " 1" cannot mix with the " 6" of today's date.
      for (int i = 0; i < f.capacity; ++i) Script().Key(kbBack);
      Script().Type(f.text);
    }
    return Script();
  }
  // Suits the types that are stored as soon as the dialog is confirmed. An ATM withdrawal goes on
  // to ask for a fee and a card payment for a card, so those tests call Fill and script the rest
  // themselves.
  THeadlessDriver& AddCheck(const CheckInput& in) {
    Script().Key(kbF7);
    return Fill(in).Key(kbEnter);
  }

  // Gives null when the front view on the desktop is no dialog, such as a register window, so
  // callers check it first.
  static TDialog* FrontDialog() { return dynamic_cast<TDialog*>(TProgram::DeskTop->First()); }
  // The values come in the order number, amount, month, day, year, description, type: the type is
  // first in the focus order but last in the data. Without a dialog the record stays as
  // constructed, and a comparison fails instead of crashing.
  static TTransferRecord DialogData() {
    TTransferRecord rec;
    if (TDialog* d = FrontDialog()) d->GetData(rec);
    return rec;
  }
};

// Has to equal the date the harness starts with, because tests that do not call SetToday expect
// untouched date fields to be stored as this day.
constexpr TDate kTodayDate{1992, 6, 15};

TEST_F(CheckEntryTest, AddAcceptedUntouchedIsAPaidVoidDatedToday) {
  WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 100)}));
  // A day of one digit shows the padding: month and day are filled in as " 6" and " 5", two
  // characters each.
  SetToday({1992, 6, 5});
  OpenHome().Key(kbF7).Then([&] {
    EXPECT_TRUE(Shows("Add Check")) << Dump();
    EXPECT_EQ(DialogData(),
              (TTransferRecord{std::string(), std::string(), std::string(" 6"), std::string(" 5"),
                               std::string("1992"), std::string(), uint16_t{0}}));
  });
  Script().Key(kbEnter);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 2u);
  // The void carries the balance on: 100 before it, an amount of 0, 100 after it. It is also
  // marked paid without the user doing so.
  EXPECT_EQ(recs[1], MakeCheck(0, ctVoid, {1992, 6, 5}, "", 0, 100, true));
}

TEST_F(CheckEntryTest, CancelAddsNothing) {
  WriteChecks("HOME.CKB", {});
  OpenHome().Key(kbF7);
  // The dialog is filled in before Esc, so the test shows that typed data is dropped, and Edit
  // stays disabled because the register is still empty.
  Fill({ctDeposit, "1", "100"}).Key(kbEsc).Then([&] {
    EXPECT_FALSE(TView::CommandEnabled(cmEditCheck));
  });
  Run();
  EXPECT_TRUE(ReadChecks("HOME.CKB").empty());
}

TEST_F(CheckEntryTest, ConversionsSignsAndBalances) {
  struct Case {
    const char* name;
    CheckInput in;
    TCheckRec want;  // Balance is the running sum over the cases
  };
  // The type decides the sign: a service charge of 2 is stored as -2, and a written check typed as
  // -25 stays -25 instead of turning positive. Years 92, 0 and 26 become 1992, 2000 and 2026, and
  // 12.345 rounds to 12.35. Records are compared in the order of entry, so the one dated 1/13/1992
  // stays third.
  const Case cases[] = {
      {"deposit on an empty register",
       {ctDeposit, nullptr, "100", nullptr, nullptr, nullptr, "Pay"},
       MakeCheck(0, ctDeposit, kTodayDate, "Pay", 100)},
      {"written check of -25 is stored -25",
       {ctWriteCheck, "101", "-25", nullptr, nullptr, nullptr, "Refund"},
       MakeCheck(101, ctWriteCheck, kTodayDate, "Refund", -25)},
      {"year 92",
       {ctServiceCharge, "", "2", " 1", "13", "92", ""},
       MakeCheck(0, ctServiceCharge, {1992, 1, 13}, "", -2)},
      {"year 0 is 2000",
       {ctWithdrawal, nullptr, "1.5", nullptr, nullptr, "0"},
       MakeCheck(0, ctWithdrawal, {2000, 6, 15}, "", -1.5)},
      {"money as people write it",
       {ctWriteCheck, " 7", "$1,200.00", " 2", " 3", "26", "Yr"},
       MakeCheck(7, ctWriteCheck, {2026, 2, 3}, "Yr", -1200)},
      {"a blank after the amount, and fractions of a cent rounded",
       {ctDeposit, nullptr, "12.345 ", nullptr, nullptr, nullptr, ""},
       MakeCheck(0, ctDeposit, kTodayDate, "", 12.35)},
      {"void ignores the amount",
       {ctVoid, "102", "55"},
       MakeCheck(102, ctVoid, kTodayDate, "", 0, 0, true)},
  };
  WriteChecks("HOME.CKB", {});
  OpenHome();
  for (const Case& c : cases) AddCheck(c.in);
  Script().Then([&] { EXPECT_TRUE(TView::CommandEnabled(cmEditCheck)); });
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  // Has to be an ASSERT: the loop below indexes the cases by record number and would run past
  // their end if extra records were stored.
  ASSERT_EQ(recs.size(), std::size(cases));
  Real48 balance;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    TCheckRec want = cases[i].want;
    balance += want.Amount;
    // The expected balance is summed in Real48, so it rounds as the stored one does. It runs 100,
    // 75, 73, 71.5, -1128.5, -1116.15, and the void leaves it at -1116.15.
    want.Balance = balance;
    EXPECT_EQ(recs[i], want) << cases[i].name;
  }
}

TEST_F(CheckEntryTest, AddEnablesTheRecordCommandsOfAnEmptyRegister) {
  WriteChecks("HOME.CKB", {});
  OpenHome()
      .Then([&] { EXPECT_FALSE(TView::CommandEnabled(cmBalance)); })
      .Key(kbF7)
      .Key(kbEnter)
      .Then([&] {
        // These commands need a record to act on, so the first added record has to enable them at
        // once, without reopening the register.
        for (uint16_t cmd : {cmEditCheck, cmDeleteCheck, cmBalance, cmTogglePaid, cmPrintCheckbook})
          EXPECT_TRUE(TView::CommandEnabled(cmd)) << cmd;
        EXPECT_TRUE(Shows("|VOID  | 6/15/1992|")) << Dump();
      });
  Run();
}

// --- ATM withdrawals ---------------------------------------------------------------------

struct AtmCase {
  const char* name;
  const char* fee;  // nullptr: Esc in the fee dialog
  bool feeRecord;
  // Without this, googletest prints a parameter as raw bytes, pointers included, which says
  // nothing in a failure message.
  friend void PrintTo(const AtmCase& c, std::ostream* os) { *os << c.name; }
};

class AtmTest : public CheckEntryTest, public ::testing::WithParamInterface<AtmCase> {};

TEST_P(AtmTest, AsksForTheFeeAndBooksItWhenNotZero) {
  const AtmCase& c = GetParam();
  WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 100)}));
  OpenHome().Key(kbF7);
  Fill({ctAtmWithdrawal, "12", "40", nullptr, nullptr, nullptr, "Cash"}).Key(kbEnter).Then([&] {
    ASSERT_NE(FrontDialog(), nullptr);
    // The fee is asked for after the check dialog has closed, so the front dialog is the fee
    // dialog and typed keys go to its field.
    EXPECT_EQ(FrontDialog()->Title, "ATM Service Charge");
    EXPECT_TRUE(Shows("Charge")) << Dump();
    EXPECT_FALSE(Shows("Add Check")) << "the check dialog is gone";
  });
  if (c.fee != nullptr) {
    Script().Type(c.fee).Key(kbEnter);
  } else {
    // A 9 is typed before Esc to show that a cancelled dialog books no fee even with a valid
    // amount in it; the withdrawal itself is still stored.
    Script().Type("9").Key(kbEsc);
  }
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), c.feeRecord ? 3u : 2u) << c.name;
  EXPECT_EQ(recs[1], MakeCheck(12, ctAtmWithdrawal, kTodayDate, "Cash", -40, 60)) << c.name;
  if (c.feeRecord) {
    // The fee is a record of its own behind the withdrawal, with the same number, type and date:
    // 100 - 40 = 60, then 60 - 1.5 = 58.5.
    EXPECT_EQ(recs[2], MakeCheck(12, ctAtmWithdrawal, kTodayDate, "ATM SERVICE CHARGE", -1.5, 58.5))
        << c.name;
  }
}

// The last argument names each case after its parameter. googletest wants such names unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Fees, AtmTest,
                         ::testing::Values(AtmCase{"fee", "1.50", true},
                                           AtmCase{"zero", "0", false}, AtmCase{"empty", "", false},
                                           AtmCase{"escape", nullptr, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Card payments -----------------------------------------------------------------------

class CardPaymentTest : public CheckEntryTest {
 protected:
  void SetUp() override {
    WriteChecks("HOME.CKB",
                WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 500)}));
    WriteCards({MakeCard("Store card", "Sears", 0),
                MakeCard("Visa Gold", "First National Bank", 1500), MakeCard("Gas", "Shell", 0)});
    // One transaction for each card, grouped in card order, so the place where a payment is
    // inserted can be seen. Cards 0 and 2 have no limit and their running value is what is owed;
    // card 1 has a limit of 1500, so 1500 - 300 leaves 1200 available.
    WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 5, 1}, "Tools", 80, 80),
                    MakeCardTrans(1, ttPurchase, {1992, 5, 2}, "TV", -300, 1200),
                    MakeCardTrans(2, ttPurchase, {1992, 5, 3}, "Fuel", 20, 20)});
  }
  // Enters a card payment of 50 and stops in the card dialog.
  THeadlessDriver& PayFifty() {
    // The card dialog opens on the first card: Enter next pays card 0, and Down then Enter pays
    // card 1.
    OpenHome().Key(kbF7);
    return Fill({ctCardPayment, "55", "50", nullptr, nullptr, nullptr, "typed"})
        .Key(kbEnter)
        .Then([&] { EXPECT_TRUE(Shows("Card Add/Edit")) << Dump(); });
  }
};

TEST_F(CardPaymentTest, ToACardWithALimitAddsToTheAvailableCredit) {
  PayFifty().Key(kbDown).Key(kbEnter);
  Run();
  const auto checks = ReadChecks("HOME.CKB");
  ASSERT_EQ(checks.size(), 2u);
  // The typed description gives way to the card's: the first ten characters of the bank, "First
  // Nati", followed directly by the card name.
  EXPECT_EQ(checks[1], MakeCheck(55, ctCardPayment, kTodayDate, "First NatiVisa Gold", -50, 450));
  const auto trans = ReadCardTrans();
  ASSERT_EQ(trans.size(), 4u);
  // The payment goes in behind the last transaction of card 1 and before those of card 2, hence
  // index 2. On a card with a limit it is positive: 1200 + 50 = 1250.
  EXPECT_EQ(trans[2], MakeCardTrans(1, ttPayment, kTodayDate, "PAYMENT", 50, 1250));
  EXPECT_EQ(trans[1].Running, MoneyFromDouble(1200));
  EXPECT_EQ(trans[3].CardNo, 2) << "later cards' transactions stay behind";
}

TEST_F(CardPaymentTest, ToACardWithoutALimitLowersTheBalanceOwed) {
  PayFifty().Key(kbEnter);
  Run();
  EXPECT_EQ(ReadChecks("HOME.CKB")[1],
            MakeCheck(55, ctCardPayment, kTodayDate, "SearsStore card", -50, 450));
  const auto trans = ReadCardTrans();
  ASSERT_EQ(trans.size(), 4u);
  EXPECT_EQ(trans[1].CardNo, 0);
  // Without a limit the same payment is negative, since the running value is a debt: 80 - 50 = 30.
  // It lands at index 1, right after the only transaction of card 0.
  EXPECT_EQ(trans[1].Amount, MoneyFromDouble(-50));
  EXPECT_EQ(trans[1].Running, MoneyFromDouble(30));
}

TEST_F(CardPaymentTest, CancelledInTheCardDialogLeavesTheCheckAsTyped) {
  const std::string before = ReadBytes("CARDTRAN.CRD");
  PayFifty().Key(kbEsc);
  Run();
  // The check was accepted before the card was asked for, so Esc here gives up only the booking on
  // a card; the payment of 50 still lowers the balance from 500 to 450.
  EXPECT_EQ(ReadChecks("HOME.CKB")[1], MakeCheck(55, ctCardPayment, kTodayDate, "typed", -50, 450));
  EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
}

TEST_F(CardPaymentTest, WithoutATransactionFileTheErrorIsReportedAndTheCheckKept) {
  std::remove(DataPath("CARDTRAN.CRD").c_str());
  PayFifty().Key(kbEnter).Then([&] { EXPECT_TRUE(Shows("ErrorCode: 2")) << Dump(); });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(ReadChecks("HOME.CKB")[1], MakeCheck(55, ctCardPayment, kTodayDate, "typed", -50, 450));
  // A failed booking must not leave a new transaction file behind as a side effect.
  EXPECT_FALSE(FileExists("CARDTRAN.CRD"));
}

TEST_F(CardPaymentTest, ACardFileGoneAfterTheChoiceIsReportedAndTheCheckKept) {
  const std::string before = ReadBytes("CARDTRAN.CRD");
  // The card file is removed while the card dialog is still open, so the error comes from the
  // booking after the choice and not from opening the dialog.
  PayFifty().Then([&] { std::remove(DataPath("CREDIT.CRD").c_str()); }).Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("ErrorCode: 2")) << Dump();
  });
  Script().Key(kbEnter);
  Run();
  EXPECT_EQ(ReadChecks("HOME.CKB")[1], MakeCheck(55, ctCardPayment, kTodayDate, "typed", -50, 450));
  EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
}

TEST_F(CardPaymentTest, AnEmptyCardFileBooksNothing) {
  // Replaces the three cards from SetUp, so the card dialog opens with nothing to choose and Enter
  // confirms no card.
  WriteCards({});
  const std::string before = ReadBytes("CARDTRAN.CRD");
  PayFifty().Key(kbEnter);
  Run();
  EXPECT_EQ(ReadChecks("HOME.CKB")[1].Description.Str(), "typed");
  EXPECT_EQ(ReadBytes("CARDTRAN.CRD"), before);
}

TEST_F(CheckEntryTest, AtmFeeThatIsNoAmountIsAskedAgainAndIsAlwaysACharge) {
  WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 100)}));
  OpenHome().Key(kbF7);
  Fill({ctAtmWithdrawal, "12", "40", nullptr, nullptr, nullptr, "Cash"}).Key(kbEnter);
  Script().Type("1,5x").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Charge: 1,5x is not an amount")) << Dump();
    // The withdrawal waits for the fee too: while the refusal is showing, the file still holds
    // just the deposit.
    EXPECT_EQ(ReadChecks("HOME.CKB").size(), 1u) << "nothing is written yet";
  });
  // The first Enter closes the message, and the new text replaces the refused one without any
  // Backspace. The typed minus does not make it a credit: the fee is stored as -1.5 either way.
  Script().Key(kbEnter).Type("-1.50").Key(kbEnter);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2], MakeCheck(12, ctAtmWithdrawal, kTodayDate, "ATM SERVICE CHARGE", -1.5, 58.5));
}

// --- Refused entries -----------------------------------------------------------------------

TEST_F(CheckEntryTest, RefusalNamesTheFieldAndPutsTheCursorBackInIt) {
  WriteChecks("HOME.CKB", {});
  // Accepts any column from x up to, but not including, x + width, so the check holds wherever in
  // the field the cursor lands. For the amount field below, that is columns 51 to 61 on row 6.
  const auto cursorIn = [](int x, int width, int y) {
    const TScreenBuffer& screen = TProgram::Screen();
    EXPECT_TRUE(screen.CursorVisible);
    EXPECT_EQ(screen.CursorPos.y, y);
    EXPECT_GE(screen.CursorPos.x, x);
    EXPECT_LT(screen.CursorPos.x, x + width);
  };
  OpenHome().Key(kbF7);
  Fill({ctWriteCheck, "101", "12,5x", nullptr, nullptr, nullptr, "Rent"}).Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Amount: 12,5x is not an amount")) << Dump();
    EXPECT_TRUE(ReadChecks("HOME.CKB").empty()) << "nothing is written";
    // The dialog stays on the screen under the box, with what was typed in it.
    EXPECT_TRUE(Shows("Add Check")) << Dump();
    EXPECT_EQ(Text(15 + 37, 1 + 2 + 3, 5), "12,5x") << Dump();
  });
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Add Check")) << Dump();
    EXPECT_FALSE(Shows("is not an amount")) << Dump();
    cursorIn(15 + 36, 11, 1 + 2 + 3);  // the amount field
  });
  // Typing replaces the refused text of the field the cursor is in.
  Script().Type("12.50").Key(kbEnter);
  Script().Key(kbF7);
  // Each part of the date is a number that could be typed, but February 2026 has no day 30. The
  // cursor goes to the day, so typing 28 is enough to correct it.
  Fill({ctDeposit, nullptr, "5", " 2", "30", "2026"}).Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("2/30/2026 is not a date")) << Dump();
  });
  Script().Key(kbEnter).Then([&] { cursorIn(15 + 35, 4, 1 + 2 + 6); });  // the day field
  Script().Type("28").Key(kbEnter);
  // A check number that is no number, then an amount the records cannot hold.
  Script().Key(kbF7);
  // Two fields are wrong at once. The number is reported first, and the amount only after the
  // number is corrected; 1e39 reads as a number but is beyond the largest Real48, about 1.7e38.
  Fill({ctWriteCheck, "12a", "1e39"}).Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Number: 12a is not a check number")) << Dump();
  });
  Script().Key(kbEnter).Then([&] { cursorIn(15 + 28, 6, 1 + 2 + 3); });  // the number field
  Script().Type("1001").Key(kbEnter).Then(
      [&] { EXPECT_TRUE(Shows("Amount out of range")) << Dump(); });
  // Enter closes the message and Esc gives up the dialog, so this third check is never stored and
  // two records remain.
  Script().Key(kbEnter).Key(kbEsc);
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], MakeCheck(101, ctWriteCheck, kTodayDate, "Rent", -12.5, -12.5));
  EXPECT_EQ(recs[1], MakeCheck(0, ctDeposit, {2026, 2, 28}, "", 5, -7.5));
}

// --- Edit Check --------------------------------------------------------------------------

TEST_F(CheckEntryTest, EditOfAnOlderRecordRebalancesEveryLaterOneAndKeepsPaid) {
  // The balances start as 100, 80 and 50, so a later record that is not rebalanced after the edit
  // stands out.
  WriteChecks("HOME.CKB", WithRunningBalances({
                              MakeCheck(0, ctDeposit, {1992, 6, 1}, "Pay", 100, 0, true),
                              MakeCheck(101, ctWriteCheck, {1992, 6, 2}, "Rent", -20),
                              MakeCheck(102, ctWriteCheck, {1992, 6, 3}, "Food", -30, 0, true),
                          }));
  OpenHome().Key(kbShiftF7).Then([&] {
    EXPECT_TRUE(Shows("Edit Check")) << Dump();
    EXPECT_EQ(DialogData(),
              (TTransferRecord{std::string("   0"), std::string("   100.00"), std::string(" 6"),
                               std::string(" 1"), std::string("1992"), std::string("Pay"),
                               uint16_t{ctDeposit}}));
  });
  // The changed amount takes the sign of the changed type, and Paid stays.
  Fill({0, nullptr, "150", nullptr, "9", nullptr, "Salary"});
  // Fill ends in the description, and three more Tabs lead round to the type list, where Up moves
  // from Deposit to Withdrawal. The typed 150 is therefore stored as -150, and the later balances
  // become -170 and -200.
  Script().Keys({kbTab, kbTab, kbTab, kbUp}).Key(kbEnter);  // Deposit becomes Withdrawal
  Script().Key(kbDown).Key(kbShiftF7).Key(kbEnter);         // record 1 accepted unchanged
  Run();
  const auto recs = ReadChecks("HOME.CKB");
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0], MakeCheck(0, ctWithdrawal, {1992, 6, 9}, "Salary", -150, -150, true))
      << "edited";
  EXPECT_EQ(recs[1], MakeCheck(101, ctWriteCheck, {1992, 6, 2}, "Rent", -20, -170)) << "next";
  EXPECT_EQ(recs[2], MakeCheck(102, ctWriteCheck, {1992, 6, 3}, "Food", -30, -200, true)) << "last";
}

TEST_F(CheckEntryTest, EditAcceptedUnchangedKeepsOddRecordsUnchanged) {
  // An amount too wide for its field, and a record with damaged bytes.
  const auto recs = WithRunningBalances({
      MakeCheck(0, ctWriteCheck, {1992, 6, 1}, "Car", -1234567.89, 0, true),
      MakeCheck(-32768, 0, {50, 65535, 400}, "", 1e30),
  });
  uint8_t wide[TCheckRec::kSize];
  recs[0].Encode(wide);
  uint8_t odd[TCheckRec::kSize];
  recs[1].Encode(odd);
  // The bytes are changed after encoding, directly in the stored form. The type code takes two
  // bytes with the low one first, so 9 and 0 make type 9.
  odd[0] = 200;              // length byte above the capacity
  odd[27] = 9, odd[28] = 0;  // type code outside the table
  std::string bytes(reinterpret_cast<char*>(wide), sizeof wide);
  bytes.append(reinterpret_cast<char*>(odd), sizeof odd);
  WriteBytes("HOME.CKB", bytes);
  // Read back through the same reader as the result, so both sides have passed through the same
  // decoding of the damaged bytes.
  const auto before = ReadChecks("HOME.CKB");
  OpenHome()
      .Key(kbShiftF7)
      .Then([&] { EXPECT_EQ(std::get<std::string>(DialogData()[1]), " -1234568"); })
      .Key(kbEnter)
      .Key(kbDown)
      .Key(kbShiftF7)
      .Key(kbEnter);
  Run();
  const auto after = ReadChecks("HOME.CKB");
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    uint8_t a[TCheckRec::kSize];
    uint8_t b[TCheckRec::kSize];
    before[i].Encode(a);
    after[i].Encode(b);
    // Compares the encoded bytes, so a change in any stored part of a record shows up, damaged
    // parts included.
    EXPECT_EQ(std::string(a, a + sizeof a), std::string(b, b + sizeof b)) << "record " << i;
  }
}

}  // namespace
}  // namespace tw_test
