// The conversions, sign rules and records of check entry and balancing.
#include "checkbook/check_entry_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "checkbook/balancing_rules.h"
#include "common/convert.h"
#include "sys/clock.h"
#include "tests/support/record_print.h"

namespace {

// Tests the path from typed dialog text to stored checkbook and card records, and the way back
// from a record to dialog text. A new entry is read into a check entry or refused with a text and
// a field, then signed by its type and built into a record with its balance. An edit compares the
// dialog as it was shown with the dialog as it came back, so untouched fields keep their stored
// values. Card payments and ATM fees are derived from a finished check record. Tests that depend
// on two-digit years use the fixture, which fixes today's date.
Real48 R(double v) {
  return Real48::FromDouble(v);
}

// The date parts are copied without a check, so a test can also build records with impossible
// dates.
TCheckRec Check(int16_t num, uint16_t type, TDate date, std::string_view desc, double amount,
                double balance, uint8_t paid) {
  TCheckRec r;
  r.CheckNum = num;
  r.TransType = type;
  r.Year = date.Year;
  r.Month = date.Month;
  r.Day = date.Day;
  r.Description = desc;
  r.Amount = R(amount);
  r.Balance = R(balance);
  r.Paid = paid;
  return r;
}

// Dates of the year 2026, so that two-digit years are read against a known today.
class CheckEntryRead : public ::testing::Test {
 protected:
  // The clock is shared by the whole test process, so TearDown has to clear the fixed date or
  // later tests would run on it.
  void SetUp() override { sys::SetFixedDate({2026, 6, 15}); }
  void TearDown() override { sys::ClearFixedDate(); }

