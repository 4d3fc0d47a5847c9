// The category lists as files (good lines kept, each bad one told), the rule order, and the
// files beside the registers taken as input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/category_rules.h"
#include "data/money_lists.h"
#include "data/part_finder.h"
#include "tests/support/scratch_dir.h"

namespace {

using data::RecordFacts;
using data::RegisterKind;
using data::TCategoryRule;

// Tests the category rules and the rule, category and budget lists, first in memory, then as text
// lines, then as files in a folder. Small builders make rules and record facts, and an engine
// turns those into a category; the part finder is held against plain string searches on random
// text. The parsers return the good entries and add bad lines to a problem list. The folder tests
// load lists from a scratch directory whose files are given a chosen mode, size, owner or link,
// and compare the refusal texts.
TCategoryRule Rule(std::string category, std::string pattern) {
  TCategoryRule r;
  r.Category = std::move(category);
  r.Pattern = std::move(pattern);
  return r;
}

// Kind stays at its default, which has to be the checkbook kind for the type 3 case below to give
// Cash. Type 1 and HOME.CKB meet none of the limits in that table.
RecordFacts Check(std::string_view text, uint16_t type = 1, std::string_view reg = "HOME.CKB") {
  RecordFacts f;
  f.Description = text;
  f.Type = type;
  f.Register = reg;
  return f;
}

RecordFacts Card(std::string_view text, int16_t card, uint16_t type = 1) {
  RecordFacts f;
  f.Kind = RegisterKind::Card;
  f.Description = text;
  f.Type = type;
  f.Card = card;
  f.Register = "CARDTRAN.CRD";
  return f;
}

TEST(CategoryRules, TheFirstRuleThatMatchesGivesTheCategory) {
  TCategoryRule onlyVisa = Rule("Travel:Fuel", "shell");
  onlyVisa.Card = 1;
  TCategoryRule onlyAtm = Rule("Cash", "*");
  // A type number has a meaning only within one kind of register, so the limit needs both: type 3
  // in a checkbook gives Cash, type 3 on a card gives nothing.
  onlyAtm.TypeKind = RegisterKind::Checkbook;
  onlyAtm.Type = 3;  // ATM WD
  TCategoryRule onlyWork = Rule("Income:Salary", "acme");
  onlyWork.Register = "WORK.CKB";
  // Order decides: SUPERMARKET fits both "market" (index 3) and "mark" (index 4) and takes the
  // earlier one. A pattern without a star may match inside the text, while "h*d*pot" has to cover
  // it from end to end, trailing blanks aside, so a final 7 or s spoils it.
  const data::TRuleEngine engine({onlyVisa, onlyAtm, onlyWork, Rule("Food:Groceries", "market"),
                                  Rule("Food", "mark"), Rule("Home", "h*d*pot"),
                                  Rule("Car", "shell")});
  struct Case {
    RecordFacts facts;
    const char* category;
  };
  const Case cases[] = {
      {Check("SUPERMARKET 12       "), "Food:Groceries"},  // before the wider "mark"
      {Check("Bookmark"), "Food"},
      {Check("HOME DEPOT 7"), ""},  // a "*" pattern must match the whole description
      {Check("home depot  "), "Home"},
      {Check("hardware depots"), ""},
      {Check("HD POT"), "Home"},
      {Check("hid a pot"), "Home"},
      {Check("SHELL"), "Car"},  // the card rule is for cards only
      {Card("shell 44", 1), "Travel:Fuel"},
      {Card("SHELL 44", 0), "Car"},    // another card
      {Check("ANYTHING", 3), "Cash"},  // the type limit
      {Card("ANYTHING", 0, 3), ""},    // type 3 of the other register
      {Check("ACME CORP", 6, "WORK.CKB"), "Income:Salary"},
      {Check("ACME CORP", 6, "HOME.CKB"), ""},
      {Check("VISA", 2), data::kCardPaymentCategory},  // paying a card is a transfer
      {Card("PAYMENT THANK YOU", 0, 2), data::kCardPaymentCategory},
      {Card("market", 0, 2), data::kCardPaymentCategory},  // even where a rule matches
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.CategoryOf(c.facts), c.category) << c.facts.Description;
    // Asked twice, the remembered answer is the same.
    EXPECT_EQ(engine.CategoryOf(c.facts), c.category) << c.facts.Description;
  }
  EXPECT_EQ(engine.CategoryOf(Check("SUPERMARKET"), "Gifts"), "Gifts");  // the own one wins
  EXPECT_EQ(engine.FirstMatch(Check("Bookmark")), 4);
}

