// The three reports as a user prints them: the date-range dialog, the printer question, the
// "Printer Busy" notice, LPT1.TXT in the data directory, and a printer that fails.
#include "ui/report_print.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cards/card_listing_text.h"
#include "cardtrans/card_trans_report_text.h"
#include "checkbook/checkbook_report_text.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/printer.h"
#include "tests/support/app_harness.h"
#include "tv/program/program.h"
#include "ui/commands.h"

namespace tw_test {
namespace {

// What the printer file holds for these lines.
std::string Paper(const std::vector<std::string>& lines) {
  // Each line is converted and ended with CR LF separately, so an empty report line still leaves
  // two bytes on paper and counts in the comparison.
  std::string bytes;
  for (const auto& l : lines) bytes += sys::Cp437ToUtf8(l) + "\r\n";
  return bytes;
}

// Fails every write to the printer file while armed.
class PrinterFault : public sys::Env {
 public:
  // Installs itself for as long as the object lives, so a test must keep it in scope until Run has
  // returned.
  PrinterFault() { sys::SetEnv(this); }
  ~PrinterFault() override { sys::SetEnv(nullptr); }
  // The descriptor is not looked at: while armed, any write that comes through this Env returns -1
  // with EIO, and one made after disarming goes on to the base class.
  ssize_t Write(int fd, const void* buf, size_t n) override {
    if (armed) {
      ++failures;
      errno = EIO;
      return -1;
    }
    return Env::Write(fd, buf, n);
  }
  // Armed from the start, so the first write fails unless a script step clears the flag earlier.
  bool armed = true;
  int failures = 0;
};

// Keys and checks are queued with Script and Then, and Run plays them. What was printed is
// therefore compared after Run, with lines built from the same records by the report's own text
// function.
class ReportTest : public AppTest {
 protected:
  void SetUp() override {
    OpenPrinter();  // this test's data directory
    // The dates straddle February: 1/31 and 3/1 fall just outside a range of 2/1 to 2/31. 2/30 is
    // in no calendar but must still print, and \x82 is a CP437 letter that Paper has to convert.
    recs_ = WithRunningBalances({
        MakeCheck(0, 6, {1992, 1, 31}, "Deposit", 500),
        MakeCheck(101, 1, {1992, 2, 1}, "Rent", -300, 0, true),
        MakeCheck(102, 1, {1992, 2, 30}, "Caf\x82", -3.5),
        MakeCheck(0, 3, {1992, 3, 1}, "Cash", -20),
    });
    WriteChecks("HOME.CKB", recs_);
  }
  void TearDown() override {
    // The printer object is reached through a global function and outlives the test, so the
    // handler and the directory set for this test must not stay behind in it.
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().Bind("");
  }
  // About box, open HOME.CKB, Print.
  THeadlessDriver& PrintHome() {
    // Leaves the script at the date-range dialog, with the start month focused; callers go on from
    // there.
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Command(cmPrintCheckbook);
  }
  // Types a range into the dialog in its Tab order and confirms it.
  THeadlessDriver& TypeRange(const std::vector<std::string>& texts) {
    // Tab is sent between texts but not after the last, so a short list leaves the later fields as
    // they are: {"15"} fills in the start month alone.
    THeadlessDriver& s = Script();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      s.Type(texts[i]);
      if (i + 1 < texts.size()) s.Key(kbTab);
    }
    return s.Key(kbEnter);
  }
  // A missing file and an empty one both give "", so a test that must tell them apart asks
  // FileExists itself.
  std::string Printed() { return FileExists("LPT1.TXT") ? ReadBytes("LPT1.TXT") : ""; }
  std::vector<TCheckRec> recs_;
};

TEST_F(ReportTest, DateRangeDialogLayoutAndFocus) {
  PrintHome()
      .Then([&] {
        const TPoint title = Find("Select Date Range");
        ASSERT_GE(title.y, 0) << Dump();
        EXPECT_EQ(title.y, 8) << Dump();  // desktop row 7
        // No close icon on the frame.
        EXPECT_EQ(Text(24, 8, 32).find("[\xFE]"), std::string::npos) << Dump();
        EXPECT_EQ(Find("Start").y, 10) << Dump();
        EXPECT_EQ(Find("End").y, 13) << Dump();
        EXPECT_EQ(Find("Month").y, 9) << Dump();
        EXPECT_EQ(Find("Mont").x, 36) << Dump();
        EXPECT_EQ(Find("OK").y, 15) << Dump();
        // The start month field, inserted last, holds the focus (cursor inside it).
        const TScreenBuffer& screen = TProgram::Screen();
        EXPECT_TRUE(screen.CursorVisible);
        EXPECT_EQ(screen.CursorPos.y, 10);
        // One cell right of column 36, where the Month label begins, and on the row of Start (10)
        // rather than End (13): this is the start month.
        EXPECT_EQ(screen.CursorPos.x, 37);
      })
      .Key(kbEsc)  // Esc confirms like OK
      .Then([&] { EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump(); })
      .Key(kbEsc);
  Run();
  EXPECT_EQ(Printed(), "");
}

TEST_F(ReportTest, ADateTypedWrongIsRefusedAndTheCursorGoesBackToIt) {
  // A script step fills this in while Run plays, so it is declared out here and holds nothing
  // useful before Run returns.
  std::string fileName;
  PrintHome();
  // Start month, day (45: no day), year; the end left empty.
  TypeRange({"2", "45", "92"}).Then([&] {
    // The message quotes the fields as typed, 92 and not 1992, and the empty end date is not
    // complained of.
    EXPECT_TRUE(Shows("Start: 2/45/92 is not a date")) << Dump();
    EXPECT_FALSE(Shows("Is Printer Ready?")) << Dump();
  });
  // Back in the start day (desktop column 24 + 19, row 7 + 2): typing replaces it.
  Script().Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Select Date Range")) << Dump();
    EXPECT_EQ(TProgram::Screen().CursorPos.y, 1 + 7 + 2);
    EXPECT_GE(TProgram::Screen().CursorPos.x, 24 + 19);
    EXPECT_LT(TProgram::Screen().CursorPos.x, 24 + 23);
  });
  // The other fields kept their text, so replacing 45 with 1 makes the start 2/1/92 and the range
  // is accepted.
  Script().Type("1").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump();
    fileName = DataPath("HOME.CKB");
  });
  Script().Type("y");
  Run();
  // The typed 92 has to give the same report as 1992, and the empty end leaves the range open, so
  // the 3/1 record is printed too.
  EXPECT_EQ(Printed(), Paper(CheckbookReportLines(
                           recs_, DateRangeFromTexts("2", "1", "1992", "", "", ""), fileName)));
}

