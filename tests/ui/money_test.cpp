// The Money menu as a user meets it: Set Category on the highlighted record (Ctrl-T, a list
// that typing narrows), the category column beside the register line, the spending window
// that follows every change, and Undo of a category.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/account_window.h"
#include "app/spending_window.h"
#include "data/categories.h"
#include "sys/printer.h"
#include "tests/support/app_harness.h"
#include "tv/core/event.h"
#include "tv/core/view.h"
#include "ui/commands.h"
#include "ui/register_view.h"
#include "ui/report_print.h"

namespace tw_test {
namespace {

constexpr uint16_t kKbCtrlT = 0x0014;
constexpr uint16_t kKbCtrlP = 0x0010;

class MoneyTest : public AppTest {
 protected:
  void SetUp() override {
    WriteChecks("HOME.CKB", WithRunningBalances({
                                MakeCheck(0, 6, {1992, 1, 5}, "Salary", 500),
                                MakeCheck(101, 1, {1992, 1, 20}, "Corner market", -120),
                                MakeCheck(102, 1, {1992, 2, 2}, "Gas station", -40),
                            }));
    WriteBytes(data::kCategoriesName, "income\tWages\nexpense\tFood:Groceries\n");
    WriteBytes(data::kRulesName, "Food:Groceries\tmarket\nWages\tsalary\n");
  }
  void TearDown() override {
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().Bind("");
  }
  // Past the About box, the Money menu's item of hot key `key`.
  THeadlessDriver& MoneyItem(const char* key) {
    return Script().Key(kbEnter).Key(kbAltM).Type(key);
  }
  // Whether the file `name` of the data folder holds `text`, said with its bytes.
  void ExpectHolds(std::string_view name, const std::string& text) {
    const std::string bytes = ReadBytes(name);
    EXPECT_NE(bytes.find(text), std::string::npos) << name << ":\n" << bytes;
  }
  // Past the About box, HOME.CKB open and zoomed: room for the category column.
  THeadlessDriver& HomeZoomed() {
    return Script().Key(kbEnter).Key(kbF2).Type("HOME.CKB").Key(kbEnter).Key(kbF5);
  }
  // The screen row that shows `text`; empty, and a failure, where none does.
  std::string RowWith(const std::string& text) {
    const TPoint at = Find(text);
    EXPECT_GE(at.y, 0) << text << " is not shown\n" << Dump();
    return at.y < 0 ? std::string() : Row(at.y);
  }
  // The register view of the last account window; nullptr where there is none.
  TRegisterView* AccountView() {
    TRegisterView* view = nullptr;
    for (TWindow* w : Windows()) {
      if (auto* a = dynamic_cast<TAccountWindow*>(w))
        view = dynamic_cast<TRegisterView*>(a->Interior);
    }
    return view;
  }
  TSpendingWindow* Spending() {
    for (TWindow* w : Windows()) {
      if (auto* s = dynamic_cast<TSpendingWindow*>(w)) return s;
    }
    return nullptr;
  }
};

TEST_F(MoneyTest, TheMenuSitsBetweenCreditCardAndWindow) {
  Script().Key(kbEnter).Then([&] {
    const std::string bar = Row(0);
    const auto card = bar.find("Credit Card");
    const auto money = bar.find("Money");
    const auto window = bar.find("Window");
    EXPECT_LT(card, money);
    EXPECT_LT(money, window);
    EXPECT_FALSE(TView::CommandEnabled(cmSetCategory));  // no register yet
  });
  Run();
}

TEST_F(MoneyTest, SetCategoryGivesTheRecordItsOwnAndTheColumnAndTheSpendingWindowFollow) {
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("s")  // Spending by Category, of every register
      .Then([&] {
        ASSERT_NE(Spending(), nullptr);
        EXPECT_TRUE(Shows("Wages")) << Dump();
        EXPECT_TRUE(Shows("Groceries")) << Dump();
        EXPECT_TRUE(Shows("Uncategorized")) << Dump();
        const TPoint groceries = Find("Groceries");
        EXPECT_NE(Row(groceries.y).find("-120.00"), std::string::npos) << Dump();
        EXPECT_EQ(Row(groceries.y).find("-160.00"), std::string::npos) << Dump();
      })
      .Key(kbF2)
      .Type("HOME.CKB")
      .Key(kbEnter)
      .Key(kbF5)  // zoomed: room for the category column
      .Then([&] {
        EXPECT_TRUE(TView::CommandEnabled(cmSetCategory));
        EXPECT_TRUE(Shows("380.00  Food:Gro")) << Dump();  // by the rule, cut to the width
      })
      .Key(kKbCtrlT)
      .Type("gro")  // narrows the list to Food:Groceries
      .Key(kbEnter)
      .Then([&] {
        // The newest record, Gas station, is the highlighted one.
        EXPECT_TRUE(FileExists("HOME.CKB.CAT"));
        const TPoint gas = Find("Gas station");
        ASSERT_GE(gas.y, 0) << Dump();
        EXPECT_NE(Row(gas.y).find("Food:Gro"), std::string::npos) << Dump();
      })
      .Key(kbF6)  // the spending window shows the change
      .Then([&] {
        const TPoint groceries = Find("Groceries");
        ASSERT_GE(groceries.y, 0) << Dump();
        EXPECT_NE(Row(groceries.y).find("-160.00"), std::string::npos) << Dump();
      })
      .Key(kbF6)
      .Key(kbAltBack)  // Undo, after its question
      .Key(kbEnter)
      .Then([&] {
        const TPoint gas = Find("Gas station");
        ASSERT_GE(gas.y, 0) << Dump();
        EXPECT_EQ(Row(gas.y).find("Food:Gro"), std::string::npos) << Dump();
      })
      .Key(kbAltX);
  Run();
}

// Set Category opens on the record's own category, which OK keeps; an emptied line gives the
// record back to the rules.
TEST_F(MoneyTest, SetCategoryStartsFromTheOwnCategoryAndAnEmptyLineTakesItAway) {
  const auto gasCategory = [&] {
    const TPoint gas = Find("Gas station");
    EXPECT_GE(gas.y, 0) << Dump();
    return gas.y < 0 ? std::string() : Row(gas.y).substr(static_cast<std::size_t>(gas.x));
  };
  // Gas station's column: Food:Groceries or nothing, never the list's first name.
  const auto expectGroceries = [&](bool shown) {
    const std::string category = gasCategory();
    EXPECT_EQ(category.find("Food:Gro") != std::string::npos, shown) << Dump();
    EXPECT_EQ(category.find("Wages"), std::string::npos) << Dump();
  };
  HomeZoomed()
      .Key(kKbCtrlT)
      .Type("gro")
      .Key(kbEnter)
      .Then([&] { expectGroceries(true); })
      .Key(kKbCtrlT)
      .Then([&] {
        const TPoint label = Find("Category (empty: by the rules)");
        ASSERT_GE(label.y, 0) << Dump();
        EXPECT_NE(Row(label.y + 1).find("Food:Groceries"), std::string::npos)
            << "the own category stands in the line\n"
            << Dump();
      })
      .Key(kbEnter)  // kept, not the first name of the list
      .Then([&] { expectGroceries(true); })
      .Key(kKbCtrlT)
      .Key(kbBack)  // the selected text goes: an empty line
      .Key(kbEnter)
      .Then([&] { expectGroceries(false); })
      .Key(kKbCtrlT)
      .Key(kbDown)  // chosen in the list: the second name
      .Key(kbEnter)
      .Then([&] { expectGroceries(true); })
      .Key(kbAltX);
  Run();
}

// A category typed once for a record is offered for the next one: typing a part of it
// finds it, rather than making a new category of the part.
TEST_F(MoneyTest, SetCategoryOffersTheOwnCategoriesTheRegisterHas) {
  HomeZoomed()
      .Key(kKbCtrlT)
      .Type("Car:Fuel")  // no such category yet: the name typed
      .Key(kbEnter)
      .Key(kbUp)  // Corner market
      .Key(kKbCtrlT)
      .Type("fu")
      .Key(kbEnter)
      .Then([&] {
        const std::string corner = RowWith("Corner market");
        EXPECT_NE(corner.find("Car:Fuel"), std::string::npos) << Dump();
        EXPECT_EQ(corner.find(" fu"), std::string::npos) << Dump();
      })
      .Key(kbAltX);
  Run();
}

TEST_F(MoneyTest, CategoriesKeepsTheRulesWithTheRecordsEachTakesAndEveryChangeIsAStep) {
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("c")
      .Then([&] {
        const TPoint food = Find("Food:Groceries");
        ASSERT_GE(food.y, 0) << Dump();
        EXPECT_NE(Row(food.y).find("1 rec."), std::string::npos) << Dump();  // Corner market
      })
      .Key(kbAltA)
      .Type("Car:Fuel")
      .Key(kbTab)
      .Type("GAS")
      .Key(kbEnter)
      .Then([&] {
        const TPoint car = Find("Car:Fuel");
        ASSERT_GE(car.y, 0) << Dump();
        EXPECT_NE(Row(car.y).find("1 rec."), std::string::npos) << Dump();
        EXPECT_EQ(ReadBytes(data::kRulesName).substr(ReadBytes(data::kRulesName).find('\n') + 1),
                  "Food:Groceries\tmarket\nWages\tsalary\nCar:Fuel\tGAS\n");
        EXPECT_NE(ReadBytes(data::kCategoriesName).find("expense\tCar:Fuel\n"), std::string::npos);
      })
      .Key(kbAltU)  // the new rule, first of all but one
      .Then([&] {
        EXPECT_NE(ReadBytes(data::kRulesName).find("Car:Fuel\tGAS\nWages"), std::string::npos)
            << ReadBytes(data::kRulesName);
      })
      .Key(kbAltD)
      .Then([&] {
        EXPECT_EQ(ReadBytes(data::kRulesName).find("Car:Fuel"), std::string::npos);
        EXPECT_FALSE(Shows("Car:Fuel")) << Dump();
      })
      .Key(kbEsc)
      .Key(kbAltBack)  // Undo the delete
      .Key(kbEnter)
      .Then([&] {
        EXPECT_NE(ReadBytes(data::kRulesName).find("Car:Fuel\tGAS\nWages"), std::string::npos)
            << ReadBytes(data::kRulesName);
      })
      .Key(kbAltX);
  Run();
}

// The list shows a rule's limits whole, and Edit keeps a card type a card type (SVCCHG also
// names a check type).
TEST_F(MoneyTest, EditKeepsARulesCardTypeAndTheListShowsItsLimitsWhole) {
  WriteBytes(data::kRulesName, "Fees\tfee\tcardtype=SVCCHG\nCar:Fuel\tgas\tchecktype=CHECK\n");
  MoneyItem("c")
      .Then([&] {
        EXPECT_TRUE(Shows("Fees                 fee                SVCCHG")) << Dump();
        EXPECT_TRUE(Shows("Car:Fuel             gas                CHECK                  1 rec."))
            << Dump();
      })
      .Key(kbUp)
      .Key(kbAltE)
      .Type("Bank fees")  // the category, selected: typed over
      .Key(kbEnter)
      .Then([&] { ExpectHolds(data::kRulesName, "Bank fees\tfee\tcardtype=SVCCHG\n"); })
      .Key(kbEsc)
      .Key(kbAltX);
  Run();
}

TEST_F(MoneyTest, ARuleForAListedCategoryKeepsItsKindUnlessTheUserSaysOtherwise) {
  MoneyItem("c")
      .Key(kbAltA)
      .Type("Wages")
      .Key(kbTab)
      .Type("bonus")
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(Shows("The kind of Wages is Income.")) << Dump(); })
      .Type("n")
      .Then([&] {
        ExpectHolds(data::kRulesName, "Wages\tbonus\n");
        ExpectHolds(data::kCategoriesName, "income\tWages\n");
      })
      .Key(kbAltA)
      .Type("Wages")
      .Key(kbTab)
      .Type("tip")
      .Key(kbEnter)
      .Type("y")
      .Then([&] { ExpectHolds(data::kCategoriesName, "expense\tWages\n"); })
      .Key(kbEsc)
      .Key(kbAltX);
  Run();
}

