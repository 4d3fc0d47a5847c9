// Journals are evidence, not orders: a journal found in the data folder is applied only when
// it is this user's own, names only files of its folder (or another folder's file by its
// identity), and holds what a journal of those files can hold. Anything else is held and
// reported, never applied, never deleted. The journals here are planted, built from the
// format by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "common/globals.h"
#include "data/check_file.h"
#include "store/journal.h"
#include "store/journal_recovery.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/little_endian.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/old_journal_seal.h"

namespace {

using ByteVec = std::vector<uint8_t>;

// The uid that planted files are given to and that the child process runs as. The expected text
// "uid 1234" below repeats it, so the two change together.
constexpr uid_t kOtherUid = 1234;

void PutInt(ByteVec& out, uint64_t v, int bytes) {
  sys::AppendLE(out, v, static_cast<std::size_t>(bytes));
}

// One file's entry in a journal: its name, its device and inode, its length before the change, and
// the old bytes by offset. Device and inode stay 0 where a case has no real identity to give.
struct Planted {
  std::string name;
  uint64_t dev = 0, ino = 0;
  uint64_t size = 0;
  std::vector<std::pair<uint64_t, ByteVec>> regions;
};

// The body of a journal: its count of files, then each file. `identity` is false for the
// older formats, which record none.
ByteVec Body(const std::vector<Planted>& files, bool identity = true) {
  ByteVec out;
  PutInt(out, files.size(), 4);
  // An entry for "A.CKB" without regions takes 4 + 5 bytes for the name, 16 for the identity, 8
  // for the size and 4 for the region count: 37, or 21 without the identity.
  for (const Planted& f : files) {
    PutInt(out, f.name.size(), 4);
    out.insert(out.end(), f.name.begin(), f.name.end());
    if (identity) {
      PutInt(out, f.dev, 8);
      PutInt(out, f.ino, 8);
    }
    PutInt(out, f.size, 8);
    PutInt(out, f.regions.size(), 4);
    for (const auto& [at, bytes] : f.regions) {
      PutInt(out, at, 8);
      PutInt(out, bytes.size(), 4);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

// A journal of the first release: magic, body, and its seal.
ByteVec FirstFormat(const std::vector<Planted>& files) {
  ByteVec journal{'T', 'W', 'J', 'R', 'N', 'L', '1', '\n'};
  const ByteVec body = Body(files, false);
  journal.insert(journal.end(), body.begin(), body.end());
  PutInt(journal, tw_test::OldJournalSeal(journal), 8);
  return journal;
}

// lstat looks at the name itself, so a symbolic link counts as present even when its target is
// gone.
bool Present(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Plantings in the books folder share this one name, so a test can follow what became of the
// journal.
constexpr const char* kJournal = ".tallywick-77.journal";

// Two records of a register whose descriptions say which state it is in.
ByteVec Register(const char* text) {
  ByteVec bytes;
  for (int i = 0; i < 2; ++i) {
    TCheckRec r;
    r.Description = text;
    r.Year = 1992;
    const std::size_t at = bytes.size();
    // The record is encoded in place. Its position is kept as an offset because resize may move
    // the buffer.
    bytes.resize(at + TCheckRec::kSize);
    r.Encode(bytes.data() + at);
  }
  return bytes;
}

// A whole journal of the current format that puts "old" back into `name`.
ByteVec RollBackTo(const std::string& name) {
  const ByteVec old = Register("old");
  return store::SealJournal(Body({{name, 0, 0, old.size(), {{0, old}}}}));
}

// The mode is set after writing, so the umask has no say in it. Journals are private to their
// owner unless a case asks otherwise.
void Plant(const ScratchDir& books, const ByteVec& journal, mode_t mode = 0600) {
  books.WriteBytes(kJournal, journal);
  ::chmod(books.File(kJournal).c_str(), mode);
}

ByteVec Xyz() {
  return {'x', 'y', 'z'};
}

// A system call of a planting that must work.
void Ok(int rc) {
  // ASSERT_EQ returns from this helper only: a failed call fails the test, but the planting that
  // called it runs on.
  ASSERT_EQ(rc, 0) << std::strerror(errno);
}

// One row of the table: `plant` prepares the two folders, and `why` is a piece of the reason that
// recovery must report. Rows that give files to another user set needsRoot, as chown needs it.
struct Attack {
  const char* name;
  bool needsRoot;
  std::function<void(const ScratchDir& books, const ScratchDir& outside)> plant;
  const char* why;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const Attack& a, std::ostream* os) {
  *os << a.name;
}

using Dirs = const ScratchDir&;

const std::vector<Attack>& Attacks() {
  static const std::vector<Attack> attacks = {
      {"an absolute path elsewhere", false,
       [](Dirs books, Dirs out) {
         Plant(books, store::SealJournal(Body({{out.File("notes.txt"), 0, 0, 3, {{0, Xyz()}}}})));
       },
       "not the file it was written for"},
      {"a path up and out", false,
       [](Dirs books, Dirs) {
         Plant(books, store::SealJournal(Body({{"../outside.txt", 0, 0, 3, {{0, Xyz()}}}})));
       },
       "\"..\""},
      {"a name with a slash", false,
       [](Dirs books, Dirs) {
         Plant(books, store::SealJournal(Body({{"sub/A.CKB", 0, 0, 3, {{0, Xyz()}}}})));
       },
       "not a name in its folder"},
      {"an older journal naming a file elsewhere", false,
       [](Dirs books, Dirs out) {
         Plant(books, FirstFormat({{out.File("notes.txt"), 0, 0, 3, {{0, Xyz()}}}}));
       },
       "outside its folder"},
      {"a journal that is a symbolic link", false,
       [](Dirs books, Dirs out) {
         out.WriteBytes("real.journal", RollBackTo("A.CKB"));
         Ok(::symlink(out.File("real.journal").c_str(), books.File(kJournal).c_str()));
       },
       "symbolic link"},
      {"a register that is a symbolic link out of the folder", false,
       [](Dirs books, Dirs out) {
         Ok(::symlink(out.File("notes.txt").c_str(), books.File("B.CKB").c_str()));
         Plant(books, RollBackTo("B.CKB"));
       },
       "a symbolic link"},
      {"an original length of 2^40", false,
       [](Dirs books, Dirs) {
         Plant(books, store::SealJournal(Body({{"A.CKB", 0, 0, uint64_t{1} << 40, {}}})));
       },
       "more than a register holds"},
      {"an original length of -1", false,
       [](Dirs books, Dirs) {
         Plant(books, store::SealJournal(Body({{"A.CKB", 0, 0, ~uint64_t{0}, {}}})));
       },
       "more than a register holds"},
      {"a region past the old length", false,
       [](Dirs books, Dirs) {
         Plant(books, store::SealJournal(Body({{"A.CKB", 0, 0, 10, {{8, ByteVec(5, 1)}}}})));
       },
       "outside its old length"},
      {"a file that no longer exists", false,
       [](Dirs books, Dirs) { Plant(books, RollBackTo("GONE.CKB")); },
       "\"GONE.CKB\", which cannot be opened"},
      {"a folder with a journal's name", false,
       [](Dirs books, Dirs) { Ok(::mkdir(books.File(kJournal).c_str(), 0700)); },
       "not a regular file"},
      {"a journal others may write", false,
       [](Dirs books, Dirs) { Plant(books, RollBackTo("A.CKB"), 0666); },
       "can be written by other users"},
      {"more files than one change touches", false,
       [](Dirs books, Dirs) {
         ByteVec body;
         PutInt(body, 99, 4);
         Plant(books, store::SealJournal(body));
       },
       "more than one change touches"},
      {"a sparse file of 100 GB", false,
       [](Dirs books, Dirs) {
         books.WriteBytes(kJournal, {});
         Ok(::truncate(books.File(kJournal).c_str(), off_t{100} << 30));
       },
       "more than any journal holds"},
      {"a folder anyone can write", false,
       [](Dirs books, Dirs) {
         Plant(books, RollBackTo("A.CKB"));
         ::chmod(books.Path().c_str(), 0777);
       },
       "folder every user can write"},
      {"a folder its group can write", true,
       [](Dirs books, Dirs) {
         Plant(books, RollBackTo("A.CKB"));
         Ok(::chown(books.Path().c_str(), 0, kOtherUid));
         ::chmod(books.Path().c_str(), 02770);
       },
       "folder its group can write, without the sticky bit"},
      {"another user's journal", true,
       [](Dirs books, Dirs) {
         Plant(books, RollBackTo("A.CKB"));
         Ok(::chown(books.File(kJournal).c_str(), kOtherUid, kOtherUid));
       },
       "belongs to another user (uid 1234)"},
      {"another user's file", true,
       [](Dirs books, Dirs) {
         Plant(books, RollBackTo("A.CKB"));
         Ok(::chown(books.File("A.CKB").c_str(), kOtherUid, kOtherUid));
       },
       "\"A.CKB\", which belongs to another user"},
  };
  return attacks;
}

// Gives each test a books folder whose register A.CKB says "now", and a second folder with 100
// bytes of notes that stand for files elsewhere. A register that says "old" afterwards has had a
// journal applied to it.
class JournalTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = books_.Path();
    books_.WriteBytes("A.CKB", Register("now"));
    outside_.WriteBytes("notes.txt", ByteVec(100, 'n'));
    sys::FetchIOResult();
  }
  // Tests leave the folder at modes such as 0777 or 0555. Write permission comes back first,
  // because an ordinary user can't remove files from a folder without it.
  void TearDown() override {
    ::chmod(books_.Path().c_str(), 0700);
    DataDir = savedDataDir_;
  }
  std::string Journal() const { return books_.File(kJournal); }

  ScratchDir books_;
  ScratchDir outside_;
  std::string savedDataDir_;
};

class PlantedJournal : public JournalTrust, public ::testing::WithParamInterface<Attack> {};

TEST_P(PlantedJournal, IsHeldAndReportedNeverAppliedThenSetAsideOnRequest) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  GetParam().plant(books_, outside_);
  const ByteVec notes = outside_.ReadBytes("notes.txt");

  std::vector<store::JournalOutcome> outcomes;
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].restored);
  EXPECT_EQ(outcomes[0].journal, kJournal);
  EXPECT_NE(outcomes[0].why.find(GetParam().why), std::string::npos) << outcomes[0].why;
  EXPECT_EQ(outside_.ReadBytes("notes.txt"), notes) << "a file outside was written";
  EXPECT_EQ(books_.ReadBytes("A.CKB"), Register("now")) << "the register was written";
  EXPECT_TRUE(Present(Journal())) << "a refused journal is left where it is";

