// A record's own category follows its record through every operation that moves records,
// undo and redo of each included, and is set aside, never applied to other records, once
// another program changed the register.
#include "data/own_categories.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/card_maintenance.h"
#include "checkbook/check_entry_rules.h"
#include "common/globals.h"
#include "store/history.h"
#include "sys/io_result.h"
#include "tests/support/app_harness.h"
#include "tests/support/scratch_dir.h"

namespace {

using tw_test::MakeCard;
using tw_test::MakeCardTrans;
using tw_test::MakeCheck;
using Own = std::map<std::string, std::string>;  // description -> own category

// Looks up the record at each entry's position and files the category under that record's
// description. A category left at an old position after a move thus appears under the wrong name
// or, past the end, not at all. Descriptions must differ within a file, or one entry would hide
// another.
template <typename File>
Own OwnByDescription(File& file) {
  const data::TOwnCategories own = file.OwnCategories();
  EXPECT_EQ(own.Notice, "");
  Own map;
  for (const data::TOwnEntry& e : own.Entries) {
    auto recs = file.ReadRange(e.Position, 1);
    if (!recs.empty()) map[std::string(recs[0].Description.View())] = e.Category;
  }
  return map;
}

struct Books {
  TCheckFile checks;
  TCardFile cards;
  TCardTransFile trans;
};

// One operation and the maps expected after it. The same maps must come back after a redo, while
// an undo must lead to kChecks and kTrans.
struct MoveCase {
  const char* name;
  std::function<void(Books&)> op;
  Own checks;  // the own categories by description afterwards
  Own trans;
};

// The state SetUp creates, at positions 1 and 3 of the checks and 1 and 2 of the card
// transactions. The records between and before them have no category, so a shift by one place
// shows.
const Own kChecks{{"RENT", "Home:Rent"}, {"PHONE", "Phone"}};
const Own kTrans{{"SHOES", "Clothes"}, {"LAMP", "Home"}};

const MoveCase kMoves[] = {
    {"delete before", [](Books& b) { b.checks.Delete(0); }, kChecks, kTrans},
    {"delete the record", [](Books& b) { b.checks.Delete(1); }, {{"PHONE", "Phone"}}, kTrans},
    {"delete the last", [](Books& b) { b.checks.Delete(3); }, {{"RENT", "Home:Rent"}}, kTrans},
    {"sort by date",
     [](Books& b) {
       std::vector<int32_t> order;
       ASSERT_TRUE(b.checks.SortByDate(order));
     },
     kChecks, kTrans},
    {"edit",
     [](Books& b) {
       // The edit changes the description, so the category is expected under MOBILE: it belongs to
       // the record and not to its text.
       TCheckRec rec;
       b.checks.Read(3, rec);
       rec.Description = "MOBILE";
       rec.Amount = Real48::FromDouble(-70);
       StoreEditedCheck(b.checks, 3, rec);
     },
     {{"RENT", "Home:Rent"}, {"MOBILE", "Phone"}},
     kTrans},
    {"toggle paid",
     [](Books& b) {
       TCheckRec rec;
       b.checks.Read(1, rec);
       rec.Paid = 1;
       b.checks.Write(1, rec);
     },
     kChecks, kTrans},
    {"insert a card transaction before",
     [](Books& b) {
       b.trans.Insert(MakeCardTrans(0, ttPurchase, {1992, 6, 9}, "GAS", -5, 0));
     },
     kChecks, kTrans},
    {"delete a card transaction before", [](Books& b) { b.trans.Delete(0); }, kChecks, kTrans},
    {"sort the card register",
     [](Books& b) {
       std::vector<int32_t> order;
       ASSERT_EQ(b.trans.SortByDate(order), 0);
     },
     kChecks, kTrans},
    {"delete a card",
     [](Books& b) {
       // RemoveCard is handed a closed register, so it is opened again for the checks that follow.
       // SHOES was bought with the removed card 0, yet its category is expected to stay.
       b.trans.Done();
       ASSERT_EQ(RemoveCard(b.cards, b.trans, 0), 0);
       ASSERT_EQ(b.trans.Init(CardTransFileName(), false), 0);
     },
     kChecks, kTrans},
    {"limit switch",
     [](Books& b) {
       b.trans.Done();
       ASSERT_EQ(UpdateCard(b.cards, b.trans, 0, MakeCard("VISA", "FIRST BANK", 0)), 0);
       ASSERT_EQ(b.trans.Init(CardTransFileName(), false), 0);
     },
     kChecks, kTrans},
};

class OwnCategories : public ::testing::TestWithParam<MoveCase> {
 protected:
  void SetUp() override {
    // DataDir is shared by the whole process; TearDown puts it back so that later tests do not
    // work in this test's directory.
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    ASSERT_EQ(b_.checks.Init(dir_.File("HOUSE.CKB"), true), 0);
    // Dates are out of order on purpose: sorting moves RENT from position 1 to 0, PHONE from 3 to
    // 2 and GROCER from first to last, so the sort case has something to carry along.
    for (const TCheckRec& r :
         tw_test::WithRunningBalances({MakeCheck(1003, ctWriteCheck, {1992, 6, 5}, "GROCER", -40),
                                       MakeCheck(1001, ctWriteCheck, {1992, 6, 1}, "RENT", -500),
                                       MakeCheck(0, ctDeposit, {1992, 6, 2}, "SALARY", 900),
                                       MakeCheck(1002, ctWriteCheck, {1992, 6, 3}, "PHONE", -50)}))
      b_.checks.Append(r);
    ASSERT_EQ(b_.cards.Init(CardFileName(), true), 0);
    b_.cards.Append(MakeCard("VISA", "FIRST BANK", 1000));
    b_.cards.Append(MakeCard("SHOP", "STORE", 0));
    ASSERT_EQ(b_.trans.Init(CardTransFileName(), true), 0);
    b_.trans.Write(0, MakeCardTrans(0, ttPurchase, {1992, 6, 4}, "BOOKS", -30, 970));
    b_.trans.Write(1, MakeCardTrans(0, ttPurchase, {1992, 6, 1}, "SHOES", -60, 910));
    b_.trans.Write(2, MakeCardTrans(1, ttPurchase, {1992, 6, 5}, "LAMP", 25, 25));
    b_.checks.SetOwnCategory(1, "Home:Rent");
    b_.checks.SetOwnCategory(3, "Phone");
    b_.trans.SetOwnCategory(1, "Clothes");
    b_.trans.SetOwnCategory(2, "Home");
    ASSERT_EQ(store::OpenHistory(dir_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    store::CloseHistory();
    b_.checks.Done();
    b_.cards.Done();
    b_.trans.Done();
    DataDir = savedDataDir_;
  }
  void Expect(const Own& checks, const Own& trans, const char* when) {
    EXPECT_EQ(OwnByDescription(b_.checks), checks) << when;
    EXPECT_EQ(OwnByDescription(b_.trans), trans) << when;
  }

  ScratchDir dir_;
  Books b_;
  std::string savedDataDir_;
};

TEST_P(OwnCategories, FollowTheirRecordsAndComeBackWithUndoAndRedo) {
  const MoveCase& c = GetParam();
  Expect(kChecks, kTrans, "before");
  c.op(b_);
  // A failed ASSERT inside op returns from the lambda alone, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  Expect(c.checks, c.trans, "after");
  // A single step must take the whole operation back, records and categories of both registers
  // together.
  ASSERT_TRUE(store::UndoStep().written);
  Expect(kChecks, kTrans, "undone");
  ASSERT_TRUE(store::RedoStep().written);
  Expect(c.checks, c.trans, "redone");
}

INSTANTIATE_TEST_SUITE_P(EveryMove, OwnCategories, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& testCase) {
                           // Test names may hold just letters, digits and underscores, so the
                           // spaces of the case names are replaced.
                           std::string name = testCase.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

// Uses the fixture without GetParam, which has no value outside TEST_P. An empty category removes
// the entry, and setting and clearing are two steps, so two undos lead back to the start.
TEST_F(OwnCategories, SettingOneIsAStepOfItsOwn) {
  b_.checks.SetOwnCategory(2, "Income:Salary");
  EXPECT_EQ(OwnByDescription(b_.checks).at("SALARY"), "Income:Salary");
  b_.checks.SetOwnCategory(1, "");
  EXPECT_EQ(OwnByDescription(b_.checks).count("RENT"), 0u);
  ASSERT_TRUE(store::UndoStep().written);
  ASSERT_TRUE(store::UndoStep().written);
  Expect(kChecks, kTrans, "undone");
}

TEST_F(OwnCategories, ARegisterChangedOutsideHasThemSetAsideNotApplied) {
  b_.checks.Done();
  // An older copy: the same length, RENT and SALARY in each other's places.
  std::vector<uint8_t> bytes = dir_.ReadBytes("HOUSE.CKB");
  // Records are 44 bytes from the start of the file: 44 to 87 is RENT at position 1, 88 to 131 is
  // SALARY at position 2. Both copies read from the untouched bytes, so the first does not spoil
  // the second.
  std::vector<uint8_t> swapped = bytes;
  std::copy(bytes.begin() + 44, bytes.begin() + 88, swapped.begin() + 88);
  std::copy(bytes.begin() + 88, bytes.begin() + 132, swapped.begin() + 44);
  dir_.WriteBytes("HOUSE.CKB", swapped);
  ASSERT_EQ(b_.checks.Init(dir_.File("HOUSE.CKB"), false), 0);
  // Init accepts the changed register; the mismatch comes out when the categories are asked for.
  // Applied by position, "Home:Rent" would now land on SALARY.
  const data::TOwnCategories own = b_.checks.OwnCategories();
  EXPECT_TRUE(own.Entries.empty());
  EXPECT_EQ(own.Notice,
            "HOUSE.CKB was changed by another program: its own categories no longer match its "
            "records and are not used, they were set aside as HOUSE.CKB.CAT.set-aside.");
  EXPECT_FALSE(dir_.Exists("HOUSE.CKB.CAT"));
  EXPECT_TRUE(dir_.Exists("HOUSE.CKB.CAT.set-aside"));
  // The register reads without them from now on.
  EXPECT_TRUE(b_.checks.OwnCategories().Notice.empty());
  // A cut register is the same.
  EXPECT_EQ(b_.trans.OwnCategories().Entries.size(), 2u);
  b_.trans.Done();
  bytes = dir_.ReadBytes("CARDTRAN.CRD");
  // Keeps two of the three 43-byte records. Just LAMP is lost, but the entry of SHOES must go
  // unused as well, since the file as a whole no longer matches.
  bytes.resize(43 * 2);
  dir_.WriteBytes("CARDTRAN.CRD", bytes);
  ASSERT_EQ(b_.trans.Init(CardTransFileName(), false), 0);
  EXPECT_TRUE(b_.trans.OwnCategories().Entries.empty());
}

TEST_F(OwnCategories, AReaderNeedsNoLock) {
  // Another program's lock on the file (an export reading, a change being made elsewhere).
  const int fd = ::open(dir_.File("HOUSE.CKB.CAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A lock of this kind belongs to the open file and not to the process, so it also stands against
  // other opens in this same process; an ordinary fcntl lock would not hinder its owner. Start and
  // length are zero, which covers the whole file.
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(OwnByDescription(b_.checks), kChecks);
  ::close(fd);
}

TEST(OwnCategoryBytes, DamagedFilesAreRefusedNotRead) {
  const std::vector<data::TOwnEntry> entries{{2, 0xDEADBEEF, "Food"}, {70000, 7, "Home:Rent"}};
  const std::string good = data::EncodeOwn(entries);
  // A header of 16 bytes, then 49 for each entry, which begins with its position and its 32-bit
  // check value, both least significant byte first.
  ASSERT_EQ(good.size(), 16u + 2 * 49);
  EXPECT_EQ(good.substr(16, 8), std::string("\x02\0\0\0\xEF\xBE\xAD\xDE", 8));
  std::vector<data::TOwnEntry> back;
  std::string why;
  ASSERT_TRUE(data::DecodeOwn(good, back, why));
  EXPECT_EQ(back, entries);
  struct Bad {
    std::function<void(std::string&)> spoil;
    const char* why;
  };
  // Each case spoils one place of a good file. Byte 8 holds the version and byte 12 begins the
  // count; 0x7F in byte 15 makes that count over two thousand million, which must be refused by
  // the length. Byte 24 is the first entry's text length, where 41 exceeds the 40 bytes left in
  // the entry. The last case turns position 70000 into 1, below the 2 before it.
  const Bad bad[] = {
      {[](std::string& s) { s[0] = 'X'; }, "it is not a file of own categories"},
      {[](std::string& s) { s[8] = 2; }, "it was written by another version"},
      {[](std::string& s) { s[12] = 3; }, "its length does not fit its count of entries"},
      {[](std::string& s) { s[15] = '\x7F'; }, "its length does not fit its count of entries"},
      {[](std::string& s) { s.pop_back(); }, "its length does not fit its count of entries"},
      {[](std::string& s) { s[16 + 8] = 41; }, "an entry is damaged"},
      {[](std::string& s) { s.replace(16 + 49, 4, std::string("\x01\0\0\0", 4)); },
       "its entries are out of order"},
  };
  for (const Bad& b : bad) {
    std::string bytes = good;
    b.spoil(bytes);
    EXPECT_FALSE(data::DecodeOwn(bytes, back, why));
    EXPECT_EQ(why, b.why);
  }
}

}  // namespace