TEST_F(MoneyTest, ABudgetShowsWhatIsLeftInTheSpendingWindow) {
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("b")
      .Key(kbAltA)
      .Type("Food:Groceries")
      .Key(kbTab)
      .Type("*")
      .Key(kbTab)
      .Type("100")
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(Shows("Food:Groceries * 100.00")) << Dump();
        EXPECT_NE(ReadBytes(data::kBudgetsName).find("Food:Groceries\t*\t100.00\n"),
                  std::string::npos);
      })
      .Key(kbEsc)
      .Key(kbAltM)
      .Type("s")
      .Then([&] {
        const TPoint left = Find("      left");
        ASSERT_GE(left.y, 0) << Dump();
        // January: 120.00 spent of 100.00, marked; February: nothing spent.
        EXPECT_NE(Row(left.y).find("   -20.00!"), std::string::npos) << Dump();
        EXPECT_NE(Row(left.y).find("    100.00"), std::string::npos) << Dump();
      })
      .Key(kbAltX);
  Run();
}

// A budget's amount is typed money, as everywhere else.
TEST_F(MoneyTest, ABudgetTakesTypedMoney) {
  MoneyItem("b")
      .Key(kbAltA)
      .Type("Food:Groceries")
      .Key(kbTab)
      .Type("1992-01")
      .Key(kbTab)
      .Type(" $1,200 ")
      .Key(kbEnter)
      .Then([&] { ExpectHolds(data::kBudgetsName, "Food:Groceries\t1992-01\t1200.00\n"); })
      .Key(kbEsc)
      .Key(kbAltX);
  Run();
}

