// The spending table against an independent sum of the same records, and its budget lines.
#include "data/spending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/globals.h"
#include "data/spending_text.h"
#include "tests/support/app_harness.h"
#include "tests/support/scratch_dir.h"

namespace {

using tw_test::MakeCard;
using tw_test::MakeCardTrans;
using tw_test::MakeCheck;

// Both random() % 7 draws in SetUp index this array, so a text added or removed here needs the
// same change there.
const char* const kTexts[] = {"MARKET", "Corner Market", "SHELL 12", "ACME PAYROLL",
                              "RENT",   "CINEMA",        "misc"};

// The books under test are two checkbooks of 300 records and 200 card transactions, all dated
// 1992. The tests read these files back to work out what they expect, so no single sum is written
// into the test code.
class SpendingSums : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    // A fixed seed keeps the books the same from run to run, so a failure can be repeated.
    std::mt19937 random(26);
    for (const char* name : {"HOME.CKB", "work.ckb"}) {
      TCheckFile file;
      ASSERT_EQ(file.Init(dir_.File(name), true), 0);
      for (int k = 0; k < 300; ++k) {
        const auto type = static_cast<uint16_t>(random() % 7);
        // Amounts run from 0.00 to 999.99. A draw of 12345 gives 123.45, stored as 123.45 for type
        // 6 and as -123.45 for types 0 to 5, money going out being negative.
        const double amount = static_cast<double>(random() % 100000) / 100.0;
        file.Append(MakeCheck(0, type, {1992, static_cast<uint16_t>(1 + random() % 12), 3},
                              kTexts[random() % 7], type == 6 ? amount : -amount, 0));
      }
      // Positions count from 0, so this is the sixth record, and it exists only once the appends
      // are done. EachRecordHasTheCategoryOfThePlainRules relies on position 5 and this name in
      // both checkbooks.
      file.SetOwnCategory(5, "Gifts");
      file.Done();
    }
    TCardFile cards;
    ASSERT_EQ(cards.Init(CardFileName(), true), 0);
    cards.Append(MakeCard("VISA", "BANK", 1000));
    cards.Done();
    TCardTransFile trans;
    ASSERT_EQ(trans.Init(CardTransFileName(), true), 0);
    for (int k = 0; k < 200; ++k) {
      // Types run from 0 to 5. Transactions 0, 50, 100 and 150 carry DeletedCard, which leaves 196
      // that count. Stored amounts are zero or negative whatever the type, so the tests take the
      // flow's sign from the type.
      const auto type = static_cast<uint16_t>(random() % 6);
      trans.Write(
          k, MakeCardTrans(k % 50 == 0 ? DeletedCard : 0, type,
                           {1992, static_cast<uint16_t>(1 + random() % 12), 9},
                           kTexts[random() % 7], -static_cast<double>(random() % 9000) / 10, 0));
    }
    trans.Done();
    // Only Income and Food:Groceries are listed. The rules below also name Car:Fuel, Food:Fun and
    // Food, so the table must place categories that the lists don't know.
    lists_.Categories = {{"Income", data::CategoryKind::Income},
                         {"Food:Groceries", data::CategoryKind::Expense}};
    // The order matters, because the first rule that matches a description wins, and a record's
    // Rule is an index into this list.
    for (const auto& [category, pattern] :
         std::vector<std::pair<const char*, const char*>>{{"Food:Groceries", "market"},
                                                          {"Car:Fuel", "shell*"},
                                                          {"Income", "payroll"},
                                                          {"Food:Fun", "cinema"},
                                                          {"Food", "rent"}}) {
      data::TCategoryRule rule;
      rule.Category = category;
      rule.Pattern = pattern;
      lists_.Rules.push_back(rule);
    }
  }
  // DataDir is a global, so it is put back for the tests that run after this one.
  void TearDown() override { DataDir = savedDataDir_; }

  ScratchDir dir_;
  std::string savedDataDir_;
  data::TMoneyLists lists_;
};

