// The conversions, sign rules and records of check entry and balancing.
#include "checkbook/check_entry_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "checkbook/balancing_rules.h"
#include "common/convert.h"
#include "tests/support/record_print.h"

namespace {

// Rounds expected values through the same conversion as the inputs, so 12.34 is compared as a
// Real48 on both sides.
Real48 R(double v) {
  return Real48::FromDouble(v);
}

// Stores amount, balance and date exactly as given, with no sign rule or range test, so a test can
// also build records that check entry would not produce.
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

// Values under 100 gain 1900: "92" gives 1992 and "$F", hexadecimal 15, gives 1915, while "100"
// and "$FF" (255) stay. The test is on the unsigned 16-bit value, so "-1" is 65535 and gains
// nothing. Leading blanks are accepted, but a trailing blank makes the text invalid and gives
// 1990.
TEST(CheckEntryConvert, YearRule) {
  struct Case {
    const char* text;
    uint16_t year;
  } cases[] = {
      {"92", 1992},   {"0", 1900},   {"", 1990},    {"100", 100}, {"99", 1999},
      {"1992", 1992}, {" 92", 1992}, {"92 ", 1990}, {"x", 1990},  {"-1", 65535},
      {"-99", 65437}, {"$FF", 255},  {"$F", 1915},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertYear(c.text), c.year) << '"' << c.text << '"';
}

// Text that does not convert as a whole raises no error: "12a" gives 0, not 12, and "1.5" is no
// whole day, so it gives 1.
TEST(CheckEntryConvert, FieldsFallBackToTheirDefaults) {
  TCheckDialogData d;
  d.Number = "12a";
  d.Amount = "";
  d.Month = " ";
  d.Day = "1.5";
  d.Year = "";
  const TCheckEntry e = ConvertCheckEntry(d);
  EXPECT_EQ(e.CheckNum, 0);
  EXPECT_TRUE(e.Amount.IsZero());
  EXPECT_EQ(e.Month, 1);
  EXPECT_EQ(e.Day, 1);
  EXPECT_EQ(e.Year, 1990);

  // The order is number, amount, month, day, year, description, transaction. Day "-1" wraps to
  // 65535 in its unsigned field.
  d = {"-999", "12.5E1", "13", "-1", "  92", "", 0};
  const TCheckEntry f = ConvertCheckEntry(d);
  EXPECT_EQ(f.CheckNum, -999);
  EXPECT_EQ(f.Amount, R(125));
  EXPECT_EQ(f.Month, 13);  // never range-tested
  EXPECT_EQ(f.Day, 65535);
  EXPECT_EQ(f.Year, 1992);
}

// Outgoing types negate the typed amount rather than force it negative, so -25 on a check is
// stored as +25. A deposit keeps its sign and a void is always zero.
TEST(CheckEntrySign, EachTypeSignsTheTypedAmount) {
  struct Case {
    uint16_t type;
    double typed;
    double stored;
  } cases[] = {
      {ctVoid, 25, 0},          {ctVoid, -25, 0},          {ctWriteCheck, 25, -25},
      {ctWriteCheck, -25, 25},  {ctCardPayment, 50, -50},  {ctAtmWithdrawal, 40, -40},
      {ctServiceCharge, 2, -2}, {ctWithdrawal, 7.5, -7.5}, {ctDeposit, 100, 100},
      {ctDeposit, -100, -100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignedAmount(c.type, R(c.typed)), R(c.stored)) << c.type << " " << c.typed;
  }
  // A zero stays a plain zero: no negative zero reaches the file.
  for (uint16_t t = 0; t < 7; ++t) EXPECT_EQ(SignedAmount(t, Real48()).Bytes(), Real48().Bytes());
}

// The amount in the entry is already signed, so the new balance is a plain sum: 100 + -40 = 60. A
// void adds nothing, keeps the previous balance and is marked paid at once.
TEST(CheckEntryRecord, NewCheckCarriesItsBalanceAndPaidMark) {
  TCheckEntry e{101, R(-40), 1992, 6, 15};
  const TCheckRec atm = BuildNewCheck(e, ctAtmWithdrawal, "cash", R(100));
  EXPECT_EQ(atm, Check(101, ctAtmWithdrawal, {1992, 6, 15}, "cash", -40, 60, 0));

  e.Amount = Real48();
  const TCheckRec v = BuildNewCheck(e, ctVoid, "", R(12.34));
  EXPECT_EQ(v.Paid, 1);
  EXPECT_EQ(v.Balance, R(12.34));
}

TEST(CheckEntryFields, NewCheckShowsTodayRightAligned) {
  EXPECT_EQ(NewCheckData({1992, 6, 5}), (TCheckDialogData{"", "", " 6", " 5", "1992", "", ctVoid}));
  EXPECT_EQ(NewCheckData({2024, 12, 31}),
            (TCheckDialogData{"", "", "12", "31", "2024", "", ctVoid}));
}

// The field is nine characters wide. Decimals are given up first, with rounding (1234567.89 shows
// as 1234567.9), and then the exponent form is used. The text must also convert back, because a
// cut number would be read as a different amount.
TEST(CheckEntryFields, AmountFieldNeverShowsACutNumber) {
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
    EXPECT_TRUE(ValReal(text, back)) << text;
  }
}

