// A register file changed by another program while its window is open: the next key or
// command is refused with a box, the file is read again, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "sys/env.h"
#include "tests/support/app_harness.h"
#include "tests/support/outside_write.h"
#include "tv/core/view.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

std::vector<TCheckRec> Register(int count, std::string_view prefix) {
  std::vector<TCheckRec> recs;
  for (int i = 0; i < count; ++i)
    recs.push_back(MakeCheck(static_cast<int16_t>(i + 1), 1, {1992, 6, 1},
                             std::string(prefix) + std::to_string(i), -(i + 1)));
  return WithRunningBalances(recs);
}

TEST(OutsideChangeTest, TheNextOperationIsRefusedAndTheFileReadAgain) {
  struct Case {
    const char* name;
    // What the other program does to HOME.CKB (3 records, the third one focused).
    void (*change)(AppHarness&);
    std::size_t records;  // records the window shows afterwards
    const char* firstLine;
  };
  const std::vector<Case> cases = {
      {"cut to one record",
       [](AppHarness& a) {
         std::filesystem::resize_file(a.DataPath("HOME.CKB"), TCheckRec::kSize);
       },
       1, "Item 0"},
      {"emptied", [](AppHarness& a) { std::filesystem::resize_file(a.DataPath("HOME.CKB"), 0); }, 0,
       nullptr},
      {"replaced by another file",
       [](AppHarness& a) {
         std::string bytes;
         for (const TCheckRec& r : Register(2, "Other ")) {
           uint8_t raw[TCheckRec::kSize];
           r.Encode(raw);
           bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
         }
         a.WriteBytes("NEW.TMP", bytes);
         std::filesystem::rename(a.DataPath("NEW.TMP"), a.DataPath("HOME.CKB"));
       },
       2, "Other 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.WriteChecks("HOME.CKB", Register(3, "Item "));
    std::string after;
    app.Script()
        .Key(kbEnter)
        .Key(kbF2)
        .Type("HOME")
        .Key(kbEnter)
        .Key(kbDown)
        .Key(kbDown)
        .Then([&] {
          c.change(app);
          after = app.ReadBytes("HOME.CKB");
        })
        .Key(kbAltSpace)  // Toggle Paid on the third record, which is gone
        .Then([&] {
          EXPECT_TRUE(app.Shows("HOME.CKB was changed outside")) << app.Dump();
          EXPECT_TRUE(app.Shows("tallywick; it will be read again")) << app.Dump();
          EXPECT_EQ(app.ReadBytes("HOME.CKB"), after) << "written while refused";
        })
        .Key(kbEnter)
        .Then([&] {
          EXPECT_FALSE(app.Shows("changed outside")) << app.Dump();
          if (c.firstLine != nullptr) {
            EXPECT_TRUE(app.Shows(c.firstLine)) << app.Dump();
          }
          EXPECT_FALSE(app.Shows("Item 2")) << app.Dump();
          EXPECT_EQ(TView::CommandEnabled(cmTogglePaid), c.records > 0);
          EXPECT_TRUE(TView::CommandEnabled(cmAddCheck));
        })
        // The next Toggle Paid acts on the file as it is now: its last record.
        .Key(kbAltSpace);
    app.Run();
    const auto recs = app.ReadChecks("HOME.CKB");
    ASSERT_EQ(recs.size(), c.records);
    for (std::size_t i = 0; i < recs.size(); ++i)
      EXPECT_EQ(recs[i].Paid, i + 1 == recs.size() ? 1 : 0) << i;
  }
}

// A dialog open on the record when the file is cut is given up: nothing of it is written.
TEST(OutsideChangeTest, AnOpenDialogIsGivenUp) {
  AppHarness app;
  app.WriteChecks("HOME.CKB", Register(3, "Item "));
  std::string after;
  app.Script()
      .Key(kbEnter)
      .Key(kbF2)
      .Type("HOME")
      .Key(kbEnter)
      .Key(kbDown)
      .Key(kbDown)
      .Key(kbShiftF7)
      .Then([&] {
        EXPECT_TRUE(app.Shows("Item 2")) << app.Dump();
        std::filesystem::resize_file(app.DataPath("HOME.CKB"), TCheckRec::kSize);
        after = app.ReadBytes("HOME.CKB");
      })
      .Key(kbEnter)  // OK in the Edit Check dialog
      .Then([&] { EXPECT_TRUE(app.Shows("HOME.CKB was changed outside")) << app.Dump(); })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_FALSE(app.Shows("Edit Check")) << app.Dump();
        EXPECT_FALSE(app.Shows("Item 2")) << app.Dump();
      });
  app.Run();
  EXPECT_EQ(app.ReadBytes("HOME.CKB"), after);
}