  // The books stay closed to changes, and an open says so.
  TCheckFile f;
  EXPECT_EQ(f.Init(books_.File("A.CKB"), false), sys::kJournalHeld);
  EXPECT_EQ(store::HeldJournals().size(), 1u);

  ::chmod(books_.Path().c_str(), 0700);  // a folder the user may rename in
  ASSERT_EQ(store::SetJournalAside(outcomes[0]), 0);
  EXPECT_FALSE(Present(Journal()));
  EXPECT_TRUE(Present(Journal() + ".refused")) << "set aside, never deleted";
  EXPECT_TRUE(store::HeldJournals().empty());
  ::chown(books_.File("A.CKB").c_str(), ::geteuid(), ::getegid());
  ASSERT_EQ(f.Init(books_.File("A.CKB"), false), sys::kIoOk);
  f.Done();
  EXPECT_EQ(outside_.ReadBytes("notes.txt"), notes);
  EXPECT_EQ(books_.ReadBytes("A.CKB"), Register("now"));
}

INSTANTIATE_TEST_SUITE_P(Attacks, PlantedJournal, ::testing::ValuesIn(Attacks()),
                         [](const auto& testCase) {
                           std::string name;
                           for (const char c : std::string(testCase.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST_F(JournalTrust, TheUsersOwnJournalIsAppliedAndToldOnce) {
  Plant(books_, RollBackTo("A.CKB"));
  std::vector<store::JournalOutcome> outcomes;
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kIoOk);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].restored);
  EXPECT_EQ(outcomes[0].files, std::vector<std::string>{"A.CKB"});
  EXPECT_EQ(books_.ReadBytes("A.CKB"), Register("old"));
  EXPECT_FALSE(Present(Journal()));
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kIoOk);
  EXPECT_TRUE(outcomes.empty()) << "told once";
}

