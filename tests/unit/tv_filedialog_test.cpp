// The file dialog over a temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sys/env.h"
#include "sys/path_names.h"
#include "tests/support/failing_call_env.h"
#include "tests/support/scratch_dir.h"
#include "tv/controls/history_list.h"
#include "tv/dialogs/file_dialog.h"
#include "tv/dialogs/file_input_line.h"
#include "tv/dialogs/file_list.h"
#include "tv/dialogs/history.h"
#include "tv_test_app.h"

namespace {

// Drives a modal TFileDialog with scripted keys and clicks over a real folder, and checks the name
// line, the file list and the name history. SetUp makes the scratch folder the working directory
// and fills it before the base fixture starts, so relative names and the dialog's first listing
// both refer to it. A test queues its input with Script() first and then calls Exec, which runs
// the dialog; the Then callbacks run in between the keys, while the dialog is still open.
// GetFileName is read after the run has ended with cmFileOpen.
class FileDialogTest : public tw_test::TvTest {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    oldDir_ = cwd;
    ASSERT_EQ(::chdir(scratch_.Path().c_str()), 0);
    // Asked again after the chdir, because getcwd gives the folder's real path, which can differ
    // from the path that scratch_ reports.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    dir_ = cwd;
    // The set covers each outcome of the "*.CKB" filter: three spellings of the extension that
    // match, notes.txt that does not, and a dot file that matches the pattern and is still left
    // out of the list.
    for (const char* f : {"HOME.CKB", "work.ckb", "Budget.Ckb", "notes.txt", ".hidden.CKB"}) {
      Touch(f);
    }
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    ASSERT_EQ(::mkdir("Archive", 0755), 0);
    Touch("sub/inner.CKB");
    tw_test::TvTest::SetUp();
  }
  void TearDown() override {
    tw_test::TvTest::TearDown();
    // The working directory belongs to the whole process, so a test that left it changed would
    // hand it to the next one.
    EXPECT_EQ(::chdir(oldDir_.c_str()), 0);
  }
  // Creates an empty file relative to the working directory, or leaves an existing one as it is. A
  // failed ASSERT here returns from Touch alone; the calling test goes on.
  static void Touch(const std::string& name) {
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  // The wildcard given here is also the first text of the name line, so an untouched dialog holds
  // "*.CKB" as its Data.
  std::unique_ptr<TFileDialog> Make(uint8_t histId = 0) {
    return std::make_unique<TFileDialog>("*.CKB", "Open Checkbook", "", fdOKButton | fdOpenButton,
                                         histId);
  }
  // Runs a dialog that accepts `typed`, so that its history holds it.
  void Accept(const std::string& typed, uint8_t histId = 0) {
    // This dialog is gone when the helper returns, but the name stays in the history under histId,
    // where a dialog made later finds it. A directory or a wildcard would not do as `typed`: the
    // dialog stays open on those.
    auto d = Make(histId);
    Script().Type(typed).Key(kbEnter);
    ASSERT_EQ(Exec(d.get()), cmFileOpen) << typed;
  }
  // Screen position of the history's arrow.
  static TPoint Arrow(const TFileDialog& d) { return At(d.History, 1, 0); }
  // Collects the display text, not the file name. Two different files can give equal strings here,
  // so a test that must tell them apart reads the entry's Name.
  static std::vector<std::string> Shown(const TFileDialog& d) {
    std::vector<std::string> out;
    for (const TFileEntry& e : d.FileList->Entries) out.push_back(e.Shown);
    return out;
  }

  std::string oldDir_;
  ScratchDir scratch_{"tw_filedialog_"};
  std::string dir_;  // the scratch folder as the dialog spells it: symbolic links resolved
};

TEST_F(FileDialogTest, ListsMatchingFilesWithoutCaseAndSubdirectories) {
  auto d = Make();
  EXPECT_EQ(d->Directory, dir_);
  // The parent comes first, then the subdirectories with a slash, then the files. Directories are
  // listed although they do not match the wildcard.
  EXPECT_EQ(Shown(*d), (std::vector<std::string>{"../", "Archive/", "sub/", "Budget.Ckb",
                                                 "HOME.CKB", "work.ckb"}));
  // The name line has the focus from the start, which is why the scripts below can type at once
  // without a Tab.
  EXPECT_EQ(d->Current, d->FileName);
  EXPECT_EQ(d->FileName->Data, "*.CKB");
  Script()
      .Then([&] {
        const TPoint p = Screen().Find("Open Checkbook");
        EXPECT_GE(p.x, 0) << Screen().Dump();
        EXPECT_GE(Screen().Find("Cancel").y, 0);
        EXPECT_GE(Screen().Find("Budget.Ckb").y, 0);
        EXPECT_GE(Screen().Find(dir_ + "/*.CKB").y, 0) << Screen().Dump();
        // Opening shows the wildcard in the name line, not the list's first entry.
        EXPECT_EQ(d->FileName->Data, "*.CKB");
        // The text of an input line starts at its column 1, so the five characters of "*.CKB" are
        // read from there.
        const TPoint n = At(d->FileName, 1, 0);
        EXPECT_EQ(Screen().Text(n.x, n.y, 5), "*.CKB") << Screen().Dump();
      })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

TEST_F(FileDialogTest, TypedNameBecomesFullPathWithDefaultExtension) {
  struct Case {
    const char* typed;
    std::string expected;  // after the dialog's directory unless it starts with "="
  };
  // None of these needs the file to exist: "x" and "new" are accepted as new names. The extension
  // is added only where there is none, so "notes.txt" stays whole; "sub/../x" is folded to
  // "/x.CKB", outer blanks are dropped, and an absolute path ignores the dialog's directory.
  const std::vector<Case> cases = {
      {"HOME", "/HOME.CKB"},
      {"Budget", "/Budget.CKB"},  // the case typed is kept
      {"notes.txt", "/notes.txt"},
      {"sub/inner", "/sub/inner.CKB"},
      {"sub/../x", "/x.CKB"},
      {"  new  ", "/new.CKB"},
      {"/tmp/elsewhere", "=/tmp/elsewhere.CKB"},
  };
  for (const Case& c : cases) {
    // A dialog is done once it has accepted a name, so each case gets a new one.
    auto d = Make();
    Script().Type(c.typed).Key(kbEnter);
    EXPECT_EQ(Exec(d.get()), cmFileOpen) << c.typed;
    // "=/tmp/elsewhere.CKB" loses its mark and is compared as it stands, while "/HOME.CKB" is
    // appended to dir_.
    const std::string expected = c.expected[0] == '=' ? c.expected.substr(1) : dir_ + c.expected;
    EXPECT_EQ(d->GetFileName(), expected) << c.typed;
  }
}

TEST_F(FileDialogTest, OkButtonAlsoOpens) {
  auto d = Make();
  // Alt-K must end the run with the same command as Enter in the name line, and the default
  // extension must be added on this way too.
  Script().Type("HOME").Key(kbAltK);
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/HOME.CKB");
}

TEST_F(FileDialogTest, EnteringASubdirectoryStaysOpen) {
  auto d = Make();
  Script()
      .Type("sub/")
      .Key(kbEnter)
      .Then([&] {
        EXPECT_EQ(d->Directory, dir_ + "/sub");
        // The wildcard survives the change of directory. The list starts on "../", so a single
        // Down reaches inner.CKB.
        EXPECT_EQ(Shown(*d), (std::vector<std::string>{"../", "inner.CKB"}));
        EXPECT_GE(Screen().Find("inner.CKB").y, 0);
      })
      .Key(kbDown)  // the list has the focus; the name follows it
      .Then([&] { EXPECT_EQ(d->FileName->Data, "inner.CKB"); })
      .Key(kbEnter);
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/sub/inner.CKB");
}

TEST_F(FileDialogTest, DirectoryNameWithoutSlashAndParentAlsoChangeDirectory) {
  auto d = Make();
  // "Archive" has no slash and no extension, yet it is entered and not turned into "Archive.CKB",
  // because a directory of that name exists. After the change the focus is in the list, hence the
  // Shift-Tab before "..".
  Script()
      .Type("Archive")
      .Key(kbEnter)
      .Then([&] { EXPECT_EQ(d->Directory, dir_ + "/Archive"); })
      .Key(kbShiftTab)  // back to the name input; typing replaces it
      .Type("..")
      .Key(kbEnter)
      .Then([&] { EXPECT_EQ(d->Directory, dir_); })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

TEST_F(FileDialogTest, WildcardChangesTheFilter) {
  auto d = Make();
  Script()
      .Type("*.TXT")
      .Key(kbEnter)
      .Then([&] {
        EXPECT_EQ(d->WildCard, "*.TXT");
        // "*.TXT" finds notes.txt, so a typed filter ignores case as the first one does. The
        // directories stay, since the filter applies to files only.
        EXPECT_EQ(Shown(*d), (std::vector<std::string>{"../", "Archive/", "sub/", "notes.txt"}));
      })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

TEST_F(FileDialogTest, MissingDirectoryIsReportedAndTheDialogStays) {
  auto d = Make();
  // The trailing slash is what makes this a directory. A plain "nowhere" would be accepted as the
  // name of a new file, as "new" is in the cases above.
  Script()
      .Type("nowhere/")
      .Key(kbEnter)
      .Then([&] { EXPECT_GE(Screen().Find("Invalid directory").y, 0); })
      .Key(kbEnter)  // closes the error box
      .Then([&] { EXPECT_EQ(d->Directory, dir_); })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

// The dialog reads folders through the OS interface, so a test can refuse what the user
// may not read: the listing, or the way into a folder.
TEST_F(FileDialogTest, AFolderThatCannotBeReadListsNothingAndCannotBeEntered) {
  {
    tw_test::FailingCallEnv unreadable(tw_test::FailingCallEnv::kListDir, sys::BaseName(dir_),
                                       EACCES);
    // In place only while the dialog is built, because the constructor reads the folder. That one
    // listing is the single refused call counted below.
    sys::SetEnv(&unreadable);
    auto d = Make();
    // `unreadable` ends with this block, so it must not stay installed beyond it.
    sys::SetEnv(nullptr);
    EXPECT_EQ(unreadable.Failed(), 1);
    // The parent entry does not come from the listing, so the user can still leave a folder that
    // cannot be read.
    EXPECT_EQ(Shown(*d), (std::vector<std::string>{"../"}));
  }
  tw_test::FailingCallEnv closed(tw_test::FailingCallEnv::kAccess, "sub", EACCES);
  // Stays installed during the whole run, unlike the one above: access to "sub" is tried only when
  // Enter is handled inside Exec.
  sys::SetEnv(&closed);
  auto d = Make();
  Script()
      .Type("sub/")
      .Key(kbEnter)
      .Then([&] { EXPECT_GE(Screen().Find("Invalid directory").y, 0) << Screen().Dump(); })
      .Key(kbEnter)  // closes the error box
      .Then([&] { EXPECT_EQ(d->Directory, dir_); })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
  sys::SetEnv(nullptr);
  EXPECT_EQ(closed.Failed(), 1);
}

// Moving through the list writes the focused name into the name line. End lands on the last file,
// work.ckb, and one Up on HOME.CKB.
TEST_F(FileDialogTest, ListFocusCopiesIntoNameAndDoubleClickOpens) {
  auto d = Make();
  Script()
      .Key(kbTab)  // name input -> list
      .Then([&] { EXPECT_EQ(d->Current, d->FileList); })
      .Key(kbEnd)
      .Then([&] { EXPECT_EQ(d->FileName->Data, "work.ckb"); })
      .Key(kbUp)
      .Then([&] {
        EXPECT_EQ(d->FileName->Data, "HOME.CKB");
        // Looked up inside the run, because the list is on the screen only while the dialog is
        // executing.
        const TPoint p = Screen().Find("Budget.Ckb");
        ASSERT_GE(p.y, 0);
        // A callback may queue more steps; it has to here, since the position was not known when
        // the script was first written. One click only focuses the entry, the double click after
        // it opens the file.
        Script().Click(p.x, p.y).Then([&] { EXPECT_EQ(d->FileName->Data, "Budget.Ckb"); });
        Script().DoubleClick(p.x, p.y);
      });
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/Budget.Ckb");
}

TEST_F(FileDialogTest, NamesOutsideTheCodePageAreShownSafelyAndStillOpen) {
  const std::string cafe = "caf\xC3\xA9.CKB";      // é exists in the code page
  const std::string euro = "\xE2\x82\xACuro.CKB";  // € does not
  const std::string won = "\xE2\x82\xA9uro.CKB";   // nor ₩: both show as "?uro.CKB"
  const std::string bad = "bad\xFF.CKB";           // not UTF-8 at all
  for (const std::string& name : {cafe, euro, won, bad}) Touch(name);
  auto d = Make();
  const std::vector<std::string> shown = Shown(*d);
  // 0x82 is é in CP437, so the two UTF-8 bytes are shown as one character.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "caf\x82.CKB"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "bad?.CKB"), shown.end());
  const auto first = std::find(shown.begin(), shown.end(), "?uro.CKB");
  ASSERT_NE(first, shown.end());
  // Names with the same display text stand next to each other, so the second is one place after
  // the first.
  ASSERT_EQ(*(first + 1), "?uro.CKB");
  // Picking the second of the look-alikes opens that very file.
  const int index = static_cast<int>(first - shown.begin()) + 1;
  // Which of the two names comes second is not assumed: the real name is read from the entry and
  // compared with the opened path.
  const std::string picked = d->FileList->Entries[static_cast<size_t>(index)].Name;
  // Focusing by index avoids counting keystrokes through the list. The Tab comes first so that
  // Enter goes to the list.
  Script().Key(kbTab).Then([&] { d->FileList->FocusItem(index); }).Key(kbEnter);
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/" + picked);
}

TEST(HistoryListTest, NewestFirstOnceEachUpToTheCapPerId) {
  // The history is shared by the whole process, so this test empties it before and after its own
  // entries.
  ClearHistory();
  // The second "A" moves to the front and does not appear twice: A, then B A, then A B. Blank and
  // empty texts are not stored.
  for (const char* text : {"A", "B", "A", "  ", ""}) HistoryAdd(0, text);
  EXPECT_EQ(HistoryList(0), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(HistoryList(1).empty());
  // Of n0 to n24 the cap keeps the newest 20, so the front is n24 and the oldest left is n5.
  for (int i = 0; i < 25; ++i) HistoryAdd(1, "n" + std::to_string(i));
  ASSERT_EQ(HistoryList(1).size(), kMaxHistory);
  EXPECT_EQ(HistoryList(1).front(), "n24");
  EXPECT_EQ(HistoryList(1).back(), "n5");
  ClearHistory();
  EXPECT_TRUE(HistoryList(0).empty());
}

TEST_F(FileDialogTest, HistoryArrowStandsBesideTheNameLineAndAddsNoField) {
  auto d = Make();
  EXPECT_EQ(d->GetBounds(), TRect(15, 1, 64, 20).Move(0, 0));
  // The right edge of a rectangle is exclusive, so the arrow starts in the column directly after
  // the name line.
  EXPECT_EQ(d->History->GetBounds().a, (TPoint{d->FileName->GetBounds().b.x, 3}));
  TTransferRecord rec;
  d->GetData(rec);
  // The record holds the name alone. A field for the history would shift the data of callers that
  // use GetData.
  EXPECT_EQ(rec, TTransferRecord{std::string("*.CKB")});
  Script()
      .Then([&] {
        const TPoint p = Arrow(*d);
        // Arrow() points at the middle of three cells; the half blocks 0xDE and 0xDD stand on
        // either side of it.
        EXPECT_EQ(Screen().CharAt(p.x - 1, p.y), 0xDE);
        EXPECT_EQ(Screen().CharAt(p.x, p.y), 0x19);  // ↓
        EXPECT_EQ(Screen().CharAt(p.x + 1, p.y), 0xDD);
        EXPECT_EQ(Screen().AttrAt(p.x, p.y), 0x31);
      })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

TEST_F(FileDialogTest, DownListsAcceptedNamesAndEnterPutsTheChosenOneInTheLine) {
  Accept("HOME");
  Accept("work.ckb");
  Accept("HOME");  // again: first, and listed once
  auto d = Make();
  Script()
      .Key(kbDown)
      .Then([&] {
        // The pop-up's first row covers the name line itself, so the screen shows "HOME" there
        // while Data is still "*.CKB". The padding to eight columns catches left-over characters,
        // and the blank third row shows that HOME is listed once.
        const TPoint p = At(d->FileName, 1, 0);
        EXPECT_EQ(Screen().Text(p.x, p.y, 8), "HOME    ") << Screen().Dump();
        EXPECT_EQ(Screen().Text(p.x, p.y + 1, 8), "work.ckb") << Screen().Dump();
        EXPECT_EQ(Screen().Text(p.x, p.y + 2, 8), "        ") << Screen().Dump();
        EXPECT_EQ(d->FileName->Data, "*.CKB");
      })
      .Key(kbDown)
      .Key(kbEnter)
      .Then([&] {
        EXPECT_EQ(d->FileName->Data, "work.ckb");
        EXPECT_EQ(d->Current, d->FileName);
        // The whole name is selected, so typing replaces it.
        EXPECT_EQ(d->FileName->SelEnd, 8);
      })
      .Key(kbEnter);
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/work.ckb");
  // Accepting a name again moves it to the front. The text is kept as it was in the line, without
  // directory or added extension.
  EXPECT_EQ(HistoryList(0), (std::vector<std::string>{"work.ckb", "HOME"}));
}

TEST_F(FileDialogTest, EscAndAClickBesideTheListLeaveTheLineAsItWas) {
  Accept("HOME");
  auto d = Make();
  // The first Esc closes only the pop-up; the dialog goes on with "Bud" in its line.
  Script()
      .Type("Bud")
      .Key(kbDown)
      .Key(kbEsc)
      .Then([&] {
        EXPECT_EQ(d->FileName->Data, "Bud");
        EXPECT_EQ(d->Current, d->FileName);
      })
      .Then([&] {
        const TPoint p = Arrow(*d);
        Script().Click(p.x, p.y).Then(
            [&] { EXPECT_GE(Screen().Find("HOME").y, 0) << Screen().Dump(); });
        // Below the pop-up, on the file list: the click only puts the pop-up away.
        const TPoint f = At(d->FileList, 2, 7);
        // Had the click reached the file list, it would have taken the focus and replaced "Bud".
        // The final Esc is queued in this callback too, so that it follows the clicks.
        Script().Click(f.x, f.y).Then([&] {
          EXPECT_EQ(d->FileName->Data, "Bud");
          EXPECT_EQ(d->Current, d->FileName);
        });
        Script().Key(kbEsc);
      });
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

TEST_F(FileDialogTest, ClickOnTheArrowFocusesTheLineAndDoubleClickChooses) {
  // "Budget" is accepted last and heads the history, so the double click on HOME picks an entry
  // other than the first.
  Accept("HOME");
  Accept("Budget");
  auto d = Make();
  Script()
      .Key(kbTab)  // the list has the focus; the arrow still belongs to the name line
      .Then([&] {
        const TPoint p = Arrow(*d);
        Script().Click(p.x, p.y).Then([&] {
          const TPoint home = Screen().Find("HOME");
          ASSERT_GE(home.y, 0) << Screen().Dump();
          Script().DoubleClick(home.x, home.y).Then([&] {
            // "HOME" without an extension shows that the history entry was taken and not the file
            // HOME.CKB. Choosing only fills the line; the Enter queued below opens the file.
            EXPECT_EQ(d->FileName->Data, "HOME");
            EXPECT_EQ(d->Current, d->FileName);
          });
          Script().Key(kbEnter);
        });
      });
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/HOME.CKB");
}

TEST_F(FileDialogTest, OnlyAcceptedNamesAreKeptAndEachIdHasItsOwn) {
  Accept("HOME", 1);
  auto d = Make();
  // Three texts that must leave no trace in history 0: a directory, a new filter, and a name
  // dropped with Esc. "HOME" went to history 1 and must not show up here.
  Script()
      .Type("sub/")  // a directory: the dialog stays, nothing is recorded
      .Key(kbEnter)
      .Key(kbShiftTab)
      .Type("*.TXT")
      .Key(kbEnter)
      .Key(kbShiftTab)
      .Type("never")
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
  EXPECT_TRUE(HistoryList(0).empty());
  EXPECT_EQ(HistoryList(1), std::vector<std::string>{"HOME"});
  // An empty history opens an empty list; Enter in it changes nothing.
  auto e = Make();
  Script().Key(kbDown).Key(kbEnter).Then([&] { EXPECT_EQ(e->FileName->Data, "*.CKB"); }).Key(kbEsc);
  EXPECT_EQ(Exec(e.get()), cmCancel);
}

}  // namespace

namespace {

// The name line shows a name's characters CP437 lacks as themselves, and an edited name
// keeps them: it opens the file so named and never becomes a wildcard.
TEST_F(FileDialogTest, TheNameLineKeepsCharactersOutsideTheCodePage) {
  const std::string diary = "\xE6\x97\xA5\xE8\xA8\x98.CKB";  // 日記, two wide characters
  const std::string euro = "\xE2\x82\xACuro.CKB";            // €, which CP437 lacks
  Touch(diary);
  Touch(euro);
  Touch("\xE2\x82\xACuros.CKB");
  auto d = Make();
  TPoint line;
  // The list ends with the names outside ASCII: "€uro", "€uros", then the diary.
  Script()
      .Then([&] { line = At(d->FileName, 1, 0); })
      .Key(kbTab)
      .Key(kbEnd)
      .Then([&] {
        // unused
        EXPECT_EQ(d->FileName->Utf8Text(), diary);
        // The three blanks are part of the match, so anything left over directly after the two
        // wide characters and ".CKB" fails it.
        EXPECT_NE(Screen().RowUtf8(line.y).find("\xE6\x97\xA5\xE8\xA8\x98.CKB   "),
                  std::string::npos)
            << Screen().RowUtf8(line.y);
      })
      .Keys({kbUp, kbUp})
      .Then([&] {
        // The match includes ".CKB" right after "uro", so the neighbour "€uros.CKB" cannot pass
        // for this name.
        EXPECT_NE(Screen().RowUtf8(line.y).find(euro), std::string::npos)
            << Screen().RowUtf8(line.y);
      })
      // Back in the line: the end of the name edited to "€uros.CKB", still no wildcard.
      .Key(kbShiftTab)
      .Key(kbEnd)
      .Keys({kbBack, kbBack, kbBack, kbBack})
      .Type("s.CKB")
      .Then([&] {
        // Four Backspaces take off ".CKB" and leave "€uro"; typing "s.CKB" then gives the name of
        // the third file.
        EXPECT_EQ(d->FileName->Utf8Text(), "\xE2\x82\xACuros.CKB");
        EXPECT_NE(Screen().RowUtf8(line.y).find("\xE2\x82\xACuros.CKB"), std::string::npos)
            << Screen().RowUtf8(line.y);
      })
      .Key(kbEnter);
  EXPECT_EQ(Exec(d.get()), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), dir_ + "/\xE2\x82\xACuros.CKB");
  EXPECT_EQ(d->WildCard, "*.CKB") << "the kept character was taken for a wildcard";
}

// A '?' the user types is still a wildcard, and deleting a kept character drops it.
TEST_F(FileDialogTest, ATypedQuestionMarkIsAWildcardAndADeletedCharacterIsGone) {
  const std::string euro = "\xE2\x82\xACuro.CKB";
  Touch(euro);
  auto d = Make();
  // Traced through the line: "€uro.CKB" loses its first character and becomes "uro.CKB", four
  // Backspaces leave "uro", and "?.CKB" makes it "uro?.CKB". That is a filter, so Enter keeps the
  // dialog open and Esc ends it.
  Script()
      .Key(kbTab)
      .Key(kbHome)
      .Then([&] {
        // Searches by the real name, because the display text has a '?' in place of the euro sign.
        for (std::size_t i = 0; i < d->FileList->Entries.size(); ++i)
          if (d->FileList->Entries[i].Name == euro) d->FileList->FocusItem(static_cast<int>(i));
      })
      .Key(kbShiftTab)
      .Key(kbHome)
      .Key(kbDel)
      .Then([&] { EXPECT_EQ(d->FileName->Utf8Text(), "uro.CKB"); })
      .Key(kbEnd)
      .Keys({kbBack, kbBack, kbBack, kbBack})
      .Type("?.CKB")
      .Then([&] { EXPECT_EQ(d->FileName->Utf8Text(), "uro?.CKB"); })
      .Key(kbEnter)
      .Then([&] { EXPECT_EQ(d->WildCard, "uro?.CKB"); })
      .Key(kbEsc);
  EXPECT_EQ(Exec(d.get()), cmCancel);
}

}  // namespace