// What a list dialog refuses comes back as typed, to be mended, with the box saying why.
struct Refused {
  const char* name;
  const char* item;                 // the Money menu's hot key
  std::vector<std::string> fields;  // typed in turn, Tab between
  std::vector<std::string> told;    // in the box
  uint16_t fixKey;                  // the field to mend
  const char* fix;
  const char* file;
  const char* line;  // what the file then holds
};

void PrintTo(const Refused& r, std::ostream* os) {
  *os << r.name;
}

class MoneyRefusalTest : public MoneyTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(MoneyRefusalTest, ComesBackAsTypedToBeMended) {
  const Refused& r = GetParam();
  MoneyItem(r.item).Key(kbAltA);
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (k > 0) Script().Key(kbTab);
    Script().Type(r.fields[k]);
  }
  Script()
      .Key(kbEnter)
      .Then([&] {
        for (const std::string& t : r.told) EXPECT_TRUE(Shows(t)) << t << "\n" << Dump();
      })
      .Key(kbEnter)  // the box
      .Then([&] {
        for (const std::string& f : r.fields) {
          if (!f.empty()) {
            EXPECT_TRUE(Shows(f)) << "as typed: " << f << "\n" << Dump();
          }
        }
      })
      .Key(r.fixKey)
      .Type(r.fix)
      .Key(kbEnter)
      .Then([&] { ExpectHolds(r.file, r.line); })
      .Key(kbEsc)
      .Key(kbAltX);
  Run();
}