  // The defaults spell out the fixed today, so a case that gives just a number and an amount
  // expects 6/15/2026. The braces fill the dialog by position, with an empty description before
  // the type.
  static TCheckDialogData Typed(uint16_t type, const char* number, const char* amount,
                                const char* month = " 6", const char* day = "15",
                                const char* year = "2026") {
    return {number, amount, month, day, year, "", type};
  }
};

// What is typed into Add Check, and what is stored (after the sign of the type) or the box
// that refuses it, with the field the cursor goes back to.
TEST_F(CheckEntryRead, AddStoresWhatIsTypedOrSaysWhy) {
  // Some pairs in the table show where the limits lie. "1.200,50" is read as 1200.5, but "12,50"
  // is refused. "$FF" is 255 as a check number and no amount at all. With today in 2026, year "26"
  // gives 2026, "92" gives 1992 and "0" gives 2000. A void stores 0 for "55" and even for "1e300",
  // yet "abc" is still refused. In 13/45/2026 both parts are bad and the cursor goes to the month,
  // so the month is judged before the day.
  struct Case {
    TCheckDialogData typed;
    double stored;        // the signed amount, when accepted
    TDate date;           // when accepted
    int16_t number;       // when accepted
    const char* refusal;  // nullptr: accepted
    std::size_t field;    // when refused
  } cases[] = {
      {Typed(ctWriteCheck, "", "1,200.00"), -1200, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "$12.50"), -12.5, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "30 "), -30, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", " 30"), -30, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "12.345"), -12.35, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "-25"), -25, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "(25)"), -25, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctDeposit, "", "1.200,50"), 1200.5, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctDeposit, "", "-25"), -25, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctDeposit, "", "25-"), -25, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctDeposit, "", "12.5E1"), 125, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctVoid, "", ""), 0, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctVoid, "", "55"), 0, {2026, 6, 15}, 0, nullptr, 0},
      {Typed(ctVoid, "", "1e300"), 0, {2026, 6, 15}, 0, nullptr, 0},  // a void stores 0
      {Typed(ctWriteCheck, "1001", "5"), -5, {2026, 6, 15}, 1001, nullptr, 0},
      {Typed(ctWriteCheck, " 7 ", "5"), -5, {2026, 6, 15}, 7, nullptr, 0},
      {Typed(ctWriteCheck, "$FF", "5"), -5, {2026, 6, 15}, 255, nullptr, 0},
      {Typed(ctWriteCheck, "32767", "5"), -5, {2026, 6, 15}, 32767, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", " 1", " 2", "26"), -5, {2026, 1, 2}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", " 1", " 2", "92"), -5, {1992, 1, 2}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", " 1", " 2", "0"), -5, {2000, 1, 2}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", " 2", "29", "2024"), -5, {2024, 2, 29}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", "12", "31", "9999"), -5, {9999, 12, 31}, 0, nullptr, 0},
      {Typed(ctWriteCheck, "", "5", " 1", " 1", "1900"), -5, {1900, 1, 1}, 0, nullptr, 0},
      // Refused: the box's text and the field the cursor goes back to.
      {Typed(ctWriteCheck, "", "12,50"), 0, {}, 0, "Amount: 12,50 is not an amount", kAmountField},
      {Typed(ctWriteCheck, "", "12,5x"), 0, {}, 0, "Amount: 12,5x is not an amount", kAmountField},
      {Typed(ctWriteCheck, "", "1,20.00"),
       0,
       {},
       0,
       "Amount: 1,20.00 is not an amount",
       kAmountField},
      {Typed(ctWriteCheck, "", "$FF"), 0, {}, 0, "Amount: $FF is not an amount", kAmountField},
      {Typed(ctVoid, "", "abc"), 0, {}, 0, "Amount: abc is not an amount", kAmountField},
      {Typed(ctWriteCheck, "", ""), 0, {}, 0, "Amount: no amount typed", kAmountField},
      {Typed(ctWriteCheck, "1001a", "5"),
       0,
       {},
       0,
       "Number: 1001a is not a check number",
       kNumberField},
      {Typed(ctWriteCheck, "40000", "5"),
       0,
       {},
       0,
       "Number: 40000 is not a check number",
       kNumberField},
      {Typed(ctWriteCheck, "-1", "5"), 0, {}, 0, "Number: -1 is not a check number", kNumberField},
      {Typed(ctWriteCheck, "", "5", " 2", "30", "2026"),
       0,
       {},
       0,
       "2/30/2026 is not a date",
       kDayField},
      {Typed(ctWriteCheck, "", "5", " 2", "29", "2026"),
       0,
       {},
       0,
       "2/29/2026 is not a date",
       kDayField},
      {Typed(ctWriteCheck, "", "5", "13", "45", "2026"),
       0,
       {},
       0,
       "13/45/2026 is not a date",
       kMonthField},
      {Typed(ctWriteCheck, "", "5", " 6", "15", ""), 0, {}, 0, "6/15/ is not a date", kYearField},
      {Typed(ctWriteCheck, "", "5", " 6", "15", "100"),
       0,
       {},
       0,
       "6/15/100 is not a date",
       kYearField},
      {Typed(ctWriteCheck, "", "5", " 6", "15", "1899"),
       0,
       {},
       0,
       "6/15/1899 is not a date",
       kYearField},
      {Typed(ctWriteCheck, "", "5", " 6", "", "2026"),
       0,
       {},
       0,
       "6//2026 is not a date",
       kDayField},
      {Typed(ctWriteCheck, "", "5", "0", "1", "2026"),
       0,
       {},
       0,
       "0/1/2026 is not a date",
       kMonthField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.Amount + " " + c.typed.Number + " " + c.typed.Month + "/" + c.typed.Day +
                 "/" + c.typed.Year);
    TCheckEntry e;
    const TFieldCheck refused = ReadCheckEntry(c.typed, e);
    if (c.refusal == nullptr) {
      ASSERT_FALSE(refused) << refused->Text;
      // Reading and signing are two steps: the entry is passed through SignedAmount here before it
      // is compared with the stored value, as a typed "5" on a check must end as -5.
      EXPECT_EQ(SignedAmount(c.typed.Transaction, e.Amount), R(c.stored));
      EXPECT_EQ((TDate{e.Year, e.Month, e.Day}), c.date);
      EXPECT_EQ(e.CheckNum, c.number);
    } else {
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->Text, c.refusal);
      EXPECT_EQ(refused->Field, c.field);
      EXPECT_FALSE(refused->OutOfRange);
    }
  }
}