TEST_F(JournalTrust, AFileOfAnotherFolderIsRestoredOnlyWhileItIsTheSameFile) {
  struct stat st {};
  ASSERT_EQ(::stat(outside_.File("notes.txt").c_str(), &st), 0);
  const Planted notes{outside_.File("notes.txt"),
                      static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino),
                      3,
                      {{0, Xyz()}}};
  Plant(books_, store::SealJournal(Body({notes})));
  EXPECT_EQ(store::RecoverJournals(books_.Path()), sys::kIoOk);
  EXPECT_EQ(outside_.ReadBytes("notes.txt"), Xyz());

  // Replaced by another file of the same name: not the one the journal was written for.
  outside_.WriteBytes("notes.txt", ByteVec(100, 'n'));
  ASSERT_EQ(::rename(outside_.File("notes.txt").c_str(), outside_.File("old.txt").c_str()), 0);
  outside_.WriteBytes("notes.txt", ByteVec(100, 'n'));
  Plant(books_, store::SealJournal(Body({notes})));
  EXPECT_EQ(store::RecoverJournals(books_.Path()), sys::kJournalHeld);
  EXPECT_EQ(outside_.ReadBytes("notes.txt"), ByteVec(100, 'n'));
}

TEST_F(JournalTrust, AnOlderJournalOfAFileInItsFolderIsStillApplied) {
  const ByteVec old = Register("old");
  Plant(books_, FirstFormat({{books_.File("A.CKB"), 0, 0, old.size(), {{0, old}}}}));
  EXPECT_EQ(store::RecoverJournals(books_.Path()), sys::kIoOk);
  EXPECT_EQ(books_.ReadBytes("A.CKB"), old);
}