INSTANTIATE_TEST_SUITE_P(Lists, MoneyRefusalTest,
                         ::testing::Values(Refused{"RuleOfNoSuchType",
                                                   "c",
                                                   {"Car:Fuel", "gas", "", "PURCHASE"},
                                                   {"no such transaction type", "PURCH", "DPOSIT"},
                                                   kbAltT,
                                                   "CHECK",
                                                   data::kRulesName,
                                                   "Car:Fuel\tgas\tchecktype=CHECK\n"},
                                           Refused{"BudgetOfNoAmount",
                                                   "b",
                                                   {"Wages", "*", "12x"},
                                                   {"is not an amount"},
                                                   kbAltA,
                                                   "12",
                                                   data::kBudgetsName,
                                                   "Wages\t*\t12.00\n"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MoneyTest, EnterOnACellListsItsRecordsAndHighlightsTheOneChosen) {
  Script()
      .Key(kbEnter)
      .Key(kbF2)
      .Type("HOME.CKB")
      .Key(kbEnter)  // the newest record, Gas station, is highlighted
      .Key(kbAltM)
      .Type("s")
      .Type("n")  // of every register
      .Key(kbDown)
      .Key(kbDown)
      .Key(kbDown)
      .Key(kbDown)  // Groceries
      .Key(kbLeft)  // January
      .Key(kbEnter)
      .Then([&] { EXPECT_TRUE(Shows("HOME.CKB")) << Dump(); })
      .Key(kbEnter)
      .Then([&] {
        TRegisterView* view = AccountView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Delta.y, 1);  // Corner market
        EXPECT_TRUE(view->GetState(sfActive));
      })
      .Key(kbAltX);
  Run();
}

// A cell's records tell themselves apart by their descriptions; one chosen in a register no
// window shows opens that register on it.
TEST_F(MoneyTest, ARecordChosenInACellOpensItsRegisterWhereNoWindowShowsIt) {
  WriteCards({MakeCard("Visa", "First Bank", 1000)});
  WriteCardTrans({MakeCardTrans(0, 1, {1992, 2, 3}, "Hardware store", 30, 970),
                  MakeCardTrans(0, 1, {1992, 2, 9}, "Bookshop", 12.5, 957.5)});
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("s")
      .Key(kbPgDn)  // the last row, Uncategorized; February, the latest month
      .Key(kbEnter)
      .Then([&] {
        EXPECT_TRUE(Shows("Records")) << Dump();
        const TPoint book = Find("Bookshop");
        ASSERT_GE(book.y, 0) << Dump();
        EXPECT_NE(Row(book.y).find("CARDTRAN.CRD   #1"), std::string::npos) << Dump();
        EXPECT_TRUE(Shows("Gas station")) << Dump();
      })
      .Type("book")
      .Key(kbEnter)
      .Then([&] {
        TRegisterView* view = AccountView();
        ASSERT_NE(view, nullptr) << Dump();
        EXPECT_EQ(view->Delta.y, 1) << Dump();  // Bookshop
        EXPECT_TRUE(view->GetState(sfActive));
        EXPECT_FALSE(Shows("to see its records")) << Dump();
      })
      .Key(kbAltX);
  Run();
}

// The window shows the latest months that fit; the arrows go on past them to the months
// before, as far as the earliest record, and back.
TEST_F(MoneyTest, TheArrowsReachTheMonthsBeforeThoseThatFit) {
  WriteChecks("OLD.CKB", WithRunningBalances({MakeCheck(7, 1, {1991, 8, 3}, "Bicycle", -90)}));
  MoneyItem("s")
      .Then([&] {
        EXPECT_TRUE(Shows("Nov 1991  Dec 1991  Jan 1992  Feb 1992")) << Dump();
        EXPECT_FALSE(Shows("-90.00")) << Dump();
      })
      .Key(kbLeft)
      .Key(kbLeft)
      .Key(kbLeft)  // the first month shown
      .Key(kbLeft)
      .Key(kbLeft)
      .Key(kbLeft)
      .Key(kbLeft)  // August, and no further
      .Then([&] {
        EXPECT_TRUE(Shows("Aug 1991  Sep 1991  Oct 1991  Nov 1991")) << Dump();
        EXPECT_TRUE(Shows("-90.00")) << Dump();
      })
      .Key(kbRight)
      .Key(kbRight)
      .Key(kbRight)
      .Key(kbRight)
      .Then([&] { EXPECT_TRUE(Shows("Sep 1991  Oct 1991  Nov 1991  Dec 1991")) << Dump(); })
      .Key(kbAltX);
  Run();
}

// On a screen larger than 80 x 25 the window stands in the middle, as the graph and the
// account windows do.
TEST_F(MoneyTest, TheWindowIsCentredOnALargerScreen) {
  Script()
      .ResizeTo(120, 40)
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("s")
      .Then([&] {
        ASSERT_NE(Spending(), nullptr);
        const TPoint desk = Spending()->Owner->Size;
        EXPECT_EQ(Spending()->Origin.x, (desk.x - Spending()->Size.x) / 2);
        EXPECT_EQ(Spending()->Origin.y, (desk.y - Spending()->Size.y) / 2);
      })
      .Key(kbAltX);
  Run();
}

// A click highlights a cell, a double click lists its records.
TEST_F(MoneyTest, ADoubleClickOnACellListsItsRecords) {
  MoneyItem("s")
      .Then([&] { ASSERT_GE(Find("Groceries").y, 0) << Dump(); })
      .DoubleClick(30, 8)  // Groceries, November 1991: nothing to list
      .Then([&] { EXPECT_FALSE(Shows("Records")) << Dump(); })
      .DoubleClick(50, 8)  // Groceries, January 1992
      .Then([&] {
        EXPECT_TRUE(Shows("Records")) << Dump();
        EXPECT_TRUE(Shows("Corner market")) << Dump();
        EXPECT_FALSE(Shows("Gas station")) << Dump();
      })
      .Key(kbEsc)
      .Key(kbAltX);
  Run();
}

TEST_F(MoneyTest, PrintPutsTheTableOnThePrinter) {
  OpenPrinter();  // this test's data directory
  Script()
      .Key(kbEnter)
      .Key(kbAltM)
      .Type("s")
      .Key(kKbCtrlP)
      .Then([&] { EXPECT_TRUE(Shows("Is Printer Ready?")) << Dump(); })
      .Type("y")
      .Key(kbAltX);
  Run();
  sys::Lpt1().Bind("");  // the report is out
  const std::string printed = ReadBytes("LPT1.TXT");
  EXPECT_NE(printed.find("tallywick Personal Bookkeeping\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Spending by Category\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Jan 1992  Feb 1992"), std::string::npos) << printed;
  const std::size_t groceries = printed.find("    Groceries");
  ASSERT_NE(groceries, std::string::npos) << printed;
  EXPECT_NE(printed.substr(groceries, printed.find('\r', groceries) - groceries).find("-120.00"),
            std::string::npos)
      << printed;
}

}  // namespace
}  // namespace tw_test