std::string Bytes(const std::vector<TCheckRec>& recs) {
  std::string bytes;
  for (const TCheckRec& r : recs) {
    uint8_t raw[TCheckRec::kSize];
    r.Encode(raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  return bytes;
}

// The register changed while a later question of an Add Check is open (the ATM fee, the
// card a payment is for): the whole Add Check is given up, nothing is stored from the
// file as it was before (a balance of 60.00 where 1,060.00 is due).
TEST(OutsideChangeTest, AnAddCheckWhoseRegisterChangedDuringItsQuestionsIsGivenUpWhole) {
  struct Case {
    const char* name;
    int typeDowns;       // from Void to the type in the radio buttons
    const char* dialog;  // the question open when the file changes
  };
  const std::vector<Case> cases = {
      {"ATM fee", 3, "ATM Service Charge"},
      {"card payment", 2, "Card Add/Edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.MakeDataDir();
    app.WriteCards({MakeCard("Gold", "Bank", 500)});
    app.WriteCardTrans({});
    app.WriteChecks("HOME.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Pay", 100)}));
    const std::string replaced = Bytes(WithRunningBalances(
        {MakeCheck(0, 6, {1992, 6, 1}, "Pay", 100), MakeCheck(0, 6, {1992, 6, 2}, "Bonus", 1000)}));
    const std::string cardTrans = app.ReadBytes("CARDTRAN.CRD");
    app.Script().Key(kbEnter).Key(kbF2).Type("HOME").Key(kbEnter).Key(kbF7);
    for (int i = 0; i < c.typeDowns; ++i) app.Script().Key(kbDown);
    app.Script().Key(kbTab).Key(kbTab).Type("40").Key(kbEnter).Then([&] {
      ASSERT_TRUE(app.Shows(c.dialog)) << app.Dump();
      app.WriteBytes("NEW.TMP", replaced);
      std::filesystem::rename(app.DataPath("NEW.TMP"), app.DataPath("HOME.CKB"));
    });
    app.Script()
        .Key(kbEnter)  // a fee of nothing, or the first card
        .Then([&] { EXPECT_TRUE(app.Shows("HOME.CKB was changed outside")) << app.Dump(); })
        .Key(kbEnter)
        .Then([&] {
          EXPECT_FALSE(app.Shows(c.dialog)) << app.Dump();
          EXPECT_TRUE(app.Shows("Bonus")) << app.Dump();
        });
    app.Run();
    EXPECT_EQ(app.ReadBytes("HOME.CKB"), replaced);
    EXPECT_EQ(app.ReadBytes("CARDTRAN.CRD"), cardTrans);
  }
}