// A folder a household shares (group-writable, sticky and setgid): a journal there names its
// files by bare name, but is applied only to the file it was written for, whatever now has
// the name. Two renames after a killed change must not have another register cut.
TEST_F(JournalTrust, InASharedFolderAJournalFollowsItsFilesNotTheirNames) {
  ByteVec thirty;
  for (int i = 0; i < 15; ++i) {
    const ByteVec two = Register("other");
    thirty.insert(thirty.end(), two.begin(), two.end());
  }
  books_.WriteBytes("B.CKB", thirty);
  struct stat a {};
  ASSERT_EQ(::stat(books_.File("A.CKB").c_str(), &a), 0);
  const ByteVec old = Register("old");
  const Planted identified{"A.CKB",
                           static_cast<uint64_t>(a.st_dev),
                           static_cast<uint64_t>(a.st_ino),
                           old.size(),
                           {{0, old}}};
  if (::geteuid() != 0) GTEST_SKIP() << "another group needs root";
  Ok(::chown(books_.Path().c_str(), 0, kOtherUid));
  ::chmod(books_.Path().c_str(), 03770);

  Ok(::rename(books_.File("A.CKB").c_str(), books_.File("X.CKB").c_str()));
  Ok(::rename(books_.File("B.CKB").c_str(), books_.File("A.CKB").c_str()));
  Plant(books_, store::SealJournal(Body({identified})));
  std::vector<store::JournalOutcome> outcomes;
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].why.find("not the file it was written for"), std::string::npos)
      << outcomes[0].why;
  EXPECT_EQ(books_.ReadBytes("A.CKB"), thirty);

  // A journal of an older release records no identity: not applied in such a folder.
  Plant(books_, FirstFormat({{books_.File("A.CKB"), 0, 0, old.size(), {{0, old}}}}));
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].why.find("without its device and inode"), std::string::npos)
      << outcomes[0].why;
  EXPECT_EQ(books_.ReadBytes("A.CKB"), thirty);

  // The file it was written for, back under its name, is restored.
  Ok(::rename(books_.File("A.CKB").c_str(), books_.File("B.CKB").c_str()));
  Ok(::rename(books_.File("X.CKB").c_str(), books_.File("A.CKB").c_str()));
  Plant(books_, store::SealJournal(Body({identified})));
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kIoOk);
  EXPECT_EQ(books_.ReadBytes("A.CKB"), old);
  EXPECT_EQ(books_.ReadBytes("B.CKB"), thirty);
}