// The one-pass finder finds what a search for each part finds: overlapping parts, parts
// inside parts, repeated ones.
TEST(PartFinder, FindsWhatASearchForEachPartFinds) {
  std::mt19937 random(7);
  const auto text = [&](std::size_t n) {
    std::string s;
    // Three letters are few enough that random parts often repeat, overlap or lie inside one
    // another.
    for (std::size_t k = 0; k < n; ++k) s += static_cast<char>('A' + random() % 3);
    return s;
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> parts;
    data::TPartFinder finder;
    for (uint16_t id = 0; id < 30; ++id) {
      parts.push_back(text(1 + random() % 4));
      finder.Add(parts.back(), id);
    }
    finder.Build();
    for (int t = 0; t < 20; ++t) {
      const std::string s = text(random() % 21);
      std::vector<uint16_t> want;
      for (uint16_t id = 0; id < parts.size(); ++id) {
        // The ids are tried in rising order and a part counts once however often it occurs. The
        // vectors are compared whole, so Find must give that same order without repeats.
        if (s.find(parts[id]) != std::string::npos) want.push_back(id);
      }
      std::vector<uint16_t> got;
      finder.Find(s, got);
      EXPECT_EQ(got, want) << s;
    }
  }
}

TEST(CategoryFiles, GoodLinesGoBackAsTheyWereAndEachBadLineIsTold) {
  std::vector<data::ListProblem> problems;
  const auto rules = data::ParseRules(
      "# a comment\n"
      "Food:Groceries\tmarket\n"
      "Travel:Fuel\tSHELL*\tcard=2\tcardtype=PURCH\n"
      "Cash\t*\tchecktype=ATM WD\tregister=HOME.CKB\n"
      "\n"
      "Bad\tx\tcolour=red\n"
      "Bad\tx\tcard=-1\n"
      "Bad\tx\tchecktype=PURCH\n"
      "Bad\tx\tregister=../HOME.CKB\n"
      "OnlyOne\n"
      ":Food\tx\n"
      "Bad\t" +
          std::string(41, 'x') +
          "\n"
          "Bad\tx\x01y\n" +
          std::string(600, 'y') + "\n",
      problems);
  ASSERT_EQ(rules.size(), 3u);
  std::vector<data::ListProblem> again;
  EXPECT_EQ(data::ParseRules(data::FormatRules(rules), again), rules);
  EXPECT_TRUE(again.empty());
  std::vector<std::size_t> lines;
  for (const auto& p : problems) lines.push_back(p.Line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(problems[0].Why, "no such option");
  EXPECT_EQ(problems[8].Why, "the line is longer than 512 bytes");

  problems.clear();
  const auto cats = data::ParseCategories(
      "expense\tFood:Groceries\nincome\tSalary\nsaving\tX\nexpense\tSalary\n", problems);
  ASSERT_EQ(cats.size(), 2u);
  EXPECT_EQ(cats[1].Kind, data::CategoryKind::Income);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[1].Why, "the category is listed twice");

  problems.clear();
  // Food may have both a "*" entry and one for 2027-01. Month 13, a negative amount and the second
  // "*" entry are the three refused lines.
  const auto budgets = data::ParseBudgets(
      "Food\t*\t400\nFood\t2027-01\t350.50\nFood\t2027-13\t1\nFood\t*\t-3\nFood\t*\t9\n", problems);
  ASSERT_EQ(budgets.size(), 2u);
  EXPECT_EQ(budgets[1].Year, 2027);
  EXPECT_DOUBLE_EQ(budgets[1].Amount, 350.5);
  EXPECT_EQ(data::ParseBudgets(data::FormatBudgets(budgets), again), budgets);
  EXPECT_EQ(problems.size(), 3u);
}

// ---- the files of the folder, as input ----

