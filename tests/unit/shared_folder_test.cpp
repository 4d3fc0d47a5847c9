// A data folder other users can write, attacked as another user would: a second uid in a
// forked child plants links and files under the names the program uses, or swaps names while
// it works. Nothing outside the folder may change, no file of another user may become the
// user's own, and what is refused says why. The user's own links in a folder nobody else can
// change keep working. New files and folders are the user's alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/globals.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "store/history.h"
#include "store/shared_file.h"
#include "store/transaction.h"
#include "sys/dos.h"
#include "sys/folder_file.h"
#include "sys/folders.h"
#include "sys/io_result.h"
#include "sys/printer.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace {

using ByteVec = std::vector<uint8_t>;

using tw_test::AsOtherUser;
using tw_test::kOtherUid;

// The other user's link `name` in `dir`, leading to `target`.
void PlantLink(const std::string& target, const std::string& dir, const std::string& name) {
  const std::string at = dir + "/" + name;
  ASSERT_EQ(AsOtherUser([&] { return ::symlink(target.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0);
}

struct stat LStat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The user is root, the victim whose files matter; the other user may write the data folder
// (mode 1777: sticky, as a shared folder must be for journals to be applied in it). The
// user's home is theirs alone.
class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
    savedDataDir_ = DataDir;
    DataDir = books_.Path();
    ::chmod(books_.Path().c_str(), 01777);
    home_.WriteBytes(".bashrc", Bashrc());
    sys::FetchIOResult();
  }
  void TearDown() override {
    if (::geteuid() != 0) return;
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().Bind("");
    DataDir = savedDataDir_;
  }
  static ByteVec Bashrc() {
    const std::string text = "export PATH=$HOME/bin:$PATH\n";
    return {text.begin(), text.end()};
  }
  std::string BashrcPath() const { return home_.File(".bashrc"); }
  // A report of one line printed to the printer file `path`.
  static void Print(const std::string& path, const char* line) {
    sys::Lpt1().Bind(path);
    sys::Lpt1().WriteLine(line);
    sys::Lpt1().Flush();
    sys::Lpt1().Bind("");
  }

  ScratchDir books_;
  ScratchDir home_;
  std::string savedDataDir_;
};

// ---- Planted links ----

struct LinkAttack {
  const char* name;       // the name the link is planted under
  bool create;            // the program makes the file new (Ctrl-F2, Ctrl-F3 Yes)
  bool cardTransactions;  // opened as the card transaction file, else as a checkbook
};

void PrintTo(const LinkAttack& a, std::ostream* os) {
  *os << a.name << (a.create ? " made new" : " opened");
}

class PlantedLink : public SharedFolder, public ::testing::WithParamInterface<LinkAttack> {};

// A register opened or made new under a name that is another user's link: the file it leads
// to is never read, emptied or written. Opening is refused (access denied); making new puts
// a new file of the user's own in the link's place.
TEST_P(PlantedLink, IsNeverFollowed) {
  const LinkAttack& a = GetParam();
  PlantLink(BashrcPath(), books_.Path(), a.name);
  const std::string path = books_.File(a.name);
  // New Checkbook first asks whether to replace what the name holds: it holds nothing.
  EXPECT_EQ(sys::FileSize(path), -1);

  int code = -1;
  if (a.cardTransactions) {
    TCardTransFile f;
    code = f.Init(path, a.create);
    if (code == sys::kIoOk) f.Done();
  } else {
    TCheckFile f;
    code = f.Init(path, a.create);
    if (code == sys::kIoOk) f.Done();
  }
  EXPECT_EQ(home_.ReadBytes(".bashrc"), Bashrc()) << "a file outside the folder changed";
  if (!a.create) {
    EXPECT_EQ(code, sys::kAccessDenied);
    EXPECT_TRUE(S_ISLNK(LStat(path).st_mode));
    return;
  }
  ASSERT_EQ(code, sys::kIoOk);
  const struct stat made = LStat(path);
  EXPECT_TRUE(S_ISREG(made.st_mode)) << "the link gave way to a new file";
  EXPECT_EQ(made.st_uid, ::geteuid());
  EXPECT_EQ(made.st_mode & 07777, 0600u);
  EXPECT_EQ(made.st_size, 0);
}

INSTANTIATE_TEST_SUITE_P(Registers, PlantedLink,
                         ::testing::Values(LinkAttack{"CARDTRAN.CRD", true, true},
                                           LinkAttack{"NEW.CKB", true, false},
                                           LinkAttack{"HOUSE.CKB", false, false},
                                           LinkAttack{"CARDTRAN.CRD", false, true}),
                         [](const auto& testCase) {
                           std::string name;
                           for (const char c : std::string(testCase.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name + (testCase.param.create ? "MadeNew" : "Opened");
                         });

struct PrinterPlant {
  const char* name;
  bool link;  // a link to the user's home, else a plain file of the other user's
  const char* prompt;
};

void PrintTo(const PrinterPlant& p, std::ostream* os) {
  *os << p.name;
}

class PlantedPrinterFile : public SharedFolder,
                           public ::testing::WithParamInterface<PrinterPlant> {};

// Through another user's link every report would be appended to a file of the user's home; into
// another user's file it would go to them. The open is refused and the prompt says why; Retry,
// once the name is free, prints into a new LPT1.TXT of the user's own.
TEST_P(PlantedPrinterFile, IsNotWrittenAndThePromptSaysWhy) {
  const std::string lpt1 = books_.File("LPT1.TXT");
  if (GetParam().link) {
    PlantLink(BashrcPath(), books_.Path(), "LPT1.TXT");
  } else {
    ASSERT_EQ(tw_test::PlantFileAsOtherUser(lpt1, ""), 0);
  }
  std::vector<std::string> prompts;
  sys::Lpt1().SetFaultHandler([&](std::string_view message) {
    prompts.emplace_back(message);
    ::unlink(lpt1.c_str());
    return true;
  });
  Print(lpt1, "BALANCE 1234.56");
  EXPECT_EQ(home_.ReadBytes(".bashrc"), Bashrc());
  EXPECT_EQ(prompts, std::vector<std::string>{GetParam().prompt});
  const struct stat made = LStat(lpt1);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_uid, ::geteuid());
  EXPECT_EQ(made.st_mode & 07777, 0600u);
  const std::string printed = "BALANCE 1234.56\r\n";
  EXPECT_EQ(books_.ReadBytes("LPT1.TXT"), ByteVec(printed.begin(), printed.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PlantedPrinterFile,
    ::testing::Values(
        PrinterPlant{"Link", true,
                     "LPT1.TXT is a symbolic link another user may have made: not followed"},
        PrinterPlant{"OtherUsersFile", false,
                     "LPT1.TXT belongs to another user: reports are not written there"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The user's own links, in a folder only the user can change, keep working: a register kept
// elsewhere, a printer file (a device, say) elsewhere. The same links in a shared folder are
// not followed: another user could have swapped them.
TEST_F(SharedFolder, TheUsersOwnLinksWorkWhereNobodyElseCanChangeThem) {
  ::chmod(books_.Path().c_str(), 0700);
  TCheckFile made;
  ASSERT_EQ(made.Init(home_.File("REAL.CKB"), true), sys::kIoOk);
  made.Done();
  ASSERT_EQ(::symlink(home_.File("REAL.CKB").c_str(), books_.File("HOUSE.CKB").c_str()), 0);
  ASSERT_EQ(::symlink(home_.File("printer.out").c_str(), books_.File("LPT1.TXT").c_str()), 0);

  TCheckFile f;
  ASSERT_EQ(f.Init(books_.File("HOUSE.CKB"), false), sys::kIoOk);
  f.Done();
  Print(books_.File("LPT1.TXT"), "REPORT");
  const std::string printed = "REPORT\r\n";
  EXPECT_EQ(home_.ReadBytes("printer.out"), ByteVec(printed.begin(), printed.end()));

  // Writable by the user's own private group alone, it is still the user's.
  if (sys::IsPrivateGroup(::getegid())) {
    ::chmod(books_.Path().c_str(), 0770);
    ASSERT_EQ(f.Init(books_.File("HOUSE.CKB"), false), sys::kIoOk);
    f.Done();
  }
  ASSERT_EQ(::chown(books_.Path().c_str(), 0, kOtherUid), 0);
  ::chmod(books_.Path().c_str(), 0770);
  EXPECT_EQ(f.Init(books_.File("HOUSE.CKB"), false), sys::kAccessDenied);

  // Making a register new never empties a file through a link, even the user's own.
  ::chmod(books_.Path().c_str(), 0700);
  TCheckRec r;
  r.Description = "KEPT";
  ASSERT_EQ(made.Init(home_.File("REAL.CKB"), false), sys::kIoOk);
  made.Append(r);
  made.Done();
  const ByteVec real = home_.ReadBytes("REAL.CKB");
  ASSERT_EQ(f.Init(books_.File("HOUSE.CKB"), true), sys::kIoOk);
  f.Done();
  EXPECT_EQ(home_.ReadBytes("REAL.CKB"), real);
  EXPECT_TRUE(S_ISREG(LStat(books_.File("HOUSE.CKB")).st_mode));
}

// No journal is applied in a folder others can write without the sticky bit, but the journal
// this copy keeps there between its own changes does not close the books to the next one.
TEST_F(SharedFolder, WithoutTheStickyBitTheCopysOwnJournalLetsItWorkOn) {
  ::chmod(books_.Path().c_str(), 0777);
  TCheckRec r;
  r.Description = "FIRST";
  for (int change = 0; change < 3; ++change) {
    TCheckFile f;
    ASSERT_EQ(f.Init(books_.File("HOUSE.CKB"), change == 0), sys::kIoOk) << "change " << change;
    f.Append(r);
    f.Done();
  }
  TCheckFile f;
  ASSERT_EQ(f.Init(books_.File("HOUSE.CKB"), false), sys::kIoOk);
  EXPECT_EQ(f.Count(), 3);
  f.Done();
}

// ---- New files and folders ----

// Under the usual umask, registers, card files and the printer file are made 0600 and data
// folders 0700, their missing parents too; a shared folder keeps its mode.
TEST_F(SharedFolder, NewFilesAndFoldersAreTheUsersAlone) {
  const mode_t saved = ::umask(022);
  ASSERT_EQ(::chown(books_.Path().c_str(), 0, kOtherUid), 0);
  ::chmod(books_.Path().c_str(), 03770);
  TCheckFile check;
  ASSERT_EQ(check.Init(books_.File("HOUSE.CKB"), true), sys::kIoOk);
  check.Done();
  TCardTransFile cards;
  ASSERT_EQ(cards.Init(books_.File("CARDTRAN.CRD"), true), sys::kIoOk);
  cards.Done();
  Print(books_.File("LPT1.TXT"), "REPORT");
  for (const char* name : {"HOUSE.CKB", "CARDTRAN.CRD", "LPT1.TXT"})
    EXPECT_EQ(LStat(books_.File(name)).st_mode & 07777, 0600u) << name;
  EXPECT_EQ(LStat(books_.Path()).st_mode & 07777, 03770u);
  const std::string deep = books_.File("share/tallywick/CHKFILES");
  ASSERT_EQ(sys::MkDirWithParents(deep), sys::kIoOk);
  for (const std::string& dir : {books_.File("share"), books_.File("share/tallywick"), deep})
    EXPECT_EQ(LStat(dir).st_mode & 0777, 0700u) << dir;  // setgid comes from the folder above
  ::umask(saved);
}

// ---- The undo history ----

class SharedHistory : public SharedFolder {
 protected:
  void SetUp() override {
    SharedFolder::SetUp();
    if (IsSkipped()) return;
    books_.WriteBytes("A.CKB", ByteVec(440, 'a'));
    ASSERT_EQ(store::OpenHistory(books_.Path()), sys::kIoOk);
  }
  void TearDown() override {
    store::CloseHistory();
    SharedFolder::TearDown();
  }
  // One change of the first record of A.CKB, a step of the history.
  void Change(uint8_t fill) {
    int code = -1;
    const auto file = store::SharedFile::Acquire(books_.File("A.CKB"), false, code);
    ASSERT_EQ(code, sys::kIoOk);
    store::Transaction op;
    ASSERT_TRUE(file->Write(0, ByteVec(44, fill)));
  }
};

// The other user swaps the register with a link to a file of the user's home, again and
// again (renameat2 RENAME_EXCHANGE), while the user undoes and redoes. Whatever the moment,
// nothing outside the folder is written, and the register holds the bytes before or after.
TEST_F(SharedHistory, AnUndoRacedByASwappedLinkNeverWritesOutsideTheFolder) {
  // Not sticky, so that the other user may rename the user's register; the journals go to a
  // folder of the user's own, as no journal is applied in such a folder.
  ::chmod(books_.Path().c_str(), 0777);
  const ScratchDir journals;
  DataDir = journals.Path();
  Change('b');
  const std::string a = books_.File("A.CKB");
  const std::string link = books_.File("L");
  const std::string target = BashrcPath();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) std::_Exit(90);
    if (::symlink(target.c_str(), link.c_str()) != 0) std::_Exit(91);
    // Pauses of varying length between swaps: a swap also moves the register's change time,
    // which gives up any undo it overlaps, so an unbroken loop would let none through.
    for (unsigned n = 0;; ++n) {
      ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
      ::usleep(n % 7 * 40);
    }
  }
  int written = 0;
  for (int run = 0; run < 2000; ++run) {
    store::HistoryStep next;
    written += (store::NextStep(true, next) ? store::UndoStep() : store::RedoStep()).written;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(home_.ReadBytes(".bashrc"), Bashrc()) << written << " undos and redos written";
  EXPECT_GT(written, 0) << "the race never let an undo through";
  // The register is under one of the two names, whole.
  const std::string held = S_ISREG(LStat(a).st_mode) ? "A.CKB" : "L";
  const ByteVec bytes = books_.ReadBytes(held);
  ByteVec after(440, 'a');
  std::fill_n(after.begin(), 44, 'b');
  EXPECT_TRUE(bytes == ByteVec(440, 'a') || bytes == after);
}

// Another user's file under the name the history is written again in: at the 100th step
// (rotation) and beyond (compaction) it is never written, never becomes the history, and the
// user is told why; every step stays undoable.
TEST_F(SharedHistory, APlantedNewHistoryFileNeverBecomesTheHistory) {
  const std::string planted = books_.File(std::string(store::kHistoryName) + "-new");
  ASSERT_EQ(tw_test::PlantFileAsOtherUser(planted, "mine"), 0);
  constexpr int kSteps = 2 * store::kKeptSteps + 40;
  for (int s = 0; s < kSteps; ++s) Change(static_cast<uint8_t>(s));
  const struct stat history = LStat(books_.File(store::kHistoryName));
  EXPECT_EQ(history.st_uid, ::geteuid());
  EXPECT_EQ(history.st_mode & 07777, 0600u);
  const struct stat other = LStat(planted);
  EXPECT_EQ(other.st_uid, kOtherUid);
  EXPECT_EQ(books_.ReadBytes(std::string(store::kHistoryName) + "-new"),
            (ByteVec{'m', 'i', 'n', 'e'}));
  const std::string why =
      ".tallywick.history-new belongs to another user: the undo history is not written there, "
      "and its oldest steps stay.";
  EXPECT_EQ(store::HistoryProblem(), why);
  // A note for the user, once: not one at every change that met the file.
  EXPECT_EQ(store::HistoryNotes(), std::vector<std::string>{why});
  store::CloseHistory();
  ASSERT_EQ(store::OpenHistory(books_.Path()), sys::kIoOk);
  EXPECT_EQ(store::UndoSteps().size(), static_cast<std::size_t>(kSteps));
  EXPECT_TRUE(store::UndoStep().written);
}

// In a folder a household shares, the history is the member's who made it: for another it
// is not opened, and Undo stays off.
TEST_F(SharedHistory, AnotherMembersHistoryIsNotOpened) {
  Change('b');
  store::CloseHistory();
  ASSERT_EQ(::chown(books_.File(store::kHistoryName).c_str(), kOtherUid, kOtherUid), 0);
  EXPECT_EQ(store::OpenHistory(books_.Path()), sys::kAccessDenied);
  EXPECT_FALSE(store::HistoryOpen());
}

// A leftover of the user's own from a crash is removed and the history written again as usual.
TEST_F(SharedHistory, TheUsersOwnLeftoverNewHistoryGivesWay) {
  books_.WriteBytes(std::string(store::kHistoryName) + "-new", ByteVec(10, 'x'));
  for (std::size_t s = 0; s <= store::kKeptSteps; ++s) Change(static_cast<uint8_t>(s));
  EXPECT_TRUE(store::HistoryProblem().empty());
  EXPECT_FALSE(books_.Exists(std::string(store::kHistoryName) + "-new"));
  EXPECT_TRUE(books_.Exists(store::kOlderHistoryName)) << "rotated at the 100th step";
}

}  // namespace