TEST_F(CheckEntryRead, AnAmountTheRecordsCannotHoldHasTheOutOfRangeBox) {
  TCheckEntry e;
  // A Real48 reaches to about 1.7e38, so 1e39 is a well-formed number that cannot be stored. That
  // sets OutOfRange, which stays false for text that is no amount.
  const TFieldCheck refused = ReadCheckEntry(Typed(ctWriteCheck, "", "1e39"), e);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->OutOfRange);
  EXPECT_EQ(refused->Field, kAmountField);
}

TEST(CheckEntrySign, MoneyOutIsMinusItsSizeWhateverTheTypedSign) {
  // Types that take money out store minus the absolute value, so 25 and -25 both give -25. A
  // deposit keeps its sign, so -100 stays -100, and a void gives 0 whatever was typed.
  struct Case {
    uint16_t type;
    double typed;
    double stored;
  } cases[] = {
      {ctVoid, 25, 0},
      {ctVoid, -25, 0},
      {ctWriteCheck, 25, -25},
      {ctWriteCheck, -25, -25},
      {ctCardPayment, 50, -50},
      {ctCardPayment, -50, -50},
      {ctAtmWithdrawal, 40, -40},
      {ctServiceCharge, -2, -2},
      {ctWithdrawal, 7.5, -7.5},
      {ctDeposit, 100, 100},
      {ctDeposit, -100, -100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignedAmount(c.type, R(c.typed)), R(c.stored)) << c.type << " " << c.typed;
  }
  // A zero stays a plain zero: no negative zero reaches the file.
  for (uint16_t t = 0; t < 7; ++t) EXPECT_EQ(SignedAmount(t, Real48()).Bytes(), Real48().Bytes());
}

TEST(CheckEntryRecord, NewCheckCarriesItsBalanceAndPaidMark) {
  TCheckEntry e{101, R(-40), 1992, 6, 15};
  // The last argument is the balance before this check, and the amount already has its sign: 100 +
  // (-40) = 60.
  const TCheckRec atm = BuildNewCheck(e, ctAtmWithdrawal, "cash", R(100));
  EXPECT_EQ(atm, Check(101, ctAtmWithdrawal, {1992, 6, 15}, "cash", -40, 60, 0));

  e.Amount = Real48();
  // A void moves no money, so the balance of 12.34 passes through unchanged, and the record starts
  // out as paid, unlike the withdrawal above.
  const TCheckRec v = BuildNewCheck(e, ctVoid, "", R(12.34));
  EXPECT_EQ(v.Paid, 1);
  EXPECT_EQ(v.Balance, R(12.34));
}

TEST(CheckEntryFields, NewCheckShowsTodayRightAligned) {
  EXPECT_EQ(NewCheckData({1992, 6, 5}), (TCheckDialogData{"", "", " 6", " 5", "1992", "", ctVoid}));
  EXPECT_EQ(NewCheckData({2024, 12, 31}),
            (TCheckDialogData{"", "", "12", "31", "2024", "", ctVoid}));
}

TEST(CheckEntryFields, AmountFieldNeverShowsACutNumber) {
  // The field is nine characters wide. A number that does not fit with two decimals gives up
  // decimals first and then turns to exponent form: -100000.00 would take ten characters and
  // becomes -100000.0, -12345678.9 becomes -12345679, and 1e20 becomes 1.000E+20.
  struct Case {
    double amount;
    const char* text;
  } cases[] = {
      {0, "     0.00"},         {-25, "   -25.00"},        {-0.001, "    -0.00"},
      {99999.99, " 99999.99"},  {-99999.99, "-99999.99"},  {-100000, "-100000.0"},
      {999999.99, "999999.99"}, {1234567.89, "1234567.9"}, {-12345678.9, "-12345679"},
      {1e20, "1.000E+20"},      {-1e20, "-1.00E+20"},
  };
  for (const auto& c : cases) {
    const std::string text = AmountFieldText(R(c.amount));
    EXPECT_EQ(text, c.text) << c.amount;
    Real48 back;
    // Whatever form was chosen must parse as a number again, because the dialog hands this text
    // back when the amount is edited.
    EXPECT_TRUE(ValReal(text, back)) << text;
  }
}