// A register copied over with another of the same length (cp backup.ckb HOME.CKB) right
// after this program wrote it: the next operation is refused and the file read again, and
// the one after acts on the copied records, never on the ones shown before.
TEST(OutsideChangeTest, ACopyOfTheSameLengthIsReadAgainBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    uint16_t command;  // the first key or command of the operation
    void (*operation)(THeadlessDriver&);
    // The register after it, from the copied one.
    std::vector<TCheckRec> (*expected)(std::vector<TCheckRec> copied);
  };
  const std::vector<Case> cases = {
      {"Delete", cmDeleteCheck, [](THeadlessDriver& s) { s.Command(cmDeleteCheck).Key(kbAltY); },
       [](std::vector<TCheckRec> copied) {
         copied.erase(copied.begin());
         return WithRunningBalances(copied);
       }},
      {"Add", cmAddCheck,
       [](THeadlessDriver& s) {
         s.Key(kbF7);
         for (int i = 0; i < 6; ++i) s.Key(kbDown);  // Deposit
         s.Key(kbTab).Key(kbTab).Type("100").Key(kbEnter);
       },
       [](std::vector<TCheckRec> copied) {
         copied.push_back(MakeCheck(0, 6, {1992, 6, 15}, "", 100));
         return WithRunningBalances(copied);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.WriteChecks("HOME.CKB", Register(10, "Item "));
    std::vector<TCheckRec> copied = Register(10, "Copy ");
    for (TCheckRec& r : copied) r.Amount = r.Amount + r.Amount;  // other balances too
    copied = WithRunningBalances(copied);
    ASSERT_EQ(Bytes(copied).size(), app.ReadBytes("HOME.CKB").size());
    app.Script()
        .Key(kbEnter)
        .Key(kbF2)
        .Type("HOME")
        .Key(kbEnter)
        .Key(kbHome)      // opened at the newest record; these cases act on the first
        .Key(kbAltSpace)  // Toggle Paid: this program writes the file
        .Then([&] { app.WriteBytes("HOME.CKB", Bytes(copied)); })
        .Command(c.command)
        .Then([&] {
          EXPECT_TRUE(app.Shows("HOME.CKB was changed outside")) << app.Dump();
          EXPECT_EQ(app.ReadBytes("HOME.CKB"), Bytes(copied)) << "written while refused";
        })
        .Key(kbEnter)
        .Then([&] {
          EXPECT_TRUE(app.Shows("Copy 0")) << app.Dump();
          EXPECT_FALSE(app.Shows("Item 0")) << app.Dump();
        });
    c.operation(app.Script());
    app.Run();
    const std::vector<TCheckRec> want = c.expected(copied);
    const std::vector<TCheckRec> got = app.ReadChecks("HOME.CKB");
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
  }
}

// Another program that writes the file while an operation is under way (after the key's
// check; here while the card register's Edit opens the card file to rebalance): the
// operation writes nothing, and the file is read again and the user told at once.
TEST(OutsideChangeTest, AnOperationThatMeetsAChangeOnItsWayToTheDiskWritesNothing) {
  AppHarness app;
  app.MakeDataDir();
  app.WriteCards({MakeCard("Gold", "Bank", 500)});
  app.WriteCardTrans({MakeCardTrans(0, 1, {1992, 7, 4}, "Lunch", -12.5, 487.5)});
  app.WriteCardTrans({MakeCardTrans(0, 1, {1992, 7, 4}, "Other", -20, 480)});
  const std::string copied = app.ReadBytes("CARDTRAN.CRD");
  app.WriteCardTrans({MakeCardTrans(0, 1, {1992, 7, 4}, "Lunch", -12.5, 487.5)});
  WritesDuringAnOperation env;
  app.Script()
      .Key(kbEnter)
      .Key(kbF3)
      .Key(kbShiftF8)
      .Key(kbAltR)
      .Type("Dinner")
      .Then([&] {
        env.write = [&] { app.WriteBytes("CARDTRAN.CRD", copied); };
        sys::SetEnv(&env);
      })
      .Key(kbEnter)
      .Then([&] {
        sys::SetEnv(nullptr);
        EXPECT_FALSE(env.write) << "no open inside the operation";
        EXPECT_TRUE(app.Shows("CARDTRAN.CRD was changed outside")) << app.Dump();
        EXPECT_EQ(app.ReadBytes("CARDTRAN.CRD"), copied) << "written over the copy";
      })
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(app.Shows("Other")) << app.Dump();
        EXPECT_FALSE(app.Shows("Dinner")) << app.Dump();
      });
  app.Run();
  sys::SetEnv(nullptr);
  EXPECT_EQ(app.ReadBytes("CARDTRAN.CRD"), copied);
}

}  // namespace
}  // namespace tw_test