// This copy's journal, let go once its files were closed, is its own only while it is still
// there: once removed, another file holding its inode (here the same inode under another
// name, as a reused inode would be) is a journal like any other, reported in a folder where
// none may be acted on.
TEST_F(JournalTrust, ThisCopysRemovedJournalNoLongerVouchesForItsInode) {
  TCheckFile f;
  ASSERT_EQ(f.Init(books_.File("A.CKB"), false), sys::kIoOk);
  TCheckRec rec;
  rec.Description = "new";
  f.Write(0, rec);
  f.Done();  // no record file open: the journal is let go, not removed
  const std::string own = store::JournalPath(books_.Path(), ::getpid());
  ASSERT_TRUE(Present(own));
  Ok(::link(own.c_str(), outside_.File(kJournal).c_str()));
  Ok(::unlink(own.c_str()));
  ::chmod(outside_.Path().c_str(), 0777);

  std::vector<store::JournalOutcome> outcomes;
  EXPECT_EQ(store::RecoverJournals(outside_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].why.find("folder every user can write"), std::string::npos)
      << outcomes[0].why;
  ::chmod(outside_.Path().c_str(), 0700);
}

// Renames that fail as on a file system that refuses them.
class NoRenameEnv : public sys::Env {
 public:
  int RenameNoReplace(const char*, const char*) override {
    errno = EPERM;
    return -1;
  }
};

// A journal that could not be set aside is passed over until the program ends; the file it
// was, not its inode: another journal given that inode (here the same inode under another
// name) is reported.
TEST_F(JournalTrust, APassedOverJournalIsThatFileNotItsInode) {
  Plant(books_, RollBackTo("GONE.CKB"));
  std::vector<store::JournalOutcome> outcomes;
  ASSERT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  NoRenameEnv noRename;
  sys::SetEnv(&noRename);
  EXPECT_EQ(store::SetJournalAside(outcomes[0]), EPERM);
  sys::SetEnv(nullptr);
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kIoOk) << "passed over";
  EXPECT_TRUE(outcomes.empty());

  Ok(::link(Journal().c_str(), outside_.File(kJournal).c_str()));
  Ok(::unlink(Journal().c_str()));
  EXPECT_EQ(store::RecoverJournals(outside_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].why.find("GONE.CKB"), std::string::npos) << outcomes[0].why;
}

// Most systems give each user a group of their own: a folder that group may write is the
// user's alone, and a journal there is applied as in any private folder.
TEST_F(JournalTrust, AFolderOnlyTheUsersOwnGroupCanWriteIsNotShared) {
  if (!sys::IsPrivateGroup(::getegid())) GTEST_SKIP() << "no private group";
  Ok(::chown(books_.Path().c_str(), ::geteuid(), ::getegid()));
  ::chmod(books_.Path().c_str(), 0770);
  Plant(books_, RollBackTo("A.CKB"));
  EXPECT_EQ(store::RecoverJournals(books_.Path()), sys::kIoOk);
  EXPECT_EQ(books_.ReadBytes("A.CKB"), Register("old"));
}