TEST_F(SpendingSums, EveryCellIsTheSumOfItsRecords) {
  const data::TRuleEngine engine(lists_.Rules);
  const data::TBooks books = data::ReadBooks(data::BookRegisters(dir_.Path()), engine);
  EXPECT_TRUE(books.Notices.empty());
  ASSERT_EQ(books.Registers.size(), 3u);
  // With records in all twelve months, the latest six are July to December, oldest first. The
  // month < 7 test below depends on this choice.
  const std::vector<data::TMonthKey> months = data::LatestMonths(books, 6);
  ASSERT_EQ(months.size(), 6u);
  EXPECT_EQ(months.back(), (data::TMonthKey{1992, 12}));
  const data::TSpendingTable table = data::BuildSpending(books, lists_, months);

  // The same records, read on their own: category by category name and month.
  std::map<std::pair<std::string, int>, double> expected;
  // Each flow is added under two keys: the exact category, and its parent with a star for the
  // total including subcategories. A flow of -20 in Food:Groceries goes to "Food:Groceries" and
  // "Food*"; one in plain Food goes to "Food" and "Food*". An empty category is kept as
  // "Uncategorized", without a starred key of that name.
  const auto add = [&](const std::string& category, uint16_t month, double flow) {
    if (month < 7) return;
    expected[{category.empty() ? "Uncategorized" : category, month}] += flow;
    const std::string parent(data::ParentOf(category));
    if (parent != category)
      expected[{parent + "*", month}] += flow;
    else
      expected[{category + "*", month}] += flow;
  };
  for (const char* name : {"HOME.CKB", "work.ckb"}) {
    TCheckFile file;
    ASSERT_EQ(file.Init(dir_.File(name), false), 0);
    const data::TOwnCategories own = file.OwnCategories();
    int32_t pos = 0;
    // pos moves in step with the records, since own categories are looked up by position in the
    // file.
    for (const TCheckRec& r : file.ReadRange(0, file.Count())) {
      data::RecordFacts f;
      f.Description = r.Description.View();
      f.Type = r.TransType;
      f.Register = name;
      add(std::string(engine.CategoryOf(f, own.At(pos++))), r.Month, r.Amount.ToDouble());
    }
    file.Done();
  }
  TCardTransFile trans;
  ASSERT_EQ(trans.Init(CardTransFileName(), false), 0);
  for (const TCardTransRec& r : trans.ReadRange(0, trans.Count())) {
    // A deleted card's transactions don't count in the books, so they must be left out of the
    // expected sums too.
    if (r.CardNo == DeletedCard) continue;
    data::RecordFacts f;
    f.Kind = data::RegisterKind::Card;
    f.Description = r.Description.View();
    f.Type = r.TransType;
    f.Card = r.CardNo;
    f.Register = "CARDTRAN.CRD";
    const double a = std::fabs(r.Amount.ToDouble());
    // The type alone gives the direction: a stored -45.60 counts as 45.60 for a payment or credit,
    // 0 for a void and -45.60 for the rest.
    const double flow = r.TransType == ttPayment || r.TransType == ttCredit ? a
                        : r.TransType == ttVoid                             ? 0
                                                                            : -a;
    add(std::string(engine.CategoryOf(f)), r.Month, flow);
  }
  trans.Done();

  int checked = 0;
  for (const data::TSpendingRow& row : table.Rows) {
    if (row.Heading) continue;
    double total = 0;
    for (std::size_t k = 0; k < months.size(); ++k) {
      // A parent row, or a category without a parent of its own, shows the total with its
      // subcategories and so is looked up with the star. "Food" reads "Food*", while "Food:Fun"
      // reads its own key. "Uncategorized" was stored without a star.
      const std::string key = row.Parent || data::ParentOf(row.Category) == row.Category
                                  ? row.Category + (row.Category == "Uncategorized" ? "" : "*")
                                  : row.Category;
      const auto it = expected.find({key, months[k].Month});
      // A month without records in a category has no key in the map, and its cell must be zero.
      const double want = it == expected.end() ? 0.0 : it->second;
      // The table may add the same doubles in another order, so the sums are compared with a small
      // tolerance.
      EXPECT_NEAR(row.Cells[k], want, 1e-6) << row.Category << " " << months[k].Month;
      total += want;
      ++checked;
    }
    EXPECT_NEAR(row.Total, total, 1e-6) << row.Category;
  }
  // At least eight rows of six months must have been compared, so a nearly empty table can't pass.
  EXPECT_GE(checked, 6 * 8);
  // The kinds group the rows: Income first, the unlisted Car under Expense, transfers, then
  // what no rule takes.
  std::vector<std::string> headings;
  for (const data::TSpendingRow& row : table.Rows) {
    if (row.Heading) headings.push_back(row.Label);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Income", "Expense", "Transfer"}));
  EXPECT_EQ(table.Rows.back().Label, "Uncategorized");

  // One register only: its own records.
  const data::TSpendingTable home = data::BuildSpending(books, lists_, months, uint16_t{0});
  double all = 0;
  double one = 0;
  for (const data::TSpendingRow& row : table.Rows) {
    if (row.Label == "Uncategorized") all = row.Total;
  }
  for (const data::TSpendingRow& row : home.Rows) {
    if (row.Label == "Uncategorized") one = row.Total;
  }
  // The other registers hold uncategorized records as well, so limiting the table to register 0
  // must change this total.
  EXPECT_NE(all, one);
}

// Each record of the books read whole has the category the rules give it read plainly:
// its own one, a card payment's, else the first rule whose pattern matches; its flow and
// its place; a deleted card's transactions are left out.
TEST_F(SpendingSums, EachRecordHasTheCategoryOfThePlainRules) {
  const data::TBooks books =
      data::ReadBooks(data::BookRegisters(dir_.Path()), data::TRuleEngine(lists_.Rules));
  // The rules are applied here by a plain scan in list order, apart from TRuleEngine, to give a
  // second opinion on it. An empty result means that no rule matched.
  const auto plain = [&](std::string_view text) -> std::string {
    for (const data::TCategoryRule& r : lists_.Rules) {
      if (data::PatternMatches(r.Pattern, text)) return r.Category;
    }
    return "";
  };
  std::vector<std::tuple<uint16_t, int32_t, std::string, double>> want;
  for (uint16_t reg = 0; reg < 2; ++reg) {
    TCheckFile file;
    // The path comes from books.Registers because that list's order decides which register number
    // a record carries.
    ASSERT_EQ(file.Init(books.Registers[reg].Path, false), 0);
    int32_t pos = 0;
    for (const TCheckRec& r : file.ReadRange(0, file.Count())) {
      // The order of these cases is the precedence: an own category beats a card payment (type 2),
      // which beats the rules. Record 5 is therefore "Gifts" whatever its type.
      const std::string category = pos == 5           ? "Gifts"
                                   : r.TransType == 2 ? data::kCardPaymentCategory
                                                      : plain(r.Description.View());
      want.emplace_back(reg, pos++, category, r.Amount.ToDouble());
    }
    file.Done();
  }
  TCardTransFile trans;
  ASSERT_EQ(trans.Init(CardTransFileName(), false), 0);
  int32_t pos = 0;
  for (const TCardTransRec& r : trans.ReadRange(0, trans.Count())) {
    const double a = std::fabs(r.Amount.ToDouble());
    const double flow = r.TransType == ttPayment || r.TransType == ttCredit ? a
                        : r.TransType == ttVoid                             ? 0
                                                                            : -a;
    if (r.CardNo != DeletedCard)
      want.emplace_back(
          uint16_t{2}, pos,
          r.TransType == ttPayment ? data::kCardPaymentCategory : plain(r.Description.View()),
          flow);
    // Deleted transactions advance the position too, since Position counts places in the file.
    // Transaction 0 is a deleted card's, so the first one expected has position 1.
    ++pos;
  }
  trans.Done();
  // That makes 300 + 300 + 196 = 796 records. The check must stop the test on a mismatch, as the
  // loop below indexes both lists by the same k.
  ASSERT_EQ(books.Records.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    const data::TBookRecord& r = books.Records[k];
    const auto& [reg, at, category, flow] = want[k];
    EXPECT_EQ(r.Register, reg);
    EXPECT_EQ(r.Position, at);
    // A negative category index means the record has none and must not be used to index
    // Categories.
    EXPECT_EQ(r.Category < 0 ? "" : books.Categories[static_cast<std::size_t>(r.Category)],
              category)
        << "register " << reg << " record " << at;
    // Each flow is one converted amount, not a sum, so it must match exactly.
    EXPECT_EQ(r.Flow, flow);
  }
}

// The report reads the sums alone; Enter on a cell reads the cell's records again and the
// Categories dialog counts what each rule takes: all three tell the same story, also within
// a date window (the command line's --from and --to).
TEST_F(SpendingSums, TheSumsAgreeWithTheRecordsEachCellLists) {
  const data::TRuleEngine engine(lists_.Rules);
  const std::vector<data::TBookRegister> regs = data::BookRegisters(dir_.Path());
  struct Window {
    const char* name;
    uint64_t first;
    uint64_t last;
  };
  // Both ends of a window are included. Checkbook records fall on the 3rd and card transactions on
  // the 9th, so the second window drops August's checkbook records, keeps its card transactions,
  // and still takes the card transactions of November 9, its last day.
  for (const Window& w : {Window{"every date", 0, UINT64_MAX},
                          Window{"from a day within a month", data::BookDate(1992, 8, 5),
                                 data::BookDate(1992, 11, 9)}}) {
    SCOPED_TRACE(w.name);
    const data::TBooks sums =
        data::ReadBooks(regs, engine, {.List = false, .First = w.first, .Last = w.last});
    EXPECT_TRUE(sums.Records.empty());
    const data::TBooks listed =
        data::ReadBooks(regs, engine, {.List = true, .First = w.first, .Last = w.last});
    const std::vector<data::TMonthKey> months = data::LatestMonths(sums, 12);
    ASSERT_EQ(months, data::LatestMonths(listed, 12));
    const data::TSpendingTable table = data::BuildSpending(sums, lists_, months);

    std::vector<int32_t> takes(lists_.Rules.size(), 0);
    for (const data::TBookRecord& r : listed.Records) {
      const uint64_t date = data::BookDate(r.Year, r.Month, r.Day);
      EXPECT_TRUE(date >= w.first && date <= w.last);
      // Rule is negative for a record that no rule placed, such as one with its own category, and
      // such a record counts for no rule.
      if (r.Rule >= 0) ++takes[static_cast<std::size_t>(r.Rule)];
    }
    EXPECT_EQ(sums.RuleTakes, takes);

    int cells = 0;
    for (const data::TSpendingRow& row : table.Rows) {
      if (row.Heading) continue;
      for (std::size_t k = 0; k < months.size(); ++k) {
        double inCell = 0;
        int count = 0;
        for (const data::TBookRecord& r : listed.Records) {
          if (!data::InCell(listed, r, row, months[k])) continue;
          inCell += r.Flow;
          ++count;
        }
        double again = 0;
        // CellRecords is given no window and returns the cell's records of every date, so the
        // window is applied here before adding.
        const std::vector<data::TBookRecord> recs = data::CellRecords(regs, engine, row, months[k]);
        for (const data::TBookRecord& r : recs) {
          const uint64_t date = data::BookDate(r.Year, r.Month, r.Day);
          if (date >= w.first && date <= w.last) again += r.Flow;
        }
        EXPECT_NEAR(row.Cells[k], inCell, 1e-6) << row.Category << " " << months[k].Month;
        EXPECT_NEAR(again, inCell, 1e-6) << row.Category << " " << months[k].Month;
        // Only cells that hold a record are counted, so the minimum below can't be met by
        // comparing zeros.
        cells += count > 0;
      }
    }
    EXPECT_GE(cells, 20);
  }
}

namespace {

// A checkbook of `count` records written as one file, record k dated by `date(k)` with
// k + 1 cents going out, each record with its own category "Own k".
void WriteOwnBook(const std::string& path, int32_t count, int32_t firstName,
                  const std::function<TDate(int32_t)>& date) {
  std::string bytes;
  for (int32_t k = 0; k < count; ++k) {
    uint8_t rec[TCheckRec::kSize] = {};
    MakeCheck(0, 1, date(k), "SHOP", -(k + 1) / 100.0, 0).Encode(rec);
    bytes.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before Init opens it. Writing it in one go also avoids thousands of appends.
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  // firstName keeps the names of two books apart: A.CKB gets "Own 0" to "Own 19999" and B.CKB "Own
  // 20000" to "Own 39999".
  for (int32_t k = 0; k < count; ++k) names.push_back("Own " + std::to_string(firstName + k));
  TCheckFile file;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(file.Init(path, false), 0);
  file.SetOwnCategories(0, names);
  file.Done();
}

// The sum of the row of `category` in each month of `table`, in cents.
std::vector<long> RowOf(const data::TSpendingTable& table, const std::string& category) {
  std::vector<long> cents;
  for (const data::TSpendingRow& row : table.Rows) {
    if (row.Heading || row.Category != category) continue;
    // Rounding to whole cents allows exact comparison: -0.29 * 100 comes out just above -29 as a
    // double, and lround gives -29. A category without a row yields an empty list.
    for (const double c : row.Cells) cents.push_back(std::lround(c * 100));
  }
  return cents;
}

}  // namespace

// More distinct categories than a 16-bit index counts (own categories are one a record):
// each keeps its own sum under its own name.
TEST(SpendingCategories, MoreThan32767CategoriesKeepTheirOwnSums) {
  ScratchDir dir;
  const auto december = [](int32_t) { return TDate{1992, 12, 1}; };
  WriteOwnBook(dir.File("A.CKB"), 20000, 0, december);
  WriteOwnBook(dir.File("B.CKB"), 20000, 20000, december);
  const data::TBooks books =
      data::ReadBooks(data::BookRegisters(dir.Path()), data::TRuleEngine({}), {.List = false});
  // The message is built only when the check fails, so front() is not called on an empty list.
  ASSERT_TRUE(books.Notices.empty()) << books.Notices.front();
  ASSERT_EQ(books.Categories.size(), 40000u);
  const data::TSpendingTable table =
      data::BuildSpending(books, data::TMoneyLists{}, data::LatestMonths(books, 1));
  // The picks are both ends of the range and the values around 32767, where a signed 16-bit index
  // would overflow. Name 32767 is record 12767 of B.CKB, so its sum is -12768 cents.
  for (const int32_t k : {0, 32766, 32767, 32768, 39999}) {
    const int32_t at = k < 20000 ? k : k - 20000;
    EXPECT_EQ(RowOf(table, "Own " + std::to_string(k)), std::vector<long>{-(at + 1)}) << k;
  }
}

// Books that meet a new category in each month of their own: the months' tables are bound,
// and the flows past the bound are summed as well as those within it.
TEST(SpendingCategories, ACategoryAMonthIsSummedPastTheTablesBound) {
  ScratchDir dir;
  // Record k falls k months after January 1700, so the 3000 records reach December 1949 and each
  // month brings one new category.
  WriteOwnBook(dir.File("A.CKB"), 3000, 0, [](int32_t k) {
    return TDate{static_cast<uint16_t>(1700 + k / 12), static_cast<uint16_t>(k % 12 + 1), 1};
  });
  const std::vector<data::TBookRegister> regs = data::BookRegisters(dir.Path());
  const data::TBooks books = data::ReadBooks(regs, data::TRuleEngine({}), {.List = false});
  // Flows in Extra show that the bound was really passed; without them the test would cover only
  // the tables.
  EXPECT_FALSE(books.Extra.empty());
  for (const int32_t k : {3, 1500, 2999}) {
    const data::TMonthKey month{static_cast<uint16_t>(1700 + k / 12),
                                static_cast<uint16_t>(k % 12 + 1)};
    // The table covers two months ending at record k's. For k = 3 these are March and April 1700:
    // "Own 3" has 0 and -4 cents, "Own 2" has -3 and 0. Both sides of the pair are checked, so a
    // flow put in the wrong month shows up. k must be at least 1.
    const data::TSpendingTable table =
        data::BuildSpending(books, data::TMoneyLists{}, data::LatestMonths(books, 2, month));
    ASSERT_EQ(table.Months.size(), 2u);
    EXPECT_EQ(RowOf(table, "Own " + std::to_string(k)), (std::vector<long>{0, -(k + 1)})) << k;
    EXPECT_EQ(RowOf(table, "Own " + std::to_string(k - 1)), (std::vector<long>{-k, 0})) << k;
  }
}

TEST(SpendingLines, ABudgetShowsWhatIsLeftAndMarksAMonthOverIt) {
  // The table is filled in by hand, so only the text layout is tested, without any files.
  data::TSpendingTable table;
  table.Months = {{2027, 1}, {2027, 2}};
  data::TSpendingRow food;
  food.Label = "  Food";
  food.Category = "Food";
  // Spending is negative and budgets are positive, so what is left is their sum: 400 - 350 = 50.00
  // in January and 400 - 420 = -20.00 in February, which is over budget.
  food.Cells = {-350, -420};
  food.Budgets = {400.0, 400.0};
  food.Total = -770;
  table.Rows.push_back(food);
  const std::vector<TSpendingLine> lines = SpendingLines(table);
  // A row with budgets makes three lines: its sums, its budgets and what is left.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].Text.substr(0, 12), "      budget");
  EXPECT_NE(lines[1].Text.find("400.00"), std::string::npos);
  EXPECT_EQ(lines[2].Marked, (std::vector<bool>{false, true}));
  // Cells are ten characters wide. An exclamation mark takes the last place in a month over
  // budget, which moves the figure one place to the left.
  EXPECT_EQ(lines[2].Text.substr(kSpendingLabelWidth, kSpendingCellWidth), "     50.00");
  EXPECT_EQ(lines[2].Text.substr(kSpendingLabelWidth + kSpendingCellWidth, kSpendingCellWidth),
            "   -20.00!");
  EXPECT_EQ(SpendingHeading(table).substr(kSpendingLabelWidth, std::size_t{2} * kSpendingCellWidth),
            "  Jan 2027  Feb 2027");
}

}  // namespace