// Esc acts as OK, but once a range has been refused it is the way out: nothing is printed
// and no box comes back (it would, over and over, with the same text).
TEST_F(ReportTest, EscAfterARefusedRangePrintsNothing) {
  PrintHome();
  // With day and year empty the message shows just the slashes after the 15.
  TypeRange({"15"}).Then([&] { EXPECT_TRUE(Shows("Start: 15// is not a date")) << Dump(); });
  // Enter closes the message and brings the dialog back; Esc then leaves that dialog.
  Script().Key(kbEnter).Key(kbEsc).Then([&] {
    EXPECT_FALSE(Shows("is not a date")) << Dump();
    EXPECT_FALSE(Shows("Select Date Range")) << Dump();
    EXPECT_FALSE(Shows("Is Printer Ready?")) << Dump();
  });
  Run();
  EXPECT_EQ(Printed(), "");
}

TEST_F(ReportTest, TypedRangeIsPrintedInTabOrder) {
  std::string fileName;
  PrintHome();
  // Start month (focused first), start day, start year, end month, end day, end year.
  TypeRange({"2", "1", "92", "2", "31", "92"})
      .Then([&] {
        EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump();
        fileName = DataPath("HOME.CKB");
      })
      .Type("y");
  Run();
  // 2/31 is accepted as an end date although February has no such day, while the 2/45 of an
  // earlier test is refused.
  const auto expected = CheckbookReportLines(
      recs_, DateRangeFromTexts("2", "1", "1992", "2", "31", "1992"), fileName);
  EXPECT_EQ(Printed(), Paper(expected));
  EXPECT_EQ(expected[7].substr(0, 10), " 2/ 1/1992");
  EXPECT_EQ(expected[8].substr(0, 10), " 2/30/1992");
  EXPECT_EQ(expected[9], "");
}

struct Answer {
  const char* name;
  void (*press)(THeadlessDriver&);
  // Lets GoogleTest print the answer's name in messages instead of the raw bytes of the struct.
  friend void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }
};

class PrinterAnswerTest : public ReportTest, public testing::WithParamInterface<Answer> {};