TEST(CheckEntryFields, EditShowsTheRecord) {
  const TCheckRec r = Check(0, ctDeposit, {1992, 3, 7}, "Salary", 1234.5, 0, 1);
  EXPECT_EQ(EditCheckData(r),
            (TCheckDialogData{"   0", "  1234.50", " 3", " 7", "1992", "Salary", ctDeposit}));
}

// Fields whose text did not change must keep their stored value instead of being converted again.
// The texts lose detail: 1e-9 shows as 0.00 and -100000.01 as -100000.0, and a year of 50 would
// become 1950 under the year rule.
TEST(CheckEntryEdit, AcceptingUnchangedKeepsTheRecordExactly) {
  const TCheckRec cases[] = {
      Check(12, ctWriteCheck, {1992, 6, 15}, "Rent", -450, 550, 0),
      Check(0, ctDeposit, {1992, 6, 15}, "Big", 1234567.89, 1234567.89, 1),
      Check(0, ctWithdrawal, {1992, 6, 15}, "Debt", -100000.01, -5, 0),
      Check(0, ctWithdrawal, {1992, 6, 15}, "CHECKBOOK ERROR", 1e-9, 3, 1),
      Check(-32768, 9, {50, 65535, 400}, "odd bytes", 1e30, 0, 1),
      Check(99, ctVoid, {10000, 1, 1}, "", 0, 0, 0),
  };
  for (const TCheckRec& rec : cases) {
    const TCheckDialogData filled = EditCheckData(rec);
    EXPECT_EQ(ApplyCheckEdit(rec, filled, filled), rec);
  }
}

// The second argument is the dialog as it was filled and the third as it was accepted; only fields
// that differ between them are converted.
TEST(CheckEntryEdit, ChangedFieldsAreStoredAsTyped) {
  const TCheckRec rec = Check(12, ctDeposit, {1992, 6, 15}, "Pay", 100, 100, 1);
  TCheckDialogData d = EditCheckData(rec);
  d.Amount = "-25";
  d.Year = "91";
  d.Description = "Refund";
  d.Transaction = ctVoid;
  const TCheckRec out = ApplyCheckEdit(rec, EditCheckData(rec), d);
  EXPECT_EQ(out.Amount, R(-25));  // no sign rule, and Void does not zero it
  EXPECT_EQ(out.Year, 1991);
  EXPECT_EQ(out.Description.Str(), "Refund");
  EXPECT_EQ(out.TransType, ctVoid);
  EXPECT_EQ(out.Paid, 1);  // kept
  EXPECT_EQ(out.CheckNum, 12);

  // Changed text that does not convert takes the same defaults as a new check, not the old stored
  // value.
  d.Amount = "oops";
  d.Month = "";
  EXPECT_TRUE(ApplyCheckEdit(rec, EditCheckData(rec), d).Amount.IsZero());
  EXPECT_EQ(ApplyCheckEdit(rec, EditCheckData(rec), d).Month, 1);
}

