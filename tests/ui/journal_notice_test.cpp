// What the program says at start about the journals it finds in the data folder: a file a
// journal restored, told once; a journal it will not apply, named with why, with the choice
// to keep it (every open then says why the books are closed, never a bare error code) or to
// set it aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "store/journal.h"
#include "sys/little_endian.h"
#include "tests/support/app_harness.h"

namespace tw_test {
namespace {

constexpr const char* kJournal = ".tallywick-77.journal";

void PutInt(std::string& out, uint64_t v, int bytes) {
  sys::AppendLE(out, v, static_cast<std::size_t>(bytes));
}

// A journal that puts `old` back as the whole of the file `name` of its folder.
std::string JournalFor(const std::string& name, const std::string& old) {
  std::string body;
  PutInt(body, 1, 4);
  PutInt(body, name.size(), 4);
  body += name;
  PutInt(body, 0, 8);  // device and inode: not asked of a file of the journal's folder
  PutInt(body, 0, 8);
  PutInt(body, old.size(), 8);
  PutInt(body, 1, 4);
  PutInt(body, 0, 8);
  PutInt(body, old.size(), 4);
  body += old;
  const std::vector<uint8_t> sealed =
      store::SealJournal(std::vector<uint8_t>(body.begin(), body.end()));
  return std::string(sealed.begin(), sealed.end());
}

class JournalNotice : public AppTest {
 protected:
  void SetUp() override {
    WriteChecks("HOUSE.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Old", 500)}));
    old_ = ReadBytes("HOUSE.CKB");
    WriteChecks("HOUSE.CKB", WithRunningBalances({MakeCheck(0, 6, {1992, 6, 1}, "Torn", 5)}));
  }
  void PlantJournal(const std::string& bytes) {
    WriteBytes(kJournal, bytes);
    ::chmod(DataPath(kJournal).c_str(), 0600);
  }
  std::string old_;
};

TEST_F(JournalNotice, ARestoredRegisterIsToldOnceAtStart) {
  PlantJournal(JournalFor("HOUSE.CKB", old_));
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("HOUSE.CKB was restored to how it was before an interrupted change"))
        << Dump();
  });
  Script().Key(kbEnter).Then([&] { EXPECT_FALSE(Shows("was restored")) << Dump(); });
  Run();
  EXPECT_EQ(ReadBytes("HOUSE.CKB"), old_);
  EXPECT_FALSE(FileExists(kJournal));
}

TEST_F(JournalNotice, AKeptJournalKeepsTheBooksClosedAndEveryOpenSaysWhy) {
  PlantJournal(JournalFor("GONE.CKB", old_));
  const std::string torn = ReadBytes("HOUSE.CKB");
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Journal not applied")) << Dump();
    EXPECT_TRUE(Shows("GONE.CKB")) << Dump();
  });
  Script().Key(kbEnter);  // Keep
  Script().Key(kbF2).Type("HOUSE.CKB").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Journal not applied")) << Dump();
    EXPECT_FALSE(Shows("ErrorCode")) << Dump();
  });
  Script().Key(kbEnter);  // Keep
  Script().Key(kbCtrlF2).Type("NEW.CKB").Key(kbEnter).Then(
      [&] { EXPECT_TRUE(Shows("Journal not applied")) << Dump(); });
  Script().Key(kbAltS);  // Set aside
  Script().Key(kbF2).Type("HOUSE.CKB").Key(kbEnter).Then([&] {
    EXPECT_FALSE(Shows("Journal not applied")) << Dump();
    EXPECT_TRUE(Shows("Torn")) << Dump();
  });
  Run();
  EXPECT_FALSE(FileExists(kJournal));
  EXPECT_TRUE(FileExists(std::string(kJournal) + ".refused"));
  EXPECT_EQ(ReadBytes("HOUSE.CKB"), torn);
  EXPECT_FALSE(FileExists("NEW.CKB")) << "a new register is not made in closed books";
}

}  // namespace
}  // namespace tw_test