TEST_P(PrinterAnswerTest, AnythingButYesPrintsNothing) {
  PrintHome().Key(kbEnter).Then([&] { EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump(); });
  GetParam().press(Script());
  Script().Then([&] {
    EXPECT_FALSE(Shows("Is Printer Ready?")) << Dump();
    EXPECT_FALSE(Shows("Printer Busy")) << Dump();
  });
  Run();
  // Stricter than Printed() being empty: a refused printout must not even create the file.
  EXPECT_FALSE(FileExists("LPT1.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PrinterAnswerTest,
                         testing::Values(Answer{"No", [](THeadlessDriver& s) { s.Type("n"); }},
                                         Answer{"AltN", [](THeadlessDriver& s) { s.Key(kbAltN); }},
                                         Answer{"Esc", [](THeadlessDriver& s) { s.Key(kbEsc); }}),
                         [](const testing::TestParamInfo<Answer>& testCase) {
                           // GoogleTest puts this in the test's name, which allows no hyphen or
                           // blank, hence "AltN".
                           return std::string(testCase.param.name);
                         });

TEST_F(ReportTest, NoticeStaysWhilePrintingAndRetryFinishesTheReport) {
  PrinterFault fault;
  PrintHome()
      .Key(kbEnter)  // all dates
      .Type("y")     // printing starts, the first write fails
      .Then([&] {
        EXPECT_GE(fault.failures, 1);
        EXPECT_TRUE(Shows("Printer Busy")) << Dump();
        EXPECT_TRUE(Shows("Please Wait Printing...")) << Dump();
        // Fields left empty show as the limits 0/0/1900 and 13/32/9999, which enclose the dates of
        // all four records.
        EXPECT_TRUE(Shows("Start : 0 /0 /1900")) << Dump();
        EXPECT_TRUE(Shows("End   : 13/32/9999")) << Dump();
        EXPECT_TRUE(Shows("Retry")) << Dump();
        // Cleared before the Enter below, so that the retried write can succeed.
        fault.armed = false;
      })
      .Key(kbEnter)  // Retry
      .Then([&] { EXPECT_FALSE(Shows("Printer Busy")) << Dump(); });
  Run();
  const auto expected =
      CheckbookReportLines(recs_, DateRangeFromTexts("", "", "", "", "", ""), DataPath("HOME.CKB"));
  // An exact match shows that the retry neither lost nor repeated a line.
  EXPECT_EQ(Printed(), Paper(expected));
}

TEST_F(ReportTest, CancelledPrinterFaultEndsWithRunTimeError) {
  // In this style the child process starts the test program afresh and runs this test from the
  // beginning, SetUp included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, where the fault stays armed; both the exit code and the text on
  // stderr must match.
  EXPECT_EXIT(
      {
        PrinterFault fault;
        PrintHome().Key(kbEnter).Type("y").Key(kbEsc);  // Cancel at the prompt
        Run();
      },
      testing::ExitedWithCode(sys::kDeviceWriteFault), "Runtime error 160");
}

TEST_F(ReportTest, CardTransactionReport) {
  const std::vector<TCardRec> cards = {MakeCard("Gold", "First National Bank", 1000),
                                       MakeCard("Store", "Sears", 0)};
  // The last transaction belongs to no entry in the card list, so the report must also manage a
  // line whose card is gone.
  const std::vector<TCardTransRec> trans = {
      MakeCardTrans(0, 1, {1992, 7, 4}, "Groceries", -25, 975),
      MakeCardTrans(1, 5, {1992, 6, 30}, "Return", -10, -10),
      MakeCardTrans(DeletedCard, 3, {1992, 5, 5}, "Interest", 12.34, -12.34)};
  WriteCards(cards);
  WriteCardTrans(trans);
  Script()
      .Key(kbEnter)
      .Key(kbF3)
      .Command(cmPrintCardTrans)
      .Then([&] { EXPECT_TRUE(Shows("Select Date Range")) << Dump(); })
      .Key(kbEsc)
      .Type("y");
  Run();
  EXPECT_EQ(Printed(),
            Paper(CardTransReportLines(trans, cards, DateRangeFromTexts("", "", "", "", "", ""),
                                       DataPath("CARDTRAN.CRD"))));
}

TEST_F(ReportTest, CardListingFromTheCardDialog) {
  const std::vector<TCardRec> cards = {MakeCard("Gold", "City Bank", 500),
                                       MakeCard("Store", "Sears", 0)};
  WriteCards(cards);
  Script()
      .Key(kbEnter)
      .Key(kbF9)
      .Key(kbAltP)
      .Then([&] { EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump(); })
      .Type("y")
      .Then([&] {
        // The notice must be gone and the card dialog still open, since printing started from
        // inside it; the final Esc closes it.
        EXPECT_FALSE(Shows("Printer Busy")) << Dump();
        EXPECT_TRUE(Shows("Card Add/Edit")) << Dump();
      })
      .Key(kbEsc);
  Run();
  EXPECT_EQ(Printed(), Paper(CardListingLines(cards)));
}

TEST_F(ReportTest, ReportsFollowEachOtherInTheFile) {
  const std::vector<TCardRec> cards = {MakeCard("Gold", "City Bank", 500)};
  WriteCards(cards);
  Script().Key(kbEnter).Key(kbF9).Key(kbAltP).Type("y").Key(kbAltP).Type("y").Key(kbEsc);
  Run();
  const std::string one = Paper(CardListingLines(cards));
  // The second report is added after the first, with nothing between them and nothing overwritten.
  EXPECT_EQ(Printed(), one + one);
}

}  // namespace
}  // namespace tw_test