// Bank name and card description are each cut to ten characters and joined without padding or a
// blank between them.
TEST(CardPayment, DescriptionAndSignFollowTheCard) {
  TCardRec card;
  card.BankName = "First National Bank";  // 19 characters
  card.Description = "Visa Gold";
  EXPECT_EQ(CardPaymentDescription(card), "First NatiVisa Gold");
  card.BankName = "Sears";
  card.Description = "Store card of mine";
  EXPECT_EQ(CardPaymentDescription(card), "SearsStore card");

  const TCheckRec check = Check(7, ctCardPayment, {1992, 6, 15}, "x", -50, 50, 0);
  card.CreditLimit = R(1500);
  // With a credit limit the payment is positive, as it raises the available credit: -50 on the
  // check becomes 50. Running is expected to be -1, not a computed balance.
  TCardTransRec t = BuildCardPayment(check, 3, card);
  EXPECT_EQ(t.Description.Str(), "PAYMENT");
  EXPECT_EQ(t.TransType, ttPayment);
  EXPECT_EQ(t.CardNo, 3);
  EXPECT_EQ((TDate{t.Year, t.Month, t.Day}), (TDate{1992, 6, 15}));
  EXPECT_EQ(t.Amount, R(50));
  EXPECT_EQ(t.Running, R(-1));
  // Without a limit the check's sign is kept, so the payment lowers what is owed.
  card.CreditLimit = Real48();
  EXPECT_EQ(BuildCardPayment(check, 3, card).Amount, R(-50));
}

// The fee copies number, type and date from the withdrawal and continues from its balance: 60 -
// 1.5 = 58.5. Fee text that does not convert, such as "1,50", counts as zero.
TEST(AtmFee, FollowsTheWithdrawal) {
  const TCheckRec atm = Check(5, ctAtmWithdrawal, {1992, 6, 15}, "cash", -40, 60, 0);
  const TCheckRec fee = BuildAtmFee(atm, ConvertAtmFee("1.50"));
  EXPECT_EQ(fee, Check(5, ctAtmWithdrawal, {1992, 6, 15}, "ATM SERVICE CHARGE", -1.5, 58.5, 0));
  EXPECT_TRUE(BuildAtmFee(atm, ConvertAtmFee("0")).Amount.IsZero());
  EXPECT_TRUE(BuildAtmFee(atm, ConvertAtmFee("")).Amount.IsZero());
  EXPECT_TRUE(BuildAtmFee(atm, ConvertAtmFee("1,50")).Amount.IsZero());
}

TEST(Balancing, QuestionShowsTheDifferenceCutToTenCharacters) {
  struct Case {
    double difference;
    const char* shown;
  } cases[] = {
      {12.5, "    12.50"},   {-3, "    -3.00"},           {1e-12, "     0.00"},
      {-1e-12, "    -0.00"}, {-1234567.89, "-1234567.8"}, {123456789.5, "123456789."},
  };
  for (const auto& c : cases) {
    // The literals are split after \x03 because C and D are hexadecimal digits and would otherwise
    // be read as part of the escape. Long differences are cut, not rounded: -1234567.89 loses its
    // final 9.
    EXPECT_EQ(BalanceOffQuestion(R(c.difference)),
              std::string("\x03"
                          "Checkbook Balance is off by\r\x03$ ") +
                  c.shown +
                  "\r\x03"
                  "Do you want to update the Checkbook?")
        << c.difference;
  }
}

// The difference keeps its sign although the type is a withdrawal, which SignedAmount would
// negate. The balance is expected to be -1, not a sum.
TEST(Balancing, AdjustmentIsAPaidOtherRecordDatedToday) {
  const TCheckRec r = BuildBalanceAdjustment(R(-1234567.89), {1992, 6, 15});
  EXPECT_EQ(r, Check(0, ctWithdrawal, {1992, 6, 15}, "CHECKBOOK ERROR", -1234567.89, -1, 1));
}

}  // namespace