TEST(CheckEntryFields, EditShowsTheRecord) {
  const TCheckRec r = Check(0, ctDeposit, {1992, 3, 7}, "Salary", 1234.5, 0, 1);
  // The balance and the paid mark do not appear in the dialog data, so an edit has to take them
  // from the record.
  EXPECT_EQ(EditCheckData(r),
            (TCheckDialogData{"   0", "  1234.50", " 3", " 7", "1992", "Salary", ctDeposit}));
}

TCheckRec Edited(const TCheckRec& rec, const TCheckDialogData& returned) {
  TCheckRec out;
  // The second argument is the dialog as first shown and the third is what came back. A field that
  // is equal in both counts as untouched and is not read again from its text.
  const TFieldCheck refused = ApplyCheckEdit(rec, EditCheckData(rec), returned, out);
  EXPECT_FALSE(refused) << refused->Text;
  return out;
}

TEST(CheckEntryEdit, AcceptingUnchangedKeepsTheRecordExactly) {
  // These records would change if their text were read back. 1234567.89 is shown as 1234567.9 and
  // 1e-9 as 0.00, so the amounts would lose digits. Dates such as 2/30/1992 or year 10000 would be
  // refused, and the sign rule would turn the plus check of 12.345 negative.
  const TCheckRec cases[] = {
      Check(12, ctWriteCheck, {1992, 6, 15}, "Rent", -450, 550, 0),
      Check(0, ctDeposit, {1992, 6, 15}, "Big", 1234567.89, 1234567.89, 1),
      Check(0, ctWithdrawal, {1992, 6, 15}, "Debt", -100000.01, -5, 0),
      Check(0, ctWithdrawal, {1992, 6, 15}, "CHECKBOOK ERROR", 1e-9, 3, 1),
      Check(-32768, 9, {50, 65535, 400}, "odd bytes", 1e30, 0, 1),
      Check(99, ctVoid, {10000, 1, 1}, "", 0, 0, 0),
      // Records of another program may hold any sign and any date.
      Check(5, ctWriteCheck, {1992, 2, 30}, "plus", 12.345, 0, 0),
  };
  for (const TCheckRec& rec : cases) EXPECT_EQ(Edited(rec, EditCheckData(rec)), rec);
}

TEST_F(CheckEntryRead, EditAppliesTheSignOfTheTypeToAChangedAmountOrType) {
  // The sign rule runs when the amount or the type differs from what was shown. A deposit of 100
  // made a check becomes -100, while a check of -20 made a deposit stays -20, since deposits keep
  // their sign. An edited void keeps the typed -25, unlike a new void, which stores 0. The check
  // stored as plus 20 is left alone because nothing changed.
  struct Case {
    const char* name;
    uint16_t storedType;
    double stored;
    const char* amount;  // nullptr: left as shown
    uint16_t type;
    double want;
  } cases[] = {
      {"-20.00 check retyped as 20", ctWriteCheck, -20, "20", ctWriteCheck, -20},
      {"check retyped as -20", ctWriteCheck, -20, "-20", ctWriteCheck, -20},
      {"deposit retyped as -25", ctDeposit, 100, "-25", ctDeposit, -25},
      {"deposit made a check", ctDeposit, 100, nullptr, ctWriteCheck, -100},
      {"check made a deposit", ctWriteCheck, -20, nullptr, ctDeposit, -20},
      {"void keeps what is typed", ctDeposit, 100, "-25", ctVoid, -25},
      {"a plus check untouched stays", ctWriteCheck, 20, nullptr, ctWriteCheck, 20},
      {"retyped in thousands", ctWriteCheck, -1, "1,200.00", ctWriteCheck, -1200},
  };
  for (const Case& c : cases) {
    const TCheckRec rec = Check(12, c.storedType, {1992, 6, 15}, "Pay", c.stored, 0, 1);
    // Starting from the dialog as shown makes sure that the amount and the type are the only
    // fields that can count as changed.
    TCheckDialogData d = EditCheckData(rec);
    if (c.amount != nullptr) d.Amount = c.amount;
    d.Transaction = c.type;
    const TCheckRec out = Edited(rec, d);
    EXPECT_EQ(out.Amount, R(c.want)) << c.name;
    EXPECT_EQ(out.TransType, c.type) << c.name;
    EXPECT_EQ(out.Paid, 1) << c.name;  // kept; a Void is not marked paid by an edit
  }
}