// Reading a journal goes in bounded pieces: what a journal says is checked before it is
// believed, whatever the bytes.
TEST(JournalReader, ReadsInBoundedPiecesAndNeverBelievesALength) {
  const ByteVec whole = RollBackTo("A.CKB");
  std::size_t largest = 0;
  off_t furthest = 0;
  const store::JournalBytes read = [&](uint8_t* buf, std::size_t n, off_t off) -> ssize_t {
    largest = std::max(largest, n);
    if (off >= static_cast<off_t>(whole.size())) return 0;
    const std::size_t take = std::min(n, whole.size() - static_cast<std::size_t>(off));
    std::memcpy(buf, whole.data() + off, take);
    furthest = std::max(furthest, off + static_cast<off_t>(take));
    return static_cast<ssize_t>(take);
  };
  std::vector<store::JournalFile> files;
  std::string why;
  EXPECT_EQ(store::ReadJournal(read, static_cast<off_t>(whole.size()), "/books", files, why),
            store::JournalCheck::kWhole);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "A.CKB");
  EXPECT_TRUE(files[0].bare);

  // A file said to be a terabyte long is not read at all.
  largest = 0;
  EXPECT_EQ(store::ReadJournal(read, off_t{1} << 40, "/books", files, why),
            store::JournalCheck::kInvalid);
  EXPECT_EQ(largest, 0u);
  // Cut anywhere, it is a journal that never became whole.
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    EXPECT_EQ(store::ReadJournal(read, static_cast<off_t>(cut), "/books", files, why),
              store::JournalCheck::kUnsealed)
        << "cut at " << cut;
    EXPECT_LE(furthest, static_cast<off_t>(whole.size()));
  }
}

// ---- The command line ----

TEST_F(JournalTrust, CommandsStopAtAHeldJournalUnlessForcedAndTellWhatWasRestored) {
  Plant(books_, RollBackTo("GONE.CKB"));
  const std::vector<std::string> exportArgs{"--data", books_.Path(), "export", "A"};
  std::ostringstream out, err;
  // A value the command never gives here, so a code that was not set would be noticed.
  int code = -1;
  cli::RunCommandLine(exportArgs, out, err, code);
  // Even an export, which only reads, stops at a held journal.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tallywick: journal " + Journal() +
                           " not applied: it names \"GONE.CKB\", which cannot be opened: No such "
                           "file or directory; the books stay closed to changes (--force sets "
                           "it aside)\n");
  EXPECT_TRUE(Present(Journal()));

  std::vector<std::string> forced = exportArgs;
  forced.push_back("--force");
  std::ostringstream out2, err2;
  cli::RunCommandLine(forced, out2, err2, code);
  EXPECT_EQ(code, 0) << err2.str();
  EXPECT_NE(err2.str().find("set aside as " + Journal() + ".refused"), std::string::npos)
      << err2.str();
  EXPECT_TRUE(Present(Journal() + ".refused"));
  EXPECT_FALSE(Present(Journal()));

  // The name is free again because the first journal was renamed, so a second one can be planted
  // under it.
  Plant(books_, RollBackTo("A.CKB"));
  std::ostringstream out3, err3;
  cli::RunCommandLine(exportArgs, out3, err3, code);
  EXPECT_EQ(code, 0);
  // The notice goes to the error stream, so the exported text on the other stream stays free of
  // it.
  EXPECT_EQ(err3.str(),
            "tallywick: A.CKB was restored to how it was before an interrupted change\n");
  EXPECT_NE(out3.str().find("old"), std::string::npos) << out3.str();
}

// ---- A data folder where no journal can be made ----

