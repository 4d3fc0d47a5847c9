// Runs the built `upgrade` program, copied beside a data directory, as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test compares the program's output with this text, either as the whole of it or as its
// start, so a run with nothing to convert must print exactly this and no more.
const char* const kGreeting =
    "tallywick Personal Bookkeeping Version 2.0 Upgrade Utility\n"
    "\n"
    "This program will change pre-V2.0 data files to V2.0 compatible\n"
    "names.  Checkbook filenames will become CHKBK001.CKB and so forth.\n"
    "\n"
    "Press any key to continue\n";

// The status stays -1 when the command could not be started or did not exit normally, so a check
// for 0 fails in both cases.
struct RunResult {
  std::string out;
  int status = -1;
};

class Upgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.File("prog"));
    fs::create_directory(root_.File("elsewhere"));
    fs::copy_file(fs::path(TW_BINARY_DIR) / "upgrade", root_.File("prog/upgrade"));
  }

  void MakeDataDir() { fs::create_directory(root_.File("prog/CHKFILES")); }
  std::string Data(const std::string& name) const { return "prog/CHKFILES/" + name; }

  // Started from another directory, with one key waiting on standard input and no
  // TALLYWICK_DATA unless `env` sets it; a run that hangs is ended after 30 s (status 124).
  // With `withErr`, standard error is read too.
  RunResult Run(const std::string& args = "", const std::string& env = "",
                bool withErr = false) const {
    const std::string cmd = "cd '" + root_.File("elsewhere") +
                            "' && printf x | env -u TALLYWICK_DATA " + env + " timeout 30 '" +
                            root_.File("prog/upgrade") + "' " + args + (withErr ? " 2>&1" : "");
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  void Put(const std::string& name, const std::string& content) const {
    root_.WriteBytes(name, std::vector<uint8_t>(content.begin(), content.end()));
  }
  std::string Get(const std::string& name) const {
    const std::vector<uint8_t> b = root_.ReadBytes(name);
    return std::string(b.begin(), b.end());
  }
  bool Has(const std::string& name) const { return root_.Exists(name); }

  ScratchDir root_;
};

TEST_F(Upgrade, RenamesEachFileOnceAndNeverReplacesOne) {
  MakeDataDir();
  // A record is 32 bytes: 70 = 2 * 32 + 6, and the 6 left over make no third record, so only
  // numbers 0 and 1 are tried.
  Put(Data("CHKBOOKS.DAT"), std::string(70, 'L'));  // two whole records
  Put(Data("CHEKBOOK.  0"), "book0");
  Put(Data("CHEKBOOK.  1"), "book1");
  Put(Data("CHKBK001.CKB"), "taken");
  Put(Data("CARDFILE.DAT"), "cards");
  Put(Data("CCTRANS.DAT"), "trans");

  RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  // The line for checkbook 1 is expected although its rename is not carried out, so the output
  // alone does not prove a rename; the file contents below do.
  EXPECT_EQ(r.out, std::string(kGreeting) +
                       "Converting CHEKBOOK.  0 to CHKBK000.CKB\n"
                       "Converting CHEKBOOK.  1 to CHKBK001.CKB\n");
  EXPECT_FALSE(Has(Data("CHKBOOKS.DAT")));
  EXPECT_EQ(Get(Data("CHKBK000.CKB")), "book0");
  EXPECT_EQ(Get(Data("CHEKBOOK.  1")), "book1") << "the new name is taken: keeps its name";
  EXPECT_EQ(Get(Data("CHKBK001.CKB")), "taken");
  EXPECT_EQ(Get(Data("CREDIT.CRD")), "cards");
  EXPECT_EQ(Get(Data("CARDTRAN.CRD")), "trans");

  // The first run removed the list, so no number is tried now, even though CHEKBOOK.  1 is still
  // there under its old name.
  r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kGreeting) << "a second run finds nothing to do";
  EXPECT_EQ(Get(Data("CHKBK000.CKB")), "book0");
  EXPECT_EQ(Get(Data("CHEKBOOK.  1")), "book1");
  EXPECT_EQ(Get(Data("CREDIT.CRD")), "cards");
}

TEST_F(Upgrade, NumbersOfEveryWidth) {
  MakeDataDir();
  // 1001 whole records and 5 spare bytes give the numbers 0 to 1000, the last being the first with
  // four digits.
  Put(Data("CHKBOOKS.DAT"), std::string(1001 * 32 + 5, 'L'));
  Put(Data("CHEKBOOK. 12"), "12");
  Put(Data("CHEKBOOK.345"), "345");
  Put(Data("CHEKBOOK.1000"), "1000");
  const RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  // Old names pad the number with blanks to three places, new ones with zeros, and 1000 simply
  // takes a fourth. No file 7 was put there, so a line is printed for a missing checkbook too.
  for (const char* line : {"\nConverting CHEKBOOK.  7 to CHKBK007.CKB\n",
                           "\nConverting CHEKBOOK. 12 to CHKBK012.CKB\n",
                           "\nConverting CHEKBOOK.345 to CHKBK345.CKB\n",
                           "\nConverting CHEKBOOK.1000 to CHKBK1000.CKB\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  }
  // Would appear if the spare bytes were counted as a record or the numbering ran one too far.
  EXPECT_EQ(r.out.find("1001"), std::string::npos);
  EXPECT_EQ(Get(Data("CHKBK012.CKB")), "12");
  EXPECT_EQ(Get(Data("CHKBK345.CKB")), "345");
  EXPECT_EQ(Get(Data("CHKBK1000.CKB")), "1000");
}

// A sparse list of 64 GB would name two billion checkbooks: only as many as a list can
// name are tried, and the run says so (within the 30 s a run is given).
TEST_F(Upgrade, HugeListIsReadOnlyAsFarAsAListCanReach) {
  MakeDataDir();
  Put(Data("CHKBOOKS.DAT"), "");
  // 64 << 30 is 2^36 bytes; divided by 32 that is 2^31 records, one more than a signed 32-bit
  // integer can hold.
  fs::resize_file(root_.File(Data("CHKBOOKS.DAT")), 64ULL << 30);
  // Counting from 0, the 32767 checkbooks end at 32766; 32767 is the first one past the limit and
  // must keep its name.
  Put(Data("CHEKBOOK.32766"), "last");
  Put(Data("CHEKBOOK.32767"), "beyond");
  Put(Data("CARDFILE.DAT"), "cards");
  const RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nCHKBOOKS.DAT holds 2147483648 records, more than the 32767 checkbooks "
                       "a list can name: only the first 32767 are converted.\n"),
            std::string::npos)
      << r.out.substr(0, 600);
  EXPECT_NE(r.out.find("\nConverting CHEKBOOK.32766 to CHKBK32766.CKB\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Converting CHEKBOOK.32767"), std::string::npos);
  EXPECT_EQ(Get(Data("CHKBK32766.CKB")), "last");
  EXPECT_EQ(Get(Data("CHEKBOOK.32767")), "beyond");
  EXPECT_EQ(Get(Data("CREDIT.CRD")), "cards");
}