TEST_F(CheckEntryRead, EditStoresChangedFieldsOrRefusesThem) {
  const TCheckRec rec = Check(12, ctDeposit, {1992, 6, 15}, "Pay", 100, 100, 1);
  TCheckDialogData d = EditCheckData(rec);
  // With today fixed in 2026, "91" is read as 1991.
  d.Year = "91";
  d.Description = "Refund";
  TCheckRec out = Edited(rec, d);
  EXPECT_EQ(out.Year, 1991);
  EXPECT_EQ(out.Description.Str(), "Refund");
  EXPECT_EQ(out.CheckNum, 12);
  EXPECT_EQ(out.Amount, R(100));

  // A nullptr leaves the field as shown, while "" stands for a field the user emptied. The last
  // case changes month and day but not the year, and the date is still judged as a whole.
  struct Case {
    const char* number;
    const char* amount;
    const char* month;
    const char* day;
    const char* year;
    const char* refusal;
    std::size_t field;
  } refused[] = {
      {nullptr, "oops", nullptr, nullptr, nullptr, "Amount: oops is not an amount", kAmountField},
      {nullptr, "", nullptr, nullptr, nullptr, "Amount: no amount typed", kAmountField},
      {"1001a", nullptr, nullptr, nullptr, nullptr, "Number: 1001a is not a check number",
       kNumberField},
      {nullptr, nullptr, "", nullptr, nullptr, "/15/1992 is not a date", kMonthField},
      {nullptr, nullptr, " 2", "30", nullptr, "2/30/1992 is not a date", kDayField},
  };
  for (const Case& c : refused) {
    TCheckDialogData t = EditCheckData(rec);
    for (auto [field, text] : {std::pair{&t.Number, c.number},
                               {&t.Amount, c.amount},
                               {&t.Month, c.month},
                               {&t.Day, c.day},
                               {&t.Year, c.year}}) {
      if (text != nullptr) *field = text;
    }
    // The output starts as a copy of the record, so a refused edit that had filled in part of it
    // would show up in the comparison below.
    TCheckRec unchanged = rec;
    const TFieldCheck r = ApplyCheckEdit(rec, EditCheckData(rec), t, unchanged);
    ASSERT_TRUE(r) << c.refusal;
    EXPECT_EQ(r->Text, c.refusal);
    EXPECT_EQ(r->Field, c.field) << c.refusal;
    EXPECT_EQ(unchanged, rec) << "nothing is filled in on a refusal";
  }
}

TEST(CardPayment, DescriptionAndSignFollowTheCard) {
  TCardRec card;
  // The bank name and the card's description are cut to ten characters apiece and joined without a
  // space: "First Nati" + "Visa Gold". A shorter name is not padded, so "Sears" is followed
  // directly by "Store card".
  card.BankName = "First National Bank";  // 19 characters
  card.Description = "Visa Gold";
  EXPECT_EQ(CardPaymentDescription(card), "First NatiVisa Gold");
  card.BankName = "Sears";
  card.Description = "Store card of mine";
  EXPECT_EQ(CardPaymentDescription(card), "SearsStore card");

  const TCheckRec check = Check(7, ctCardPayment, {1992, 6, 15}, "x", -50, 50, 0);
  card.CreditLimit = R(1500);
  // The check's -50 becomes +50 on a card with a credit limit, where a payment raises the credit
  // left. With a limit of zero it stays -50, as it lowers what is owed. Running is set to -1 here
  // and not worked out from the amount.
  TCardTransRec t = BuildCardPayment(check, 3, card);
  EXPECT_EQ(t.Description.Str(), "PAYMENT");
  EXPECT_EQ(t.TransType, ttPayment);
  EXPECT_EQ(t.CardNo, 3);
  EXPECT_EQ((TDate{t.Year, t.Month, t.Day}), (TDate{1992, 6, 15}));
  EXPECT_EQ(t.Amount, R(50));
  EXPECT_EQ(t.Running, R(-1));
  card.CreditLimit = Real48();
  EXPECT_EQ(BuildCardPayment(check, 3, card).Amount, R(-50));
}