// Runs `body` in a child process as a user other than root where the test runs as root
// (root may write any folder); the child's exit status.
int AsAnotherUser(const std::function<int()>& body) {
  // The child leaves through _Exit, which skips destructors, exit handlers and stream flushing.
  // Otherwise it could remove the parent's scratch folders or print test output twice.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes first, because after setuid the process no longer has the right to change
    // it. Status 90 means the switch failed and stays apart from the body's own 1 to 3.
    if (::geteuid() == 0 && (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0)) std::_Exit(90);
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Death by a signal gives 128 plus its number, such as 139 for signal 11, so it can't pass for
  // success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A household's folder: another user's copy of the program, running, keeps its journal there
// between changes. That journal is theirs and in use: it neither closes this user's books nor
// is reported. Once that copy is gone, it is another user's journal, held and reported.
TEST_F(JournalTrust, AnotherUsersRunningCopyDoesNotCloseTheBooks) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  ::chmod(books_.Path().c_str(), 01777);
  int ready[2];
  int done[2];
  Ok(::pipe(ready));
  Ok(::pipe(done));
  const std::string dir = books_.Path();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) std::_Exit(90);
    const std::string journal = dir + "/.tallywick-" + std::to_string(::getpid()) + ".journal";
    const int fd = ::open(journal.c_str(), O_CREAT | O_RDWR, 0600);
    char c = 0;
    const bool ok = fd >= 0 && ::write(ready[1], "r", 1) == 1 && ::read(done[0], &c, 1) >= 0;
    std::_Exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  std::vector<store::JournalOutcome> outcomes;
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kIoOk);
  EXPECT_TRUE(outcomes.empty());
  TCheckFile f;
  EXPECT_EQ(f.Init(books_.File("A.CKB"), false), sys::kIoOk);
  f.Done();

  ASSERT_EQ(::write(done[1], "d", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_EQ(store::RecoverJournals(books_.Path(), outcomes), sys::kJournalHeld);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].why, "belongs to another user (uid 1234)");
}

TEST_F(JournalTrust, AnUnwritableDataFolderIsToldBeforeAnythingChanges) {
  books_.WriteBytes("A.CKB", ByteVec());
  const std::string statement = outside_.File("s.csv");
  { std::ofstream(statement) << "Date,Description,Amount\n1992-01-15,COFFEE,-42.50\n"; }
  // As root, the books go to the child's user, so that the folder's mode 0555 is what stops it and
  // not a foreign owner. The statement is opened up for reading, or the import would fail for
  // another reason.
  if (::geteuid() == 0) {
    ::chmod(outside_.Path().c_str(), 0755);
    ::chmod(statement.c_str(), 0644);
    Ok(::chown(books_.Path().c_str(), kOtherUid, kOtherUid));
    Ok(::chown(books_.File("A.CKB").c_str(), kOtherUid, kOtherUid));
  }
  ::chmod(books_.Path().c_str(), 0555);
  ::chmod(books_.File("A.CKB").c_str(), 0644);
  const std::string books = books_.Path();
  // A failed expectation in the child would not reach the parent, so each step answers by exit
  // status: 1 for the import, 2 for the open, 3 for the export.
  const int status = AsAnotherUser([&] {
    std::ostringstream out, err;
    int code = -1;
    cli::RunCommandLine({"--data", books, "import", "A", statement}, out, err, code);
    const bool told = err.str() == "tallywick: no journal can be made in " + books +
                                       " (Permission denied); nothing imported\n";
    if (code != 1 || !told) return 1;
    TCheckFile f;
    // Changes the child's copy only; the parent's DataDir stays as SetUp left it.
    DataDir = books;
    if (f.Init(books + "/A.CKB", false) != sys::kJournalHeld) return 2;
    // An export only reads: it needs no journal.
    std::ostringstream out2, err2;
    cli::RunCommandLine({"--data", books, "export", "A"}, out2, err2, code);
    return code == 0 ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  // The import had a valid row to add, so an empty register shows that it stopped before writing.
  EXPECT_TRUE(books_.ReadBytes("A.CKB").empty()) << "nothing was written";
  if (::geteuid() == 0) ::chown(books_.Path().c_str(), 0, 0);
}

}  // namespace