class ListFolder : public ::testing::Test {
 protected:
  void Write(const char* name, const std::string& text) {
    dir_.WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  ScratchDir dir_;
};

TEST_F(ListFolder, WhatIsSavedIsReadBackAndBadLinesAreNamedByFileAndLine) {
  std::string why;
  ASSERT_EQ(data::SaveCategories(dir_.Path(), {{"Food", data::CategoryKind::Expense}}, why), 0);
  ASSERT_EQ(data::SaveRules(dir_.Path(), {Rule("Food", "market")}, why), 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir_.File(data::kRulesName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  data::TMoneyLists lists = data::LoadMoneyLists(dir_.Path());
  EXPECT_EQ(lists.Rules.size(), 1u);
  EXPECT_TRUE(lists.Has("Food"));
  EXPECT_EQ(lists.KindOf("Food:Bread"), data::CategoryKind::Expense);
  EXPECT_TRUE(lists.Problems.empty());

  // The mode is set to 0600 afterwards so that a loose umask cannot get the file refused as a
  // whole before its bad month is read.
  Write(data::kBudgetsName, "Food\tsoon\t10\n");
  ::chmod(dir_.File(data::kBudgetsName).c_str(), 0600);
  lists = data::LoadMoneyLists(dir_.Path());
  ASSERT_EQ(lists.Problems.size(), 1u);
  EXPECT_EQ(lists.Problems[0], "BUDGET.LST line 1: the month is not YYYY-MM nor *");
}

TEST_F(ListFolder, ALinkAFileOthersMayWriteOrAnOversizedFileIsRefusedAndNeverWritten) {
  Write("elsewhere", "expense\tPlanted\n");
  ASSERT_EQ(::symlink(dir_.File("elsewhere").c_str(), dir_.File(data::kCategoriesName).c_str()), 0);
  // The content is a good rule, so the write permission for group and others in 0622 is what gets
  // the file refused.
  Write(data::kRulesName, "Food\tmarket\n");
  ::chmod(dir_.File(data::kRulesName).c_str(), 0622);
  Write(data::kBudgetsName, std::string(data::kMaxListFileBytes + 1, '#'));
  ::chmod(dir_.File(data::kBudgetsName).c_str(), 0600);
  const data::TMoneyLists lists = data::LoadMoneyLists(dir_.Path());
  EXPECT_TRUE(lists.Categories.empty());
  EXPECT_TRUE(lists.Rules.empty());
  EXPECT_EQ(lists.Problems, (std::vector<std::string>{
                                "CATEGORY.LST is not used: it is a symbolic link",
                                "CATRULES.LST is not used: others may write it",
                                "BUDGET.LST is not used: it is longer than such a file can be"}));
  std::string why;
  // Saving checks the link too and reports failure instead of writing through it to the target.
  EXPECT_EQ(data::SaveCategories(dir_.Path(), {{"Food", data::CategoryKind::Expense}}, why), 5);
  EXPECT_EQ(why, "it is a symbolic link");
  EXPECT_EQ(dir_.ReadBytes("elsewhere").size(), 16u);  // the target is as it was
}

TEST_F(ListFolder, AnotherUsersFileIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  const std::string path = dir_.File(data::kRulesName);
  ::chmod(dir_.Path().c_str(), 01777);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes first, because setgid would fail once setuid has given up root. _Exit ends
    // the child without running the destructors and exit handlers it inherited from the test
    // process.
    if (::setgid(1234) != 0 || ::setuid(1234) != 0) std::_Exit(90);
    // O_EXCL fails on an existing file, so the file is sure to be user 1234's own. Mode 0644 keeps
    // others from writing, which leaves ownership as the reason for the refusal.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    const char text[] = "Planted\t*\n";
    std::_Exit(fd >= 0 && ::write(fd, text, sizeof text - 1) > 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const data::TMoneyLists lists = data::LoadMoneyLists(dir_.Path());
  EXPECT_TRUE(lists.Rules.empty());
  ASSERT_EQ(lists.Problems.size(), 1u);
  EXPECT_EQ(lists.Problems[0], "CATRULES.LST is not used: it belongs to another user");
}

}  // namespace