TEST_F(Upgrade, EmptyListStillRenamesTheCardFiles) {
  MakeDataDir();
  Put(Data("CHKBOOKS.DAT"), "");
  Put(Data("CARDFILE.DAT"), "cards");
  const RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kGreeting);
  EXPECT_FALSE(Has(Data("CHKBOOKS.DAT")));
  EXPECT_EQ(Get(Data("CREDIT.CRD")), "cards");
}

// A FIFO is no list of checkbooks: opening it must not wait for a writer, and it counts as
// a file that cannot be opened (no checkbooks), as a directory does.
TEST_F(Upgrade, ListThatIsNoRegularFileCountsNoCheckbooks) {
  MakeDataDir();
  // Nothing ever opens the other end, so a plain blocking open would hang until the timeout and
  // show as status 124.
  ASSERT_EQ(mkfifo(root_.File(Data("CHKBOOKS.DAT")).c_str(), 0600), 0);
  Put(Data("CHEKBOOK.  0"), "book0");
  Put(Data("CARDFILE.DAT"), "cards");
  const RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kGreeting);
  EXPECT_FALSE(Has(Data("CHKBOOKS.DAT")));
  EXPECT_EQ(Get(Data("CHEKBOOK.  0")), "book0");
  EXPECT_EQ(Get(Data("CREDIT.CRD")), "cards");
}

TEST_F(Upgrade, WithoutTheDataDirectoryNothingElseIsTouched) {
  // One whole record, and the run starts in this very directory: a program that fell back to its
  // current directory would print a conversion line and rename these files.
  Put("elsewhere/CHKBOOKS.DAT", std::string(32, 'L'));
  Put("elsewhere/CARDFILE.DAT", "cards");
  const RunResult r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kGreeting);
  EXPECT_TRUE(Has("elsewhere/CHKBOOKS.DAT"));
  EXPECT_TRUE(Has("elsewhere/CARDFILE.DAT"));
}

// A mistyped or unknown argument, --help among them, shows the usage and renames nothing.
TEST_F(Upgrade, AnArgumentItDoesNotKnowRenamesNothing) {
  MakeDataDir();
  Put(Data("CARDFILE.DAT"), "cards");
  const std::string usage = "Usage: upgrade [--data DIR]\n";
  const struct {
    const char* args;
    int status;
    const char* firstLine;  // what comes before the usage
  } cases[] = {
      {"--help", 0, ""},
      {"-h", 0, ""},
      {"--bogus", 2, "upgrade: unknown argument --bogus\n"},
      {"now", 2, "upgrade: unknown argument now\n"},
      {"--data", 2, "upgrade: --data needs a directory\n"},
      {"--data=", 2, "upgrade: --data needs a directory\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.args, "", true);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.out.starts_with(std::string(c.firstLine) + usage)) << c.args << ": " << r.out;
    EXPECT_EQ(r.out.find("Press any key"), std::string::npos) << c.args;
    EXPECT_TRUE(Has(Data("CARDFILE.DAT"))) << c.args;
    EXPECT_FALSE(Has(Data("CREDIT.CRD"))) << c.args;
  }
}

// --data and TALLYWICK_DATA name the folder, as they do for tallywick; --data wins. A
// relative one is taken from where the program was started.
TEST_F(Upgrade, DataFolderFromTheOptionOrTheEnvironment) {
  MakeDataDir();
  Put(Data("CARDFILE.DAT"), "default");
  for (const char* dir : {"one", "two", "elsewhere/three"}) fs::create_directory(root_.File(dir));
  Put("one/CARDFILE.DAT", "one");
  Put("two/CARDFILE.DAT", "two");
  Put("elsewhere/three/CARDFILE.DAT", "three");

  RunResult r =
      Run("--data '" + root_.File("one") + "'", "TALLYWICK_DATA='" + root_.File("two") + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kGreeting);
  EXPECT_EQ(Get("one/CREDIT.CRD"), "one");
  EXPECT_TRUE(Has("two/CARDFILE.DAT"));

  r = Run("", "TALLYWICK_DATA='" + root_.File("two") + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Get("two/CREDIT.CRD"), "two");

  r = Run("--data=three");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Get("elsewhere/three/CREDIT.CRD"), "three");
  EXPECT_TRUE(Has(Data("CARDFILE.DAT"))) << "the default folder is left alone";
}

}  // namespace
