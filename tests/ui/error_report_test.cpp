// The error report names the file and the cause below its written two lines, in a box that
// grows when the words need it; a card changed while CARDTRAN.CRD is missing says what
// became of the card.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/app_harness.h"
#include "ui/error_text.h"

namespace tw_test {
namespace {

class ErrorReportTest : public AppTest {
 protected:
  void SetUp() override { MakeDataDir(); }
  // The lines inside the box from its heading down, joined by blanks, so that a wrapped
  // line reads on.
  std::string BoxText() const {
    const TPoint head = Find("The Following Error Has Occured:");
    if (head.y < 0) return {};
    const std::string top = Row(head.y);
    const auto left = top.rfind('\xBA', static_cast<std::size_t>(head.x));
    const auto right = top.find('\xBA', static_cast<std::size_t>(head.x));
    if (left == std::string::npos || right == std::string::npos) return {};
    std::string text;
    for (int y = head.y; y < 25 && Row(y)[left] == '\xBA'; ++y) {
      const std::string inner = Row(y).substr(left + 1, right - left - 1);
      const auto b = inner.find_first_not_of(' ');
      if (b != std::string::npos)
        text += inner.substr(b, inner.find_last_not_of(' ') - b + 1) + ' ';
    }
    return text;
  }
};

TEST_F(ErrorReportTest, AMissingCheckbookIsNamedWithItsFolderBelowTheCode) {
  Script().Key(kbEnter).Key(kbF2).Type("NOSUCH.CKB").Key(kbEnter).Then([&] {
    const TPoint head = Find("The Following Error Has Occured:");
    const TPoint code = Find("ErrorCode: 2");
    const TPoint cause = Find("NOSUCH.CKB was not found in");
    ASSERT_GE(head.y, 0) << Dump();
    EXPECT_EQ(code.y, head.y + 1) << Dump();
    EXPECT_EQ(cause.y, code.y + 1) << Dump();
    // The folder follows whole, however long the box had to grow for it.
    EXPECT_NE(BoxText().find("NOSUCH.CKB was not found in " + DataDirPath()), std::string::npos)
        << BoxText() << "\n"
        << Dump();
  });
  Script().Key(kbEnter).Then([&] { EXPECT_TRUE(Windows().empty()); });
  Run();
}

TEST_F(ErrorReportTest, AFifoInPlaceOfACheckbookIsReportedAsNotAPlainFile) {
  ASSERT_EQ(::mkfifo(DataPath("ODD%sNAME.CKB").c_str(), 0600), 0);
  Script().Key(kbEnter).Key(kbF2).Type("ODD%sNAME.CKB").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("ErrorCode: 5")) << Dump();
    // A '%' in the name is a character, not a place for a parameter.
    EXPECT_NE(BoxText().find("ODD%sNAME.CKB in " + DataDirPath() + " cannot be opened"),
              std::string::npos)
        << BoxText();
  });
  Script().Key(kbEnter);
  Run();
}

TEST_F(ErrorReportTest, ACardChangedWithoutCardTranSaysTheFileAndThatTheCardStands) {
  WriteCards({MakeCard("d", "b0", 0), MakeCard("d", "b1", 0)});
  Script().Key(kbEnter).Key(kbF9).Key(kbAltE);
  Script().Type("New").Key(kbTab).Type("d").Key(kbTab).Type("750").Key(kbEnter).Then([&] {
    EXPECT_TRUE(Shows("ErrorCode: 2")) << Dump();
    const std::string box = BoxText();
    EXPECT_NE(box.find("CARDTRAN.CRD was not found in " + DataDirPath()), std::string::npos) << box;
    EXPECT_NE(box.find("The card itself was saved."), std::string::npos) << box;
  });
  Script().Key(kbEnter).Key(kbAltD).Key(kbAltY).Then([&] {
    EXPECT_NE(BoxText().find("The card itself was deleted."), std::string::npos) << Dump();
  });
  Script().Key(kbEnter).Key(kbEnter);
  Run();
  ASSERT_EQ(ReadCards().size(), 1u);
  EXPECT_FALSE(FileExists("CARDTRAN.CRD"));
}

// The cause of each code in words, with the file's name and folder.
TEST(ErrorCauseTest, SaysTheFileAndTheCauseOfEachCode) {
  struct Case {
    int code;
    std::string expected;
  };
  const std::string path = "/home/ana/books/HOUSE.CKB";
  for (const Case& c : {
           Case{2, "HOUSE.CKB was not found in /home/ana/books"},
           Case{3, "HOUSE.CKB in /home/ana/books cannot be reached"},
           Case{4, "too many files are open"},
           Case{5, "it is not a plain file you may read and write"},
           Case{32, "HOUSE.CKB in /home/ana/books"},
           Case{101, "the disk is full"},
           Case{103, "HOUSE.CKB in /home/ana/books was not open"},
           Case{6, "HOUSE.CKB in /home/ana/books could not be"},
       }) {
    EXPECT_NE(ErrorCause(c.code, path).find(c.expected), std::string::npos)
        << c.code << ": " << ErrorCause(c.code, path);
  }
  EXPECT_EQ(ErrorCause(2, "/HOUSE.CKB"), "HOUSE.CKB was not found in /");
  EXPECT_EQ(ErrorCause(2, ""), "");
}

}  // namespace
}  // namespace tw_test