Real48 Fee(std::string_view typed) {
  Real48 fee;
  const TFieldCheck refused = ReadAtmFee(typed, fee);
  EXPECT_FALSE(refused) << refused->Text;
  return fee;
}

TEST(AtmFee, FollowsTheWithdrawalAndIsAlwaysACharge) {
  const TCheckRec atm = Check(5, ctAtmWithdrawal, {1992, 6, 15}, "cash", -40, 60, 0);
  // The fee copies number, type and date from the withdrawal and carries its balance on, 60 - 1.50
  // = 58.50, so the withdrawal must have its balance before the fee is built.
  const TCheckRec fee = BuildAtmFee(atm, Fee("1.50"));
  EXPECT_EQ(fee, Check(5, ctAtmWithdrawal, {1992, 6, 15}, "ATM SERVICE CHARGE", -1.5, 58.5, 0));
  // The sign typed for a fee does not matter: 1.50 and -1.50 both store -1.50.
  EXPECT_EQ(BuildAtmFee(atm, Fee("-1.50")).Amount, R(-1.5));
  EXPECT_EQ(BuildAtmFee(atm, Fee("$2")).Amount, R(-2));
  EXPECT_TRUE(BuildAtmFee(atm, Fee("0")).Amount.IsZero());
  EXPECT_TRUE(BuildAtmFee(atm, Fee("")).Amount.IsZero());  // no fee
  Real48 f;
  const TFieldCheck refused = ReadAtmFee("1,50", f);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Text, "Charge: 1,50 is not an amount");
  EXPECT_EQ(refused->Field, 0u);
}

TEST(Balancing, QuestionShowsTheDifferenceCutToTenCharacters) {
  // The text is cut after ten characters, not rounded: -1234567.89 shows as -1234567.8, and
  // 123456789.50 loses both decimals but keeps its point. A difference of 1e-12 still gets the
  // question, though it shows as 0.00.
  struct Case {
    double difference;
    const char* shown;
  } cases[] = {
      {12.5, "    12.50"},   {-3, "    -3.00"},           {1e-12, "     0.00"},
      {-1e-12, "    -0.00"}, {-1234567.89, "-1234567.8"}, {123456789.5, "123456789."},
  };
  for (const auto& c : cases) {
    // The literals are split after \x03 because a hex escape takes in as many hex digits as
    // follow, and the C of "Checkbook" and the D of "Do" would both be read as part of it.
    EXPECT_EQ(BalanceOffQuestion(R(c.difference)),
              std::string("\x03"
                          "Checkbook Balance is off by\r\x03$ ") +
                  c.shown +
                  "\r\x03"
                  "Do you want to update the Checkbook?")
        << c.difference;
  }
}

TEST(Balancing, AdjustmentIsAPaidOtherRecordDatedToday) {
  const TCheckRec r = BuildBalanceAdjustment(R(-1234567.89), {1992, 6, 15});
  // The record keeps the full difference, not the ten characters shown in the question. Its number
  // is 0 and its balance is -1, a fixed value that does not come from the amount.
  EXPECT_EQ(r, Check(0, ctWithdrawal, {1992, 6, 15}, "CHECKBOOK ERROR", -1234567.89, -1, 1));
}

}  // namespace
