// A card delete takes what is kept by card number with it in the same step: the deleted
// card's due dates and schedules go, later cards' follow their new numbers, and one Undo
// puts every file back as it was. A file that cannot follow refuses the delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card_maintenance.h"
#include "checkbook/check_entry_rules.h"
#include "data/due_dates_file.h"
#include "data/schedule_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "tests/support/app_harness.h"
#include "tests/support/schedule_fixtures.h"

namespace {

using tw_test::MakeCard;
using tw_test::MakeCardTrans;

// With the default register this is a purchase on the card; with skCheckbook it is a check from
// HOME.CKB that pays the card. Both carry the card's number, so both are tied to the card.
TScheduleRec OnCard(int16_t card, const char* desc, uint8_t reg = skCard) {
  TScheduleRec s;
  s.Register = reg;
  s.Checkbook = reg == skCheckbook ? "HOME.CKB" : "";
  s.TransType = reg == skCheckbook ? uint16_t{ctCardPayment} : uint16_t{ttPurchase};
  s.CardNo = card;
  s.Description = desc;
  s.First = {1992, 7, 1};
  return s;
}

// Uses the harness only for its data directory and files; no window or script is involved.
class CardDueDates : public ::testing::Test, public tw_test::AppHarness {
 protected:
  void SetUp() override {
    MakeDataDir();
    WriteCards({MakeCard("A", "BANK", 100), MakeCard("B", "BANK", 200), MakeCard("C", "BANK", 0)});
    // Each last figure is the running value: 100 - 10 = 90 and 200 - 20 = 180. Card C has no
    // limit, so its 30 counts up from zero.
    WriteCardTrans({MakeCardTrans(0, ttPurchase, {1992, 6, 1}, "X", -10, 90),
                    MakeCardTrans(1, ttPurchase, {1992, 6, 2}, "Y", -20, 180),
                    MakeCardTrans(2, ttPurchase, {1992, 6, 3}, "Z", 30, 30)});
    // One record per card in card order; the position is the only link to the card, so a delete
    // must take out exactly the matching record.
    WriteDueDates({{25, 20}, {10, 5}, {28, 15}});
    TScheduleRec rent = OnCard(0, "RENT", skCheckbook);
    // RENT keeps card number 0 but is a plain check, so the number means nothing for it.
    rent.TransType = ctWriteCheck;
    WriteSchedules({OnCard(0, "GYM"), OnCard(1, "PAY B", skCheckbook), OnCard(2, "NEWS"), rent});
  }
  void WriteDueDates(const std::vector<TCardDueRec>& recs) {
    std::string bytes;
    for (const TCardDueRec& r : recs)
      bytes += {static_cast<char>(r.ClosingDay), static_cast<char>(r.DueDay), 0, 0};
    WriteBytes(kDueDatesName, bytes);
  }
  void WriteSchedules(const std::vector<TScheduleRec>& recs) {
    WriteBytes(kSchedulesName, tw_test::ScheduleFileBytes(recs));
  }
  std::string Files() {
    // One string for all four files lets a single comparison prove that none has changed. The
    // separators show where one file ends and the next begins.
    return ReadBytes("CREDIT.CRD") + "|" + ReadBytes("CARDTRAN.CRD") + "|" +
           ReadBytes(kDueDatesName) + "|" + ReadBytes(kSchedulesName);
  }
  int Delete(int32_t card, std::string* refused = nullptr) {
    TCardFile cards;
    TCardTransFile trans;
    EXPECT_EQ(cards.Init(CardFileName(), false), 0);
    // The transaction file is handed over unopened; RemoveCard opens it itself.
    const int code = RemoveCard(cards, trans, card, refused);
    cards.Done();
    return code;
  }
};

TEST_F(CardDueDates, ADeletedCardTakesItsDueDatesAndSchedulesAlongInOneUndoStep) {
  const std::string before = Files();
  // The history has to be open before the delete, or there would be no step to undo.
  ASSERT_EQ(store::OpenHistory(DataDirPath()), 0);
  ASSERT_EQ(Delete(1), 0);
  TDueDatesFile due;
  // B's pair {10, 5} is gone and C's has moved up to position 1, the number C has now.
  EXPECT_EQ(due.Open(DataDirPath(), false).Recs, (std::vector<TCardDueRec>{{25, 20}, {28, 15}}));
  due.Close();
  TScheduleFile schedules;
  const std::vector<TScheduleRec> left = schedules.Open(DataDirPath(), false).Recs;
  schedules.Close();
  // PAY B is the one missing: it belongs to a checkbook, but it pays the deleted card.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0], OnCard(0, "GYM"));
  EXPECT_EQ(left[1], OnCard(1, "NEWS")) << "card 2 is card 1 now";
  EXPECT_EQ(left[2].Description.Str(), "RENT");
  EXPECT_EQ(left[2].CardNo, 0) << "a check that pays no card keeps its number";

  // Four files changed, yet there must be a single step, or one Undo would leave them disagreeing
  // about card numbers.
  ASSERT_EQ(store::UndoSteps().size(), 1u);
  EXPECT_TRUE(store::UndoStep().written);
  EXPECT_EQ(Files(), before);
  store::CloseHistory();
}

TEST_F(CardDueDates, ADamagedScheduleFileRefusesTheDeleteAndNothingIsWritten) {
  std::string bytes = ReadBytes(kSchedulesName);
  bytes[75] = 9;  // record 0: no such recurrence
  WriteBytes(kSchedulesName, bytes);
  // Taken after the damage, so the comparison expects the bad byte to stay where it is.
  const std::string before = Files();
  std::string refused;
  // The schedules must be read before anything is written for good, since the error has to leave
  // the cards and transactions untouched too.
  EXPECT_EQ(Delete(1, &refused), sys::kDiskReadError);
  EXPECT_EQ(refused, DataPath(kSchedulesName)) << "the box names the file that refused";
  EXPECT_EQ(Files(), before);
}

}  // namespace
