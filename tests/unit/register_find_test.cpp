// Finding records without a screen: the test of one record against what Find asks for, the
// passes over a register in blocks (wrapping, across block ends) and QuickFill's choice.
#include "ui/register_find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "report_records.h"

namespace {

using report_test::Check;

// The Find dialog's texts in field order; those left out are empty.
TFindTexts Texts(std::string text, std::string amount = "", std::string number = "",
                 std::string from = "", std::string to = "") {
  return {std::move(text), std::move(amount), std::move(number), std::move(from), std::move(to)};
}

TFindCriteria Criteria(const TFindTexts& texts) {
  TFindCriteria c;
  EXPECT_EQ(ReadFindCriteria(texts, false, c), "");
  return c;
}

bool Matches(const TFindTexts& texts, const TCheckRec& rec) {
  uint8_t bytes[TCheckRec::kSize];
  rec.Encode(bytes);
  return TRecordMatcher(Criteria(texts), kCheckRegisterLayout).Matches(bytes);
}

TEST(RecordMatcher, AmountIsExactToTheCentInEitherSign) {
  struct Case {
    double amount;
    bool found;
  };
  // 45.5 typed: what shows as 45.50 or -45.50 is found, nothing a cent off.
  const Case cases[] = {{-45.50, true}, {45.50, true},   {45.504, true}, {-45.496, true},
                        {45.51, false}, {-45.49, false}, {4550, false},  {0.455, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(Texts("", "45.5"), Check(1, 1, 1992, 0, 1, "x", c.amount, 0, false)), c.found)
        << c.amount;
  }
  // Across a power of two: 1.999 shows as 2.00 though its exponent is one lower.
  const Case aroundTwo[] = {{1.999, true}, {-2.004, true}, {1.99, false}, {4, false}, {1, false}};
  for (const Case& c : aroundTwo) {
    EXPECT_EQ(Matches(Texts("", "2"), Check(1, 1, 1992, 0, 1, "x", c.amount, 0, false)), c.found)
        << c.amount;
  }
  EXPECT_TRUE(Matches(Texts("", "0"), Check(1, 1, 1992, 0, 1, "x", -0.004, 0, false)));
  EXPECT_FALSE(Matches(Texts("", "0.01"), Check(1, 1, 1992, 0, 1, "x", 0.004, 0, false)));
}

TEST(RecordMatcher, AmountIsReadAsTheEntryDialogsReadMoney) {
  const TCheckRec rec = Check(2, 14, 1992, 314, 1, "Rent", -1200, 0, false);
  for (const char* typed : {"1,200.00", "$1,200", "(1200)", "1200-", " 1.200,00 "})
    EXPECT_TRUE(Matches(Texts("", typed), rec)) << typed;
  EXPECT_FALSE(Matches(Texts("", "1,201"), rec));
}

TEST(RecordMatcher, EveryGivenFieldMustMatch) {
  const TCheckRec rec = Check(2, 14, 1992, 314, 1, "Flower Shop", -25, 0, false);
  struct Case {
    TFindTexts texts;
    bool found;
  };
  const Case cases[] = {
      {Texts(""), true},
      {Texts("OWER S"), true},
      {Texts("flowers"), false},
      {Texts("", "", "314"), true},
      {Texts("", "", "315"), false},
      {Texts("", "", "", "2/14/1992", "2/14/1992"), true},
      {Texts("", "", "", "2/15/1992"), false},
      {Texts("", "", "", "", "2/13/92"), false},
      {Texts("shop", "25", "314", "1/1/1992", "12/31/1992"), true},
      {Texts("shop", "26", "314", "1/1/1992", "12/31/1992"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Matches(c.texts, rec), c.found)
        << c.texts.Text << "|" << c.texts.Amount << "|" << c.texts.Number << "|" << c.texts.From;
}

TEST(RecordMatcher, ALengthByteAboveTheCapacityReadsAsTheCapacity) {
  uint8_t bytes[TCheckRec::kSize] = {};
  Check(1, 1, 1992, 0, 1, "ABCDEFGHIJKLMNOPQRST", 0, 0, false).Encode(bytes);
  bytes[0] = 0xFF;
  const auto found = [&bytes](const char* text) {
    return TRecordMatcher(Criteria(Texts(text)), kCheckRegisterLayout).Matches(bytes);
  };
  EXPECT_TRUE(found("rst"));
  bytes[21] = 'U';  // the first byte after the description: the year
  EXPECT_FALSE(found("stu"));
}

TEST(ReadFindCriteria, RefusesFieldsThatDoNotRead) {
  TFindCriteria c;
  EXPECT_NE(ReadFindCriteria(Texts("", "1,50"), false, c), "");
  EXPECT_NE(ReadFindCriteria(Texts("", "", "12a"), false, c), "");
  EXPECT_NE(ReadFindCriteria(Texts("", "", "x"), true, c).find("card"), std::string::npos);
  EXPECT_NE(ReadFindCriteria(Texts("", "", "", "3-1-1992"), false, c), "");
  EXPECT_NE(ReadFindCriteria(Texts("", "", "", "", "3/1"), false, c), "");
  // Blanks around a field are no error.
  EXPECT_EQ(ReadFindCriteria(Texts("", " 12 ", " 7", " 3/1/1992 "), false, c), "");
  EXPECT_EQ(c.Number, 7);
  EXPECT_EQ(c.From, DateKey(1992, 3, 1));
}

// A register of `count` records, "Item i", with "Target" at each of `targets`.
std::vector<TCheckRec> Register(int32_t count, std::vector<int32_t> targets) {
  std::vector<TCheckRec> recs;
  for (int32_t i = 0; i < count; ++i) {
    const bool target = std::find(targets.begin(), targets.end(), i) != targets.end();
    recs.push_back(Check(1, 1, static_cast<uint16_t>(1990 + i / 1000), 0, 1,
                         target ? "Target" : "Item " + std::to_string(i), -1, 0, false));
  }
  return recs;
}

TFindResult FindTarget(const std::vector<TCheckRec>& recs, int32_t current) {
  const TRecordMatcher m(Criteria(Texts("target")), kCheckRegisterLayout);
  return FindNextRecord(static_cast<int32_t>(recs.size()), current, EncodedRecords(recs),
                        kCheckRegisterLayout, m);
}

TEST(FindNextRecord, GoesOnPastBlockEndsAndWrapsToTheStart) {
  // More records than one block read holds, the targets on either side of a block end.
  const auto recs = Register(3 * kReportBlock + 5, {7, kReportBlock, 2 * kReportBlock + 3});
  struct Case {
    int32_t current;
    int32_t found;
    bool wrapped;
  };
  const Case cases[] = {
      {0, 7, false},
      {7, kReportBlock, false},
      {kReportBlock - 1, kReportBlock, false},
      {kReportBlock, 2 * kReportBlock + 3, false},
      {2 * kReportBlock + 3, 7, true},
      {3 * kReportBlock + 4, 7, true},
  };
  for (const Case& c : cases) {
    const TFindResult r = FindTarget(recs, c.current);
    EXPECT_EQ(r.Position, c.found) << c.current;
    EXPECT_EQ(r.Wrapped, c.wrapped) << c.current;
  }
  // The only match is the current record: found again, after wrapping.
  const TFindResult self = FindTarget(Register(10, {4}), 4);
  EXPECT_EQ(self.Position, 4);
  EXPECT_TRUE(self.Wrapped);
  EXPECT_EQ(FindTarget(Register(10, {}), 4).Position, -1);
  EXPECT_EQ(FindTarget({}, 0).Position, -1);
}

TEST(FirstRecordOnOrAfter, TakesTheFirstInFileOrder) {
  const std::vector<TCheckRec> recs = {
      Check(3, 1, 1992, 0, 1, "a", 0, 0, false), Check(1, 5, 1992, 0, 1, "b", 0, 0, false),
      Check(2, 9, 1992, 0, 1, "c", 0, 0, false), Check(2, 1, 1993, 0, 1, "d", 0, 0, false)};
  const auto first = [&recs](uint64_t date) {
    return FirstRecordOnOrAfter(static_cast<int32_t>(recs.size()), date, EncodedRecords(recs),
                                kCheckRegisterLayout);
  };
  EXPECT_EQ(first(DateKey(1992, 1, 1)), 0);
  EXPECT_EQ(first(DateKey(1992, 3, 2)), 3);
  EXPECT_EQ(first(DateKey(1993, 2, 1)), 3);
  EXPECT_EQ(first(DateKey(1993, 2, 2)), -1);
  EXPECT_EQ(ReadDateKey("2/9/92"), DateKey(1992, 2, 9));
  EXPECT_FALSE(ReadDateKey("2/9"));
}

TEST(DescriptionFill, OffersTheMostRecentDescriptionThatBeginsWithTheText) {
  const std::vector<TCheckRec> recs = {
      Check(5, 1, 1992, 0, 1, "Gas Station", 0, 0, false),
      Check(6, 1, 1992, 0, 1, "Garden Center", 0, 0, false),
      Check(4, 1, 1992, 0, 1, "Gas Company", 0, 0, false),
      // Entered later with the same date as the garden center: later in the file wins.
      Check(6, 1, 1992, 0, 1, "GARAGE", 0, 0, false),
      Check(1, 1, 1990, 0, 1, "Gas", 0, 0, false),
  };
  const TDescriptionFill fill(static_cast<int32_t>(recs.size()), EncodedRecords(recs),
                              kCheckRegisterLayout);
  EXPECT_EQ(fill.Offer("g"), "GARAGE");
  EXPECT_EQ(fill.Offer("gard"), "Garden Center");
  EXPECT_EQ(fill.Offer("GAS"), "Gas Station");
  EXPECT_EQ(fill.Offer("gas c"), "Gas Company");
  // Nothing longer to offer, nothing that begins so, nothing typed.
  EXPECT_EQ(fill.Offer("garage"), "");
  EXPECT_EQ(fill.Offer("x"), "");
  EXPECT_EQ(fill.Offer(""), "");
}

}  // namespace
