#include "ui/category_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/convert.h"
#include "common/entry_fields.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/money_books.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/list_dialogs.h"
#include "ui/message_boxes.h"

namespace {

void Refuse(const std::string& why) {
  std::string text(1, '\x03');
  text += sys::Utf8ToCp437(why);
  // A long reason (the types there are) gets a box wide enough to show it whole.
  if (text.size() > 120) {
    MessageBoxRect(TRect(6, 6, 74, 16), text, {}, mfError | mfOKButton);
  } else {
    MessageBox(text, {}, mfError | mfOKButton);
  }
}

TInputLine* Row(TDialog& d, int y, int capacity, const char* label) {
  auto* line = new TInputLine(TRect(16, y, 16 + std::min(capacity, 40) + 2, y + 1), capacity);
  d.Insert(line);
  d.Insert(new TLabel(TRect(2, y, 16, y + 1), label, line));
  return line;
}

void Buttons(TDialog& d, int y) {
  d.Insert(new TButton(TRect(16, y, 26, y + 2), "~O~K", cmOK, bfDefault));
  d.Insert(new TButton(TRect(30, y, 40, y + 2), "Cancel", cmCancel, bfNormal));
}

// The fields of a rule, as typed (CP437), and its category's kind.
struct RuleText {
  std::string category, pattern, reg, type, card;
  uint16_t kind = 1;
  std::optional<data::RegisterKind> typeKind;  // of the rule edited: its type's kind comes first
};

std::optional<RuleText> AskRule(const RuleText& in) {
  TDialog d(TRect(8, 3, 72, 20), "Rule");
  TInputLine* first = Row(d, 2, 40, "~C~ategory");
  Row(d, 4, 40, "~P~attern");
  Row(d, 6, 20, "~R~egister");
  Row(d, 8, 8, "~T~ype");
  Row(d, 10, 4, "C~a~rd");
  d.Insert(new TRadioButtons(TRect(16, 12, 60, 13), {"~I~ncome", "~E~xpense", "Trans~f~er"}));
  Buttons(d, 14);
  first->Select();
  TTransferRecord rec{in.category, in.pattern, in.reg, in.type, in.card, in.kind};
  std::size_t pos = 0;
  d.SetData(rec, pos);
  if (TProgram::DeskTop->ExecView(&d) != cmOK) return std::nullopt;
  rec.clear();
  d.GetData(rec);
  RuleText out = in;
  out.category = std::get<std::string>(rec[0]);
  out.pattern = std::get<std::string>(rec[1]);
  out.reg = std::get<std::string>(rec[2]);
  out.type = std::get<std::string>(rec[3]);
  out.card = std::get<std::string>(rec[4]);
  out.kind = std::get<uint16_t>(rec[5]);
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

std::string TypeWord(data::RegisterKind kind, unsigned code) {
  return Trim(std::string(kind == data::RegisterKind::Checkbook ? CheckTypeName(code)
                                                                : CardTransTypeName(code)));
}

// The types of a kind of register, as a rule names them.
std::string TypeWords(data::RegisterKind kind) {
  const int count = kind == data::RegisterKind::Checkbook ? kCheckTypeCount : kCardTransTypeCount;
  std::string out;
  for (int code = 0; code < count; ++code) {
    if (code > 0) out += ", ";
    out += TypeWord(kind, static_cast<unsigned>(code));
  }
  return out;
}

// The rule the fields give, in the rule line's own words: a type names a check type unless
// the register is the card register, the rule edited had a card type of that name (VOID and
// SVCCHG are both), or only a card type has that name.
std::optional<data::TCategoryRule> RuleFrom(const RuleText& t) {
  std::string line = sys::Cp437ToUtf8(Trim(t.category)) + '\t' + sys::Cp437ToUtf8(Trim(t.pattern));
  if (!Trim(t.reg).empty()) line += "\tregister=" + sys::Cp437ToUtf8(Trim(t.reg));
  std::string why;
  if (!Trim(t.type).empty()) {
    const bool cardOnly = Trim(t.reg) == "CARDTRAN.CRD";
    const bool cardFirst = cardOnly || t.typeKind == data::RegisterKind::Card;
    const char* first = cardFirst ? "\tcardtype=" : "\tchecktype=";
    const char* second = cardFirst ? "\tchecktype=" : "\tcardtype=";
    data::ParseRule(line + first + Trim(t.type), why);
    line += (why.empty() || cardOnly ? first : second) + Trim(t.type);
    why.clear();
  }
  if (!Trim(t.card).empty()) line += "\tcard=" + Trim(t.card);
  data::TCategoryRule rule = data::ParseRule(line, why);
  if (!why.empty()) {
    // A type is typed as the register shows it: say which there are.
    if (why == "no such transaction type")
      why += " (a check: " + TypeWords(data::RegisterKind::Checkbook) +
             "; a card: " + TypeWords(data::RegisterKind::Card) + ")";
    Refuse("The rule is not taken: " + why + ".");
    return std::nullopt;
  }
  return rule;
}

// Asks for a rule until one is taken or the dialog is left: a refused one comes back as
// typed, to be mended.
std::optional<std::pair<data::TCategoryRule, RuleText>> AskRuleUntilTaken(RuleText t) {
  for (;;) {
    const std::optional<RuleText> typed = AskRule(t);
    if (!typed) return std::nullopt;
    if (std::optional<data::TCategoryRule> rule = RuleFrom(*typed))
      return std::make_pair(*rule, *typed);
    t = *typed;
  }
}

// A rule's limits in a few words: "HOME.CKB CHECK card 2".
std::string LimitsText(const data::TCategoryRule& r) {
  std::string out = r.Register;
  const auto add = [&](const std::string& word) {
    if (!out.empty()) out += ' ';
    out += word;
  };
  if (r.TypeKind) add(TypeWord(*r.TypeKind, r.Type));
  if (r.Card) add("card " + std::to_string(*r.Card));
  return out;
}

RuleText TextOf(const data::TCategoryRule& r, data::CategoryKind kind) {
  RuleText t;
  t.category = sys::Utf8ToCp437(r.Category);
  t.pattern = sys::Utf8ToCp437(r.Pattern);
  t.reg = sys::Utf8ToCp437(r.Register);
  if (r.TypeKind) t.type = TypeWord(*r.TypeKind, r.Type);
  t.typeKind = r.TypeKind;
  if (r.Card) t.card = std::to_string(*r.Card);
  t.kind = static_cast<uint16_t>(kind);
  return t;
}

// Writes the rules and the categories as one undo step.
void SaveMoney(const std::string& dir, const data::TMoneyLists& lists, const std::string& label) {
  const store::StepLabel step(label);
  store::Transaction op;
  std::string why;
  if (data::SaveRules(dir, lists.Rules, why) != 0 ||
      data::SaveCategories(dir, lists.Categories, why) != 0) {
    store::Transaction::Refuse();
    Refuse("Nothing was written: " + (why.empty() ? std::string("a list cannot be opened") : why) +
           ".");
  }
}

void KeepKind(data::TMoneyLists& lists, const std::string& name, data::CategoryKind kind) {
  for (data::TCategory& c : lists.Categories) {
    if (c.Name == name) {
      c.Kind = kind;
      return;
    }
  }
  lists.Categories.push_back({name, kind});
}

// Whether a rule for `name` may go in with the kind chosen: a listed category of another
// kind changes it only when the user says so (the dialog's kind is Expense until set, and a
// second rule for an income must not turn it into an expense unasked). Nothing on Cancel.
std::optional<bool> KindToKeep(const data::TMoneyLists& lists, const std::string& name,
                               data::CategoryKind kind) {
  if (!lists.Has(name) || lists.KindOf(name) == kind) return true;
  static constexpr const char* kWords[] = {"Income", "Expense", "Transfer"};
  const uint16_t reply =
      MessageBox("\x03The kind of %s is %s.\r\x03Make it %s?",
                 {sys::Utf8ToCp437(name), std::string(kWords[static_cast<int>(lists.KindOf(name))]),
                  std::string(kWords[static_cast<int>(kind)])},
                 mfConfirmation | mfYesNoCancel);
  if (reply == cmCancel) return std::nullopt;
  return reply == cmYes;
}

std::vector<std::string> RuleLines(const std::string& dir, const data::TMoneyLists& lists) {
  const data::TRuleEngine engine(lists.Rules);
  const std::vector<int32_t> takes =
      data::ReadBooks(data::BookRegisters(dir), engine, {.List = false}).RuleTakes;
  std::vector<std::string> out;
  for (std::size_t k = 0; k < lists.Rules.size(); ++k) {
    const data::TCategoryRule& r = lists.Rules[k];
    char line[160];
    std::snprintf(line, sizeof line, "%-20.20s %-18.18s %-18.18s%6d rec.",
                  sys::Utf8ToCp437(r.Category).c_str(), sys::Utf8ToCp437(r.Pattern).c_str(),
                  sys::Utf8ToCp437(LimitsText(r)).c_str(), takes[k]);
    out.emplace_back(line);
  }
  return out;
}

}  // namespace

void RunCategoriesDialog(const std::string& dir) {
  TListKeeper keeper;
  const auto lists = [&] { return data::LoadMoneyLists(dir); };
  keeper.lines = [&] { return RuleLines(dir, lists()); };
  keeper.add = [&] {
    const auto taken = AskRuleUntilTaken({});
    if (!taken) return;
    const auto& [rule, t] = *taken;
    data::TMoneyLists l = lists();
    const auto kind = static_cast<data::CategoryKind>(t.kind);
    const std::optional<bool> change = KindToKeep(l, rule.Category, kind);
    if (!change) return;
    l.Rules.push_back(rule);
    if (*change) KeepKind(l, rule.Category, kind);
    SaveMoney(dir, l, "Add rule " + rule.Pattern + " for " + rule.Category);
  };
  keeper.edit = [&](int at) {
    data::TMoneyLists l = lists();
    if (at < 0 || static_cast<std::size_t>(at) >= l.Rules.size()) return;
    data::TCategoryRule& old = l.Rules[static_cast<std::size_t>(at)];
    const auto taken = AskRuleUntilTaken(TextOf(old, l.KindOf(old.Category)));
    if (!taken) return;
    const auto& [rule, t] = *taken;
    const auto kind = static_cast<data::CategoryKind>(t.kind);
    // The kind shown was the rule's own category's: for another category it is asked.
    const std::optional<bool> change =
        rule.Category == old.Category ? true : KindToKeep(l, rule.Category, kind);
    if (!change) return;
    old = rule;
    if (*change) KeepKind(l, rule.Category, kind);
    SaveMoney(dir, l, "Edit rule " + rule.Pattern + " for " + rule.Category);
  };
  keeper.remove = [&](int at) {
    data::TMoneyLists l = lists();
    if (at < 0 || static_cast<std::size_t>(at) >= l.Rules.size()) return;
    const data::TCategoryRule gone = l.Rules[static_cast<std::size_t>(at)];
    l.Rules.erase(l.Rules.begin() + at);
    SaveMoney(dir, l, "Delete rule " + gone.Pattern + " for " + gone.Category);
  };
  keeper.move = [&](int at, int step) {
    data::TMoneyLists l = lists();
    const int to = at + step;
    if (at < 0 || to < 0 || static_cast<std::size_t>(std::max(at, to)) >= l.Rules.size()) return;
    std::swap(l.Rules[static_cast<std::size_t>(at)], l.Rules[static_cast<std::size_t>(to)]);
    SaveMoney(dir, l,
              std::string(step < 0 ? "Move up" : "Move down") + " rule " +
                  l.Rules[static_cast<std::size_t>(to)].Pattern);
  };
  RunListKeeper("Categories", keeper);
}

namespace {

struct BudgetText {
  std::string category, month, amount;
};

// The budget the fields give; nothing, with the box shown, where it is refused. The amount
// is typed money as in the entry dialogs ("$1,200", blanks), rounded to the cent.
std::optional<data::TBudget> BudgetFrom(const BudgetText& t) {
  std::string amount = Trim(t.amount);
  Real48 value;
  if (const TFieldCheck refused = ReadAmountField("Amount", amount, 2, false, value)) {
    Refuse("The budget is not taken: " + sys::Cp437ToUtf8(refused->Text) + ".");
    return std::nullopt;
  }
  amount = AmountStr(value, 1);
  const std::string line =
      sys::Cp437ToUtf8(Trim(t.category)) + '\t' + Trim(t.month) + '\t' + amount;
  std::vector<data::ListProblem> problems;
  const std::vector<data::TBudget> b = data::ParseBudgets(line, problems);
  if (b.size() != 1) {
    Refuse("The budget is not taken: " +
           (problems.empty() ? std::string("it is empty") : problems[0].Why) + ".");
    return std::nullopt;
  }
  return b[0];
}

// Asks until a budget is taken or the dialog is left: a refused one comes back as typed.
std::optional<data::TBudget> AskBudget(BudgetText t) {
  for (;;) {
    TDialog d(TRect(8, 5, 72, 16), "Budget");
    TInputLine* first = Row(d, 2, 40, "~C~ategory");
    Row(d, 4, 7, "~M~onth");
    d.Insert(new TStaticText(TRect(28, 4, 60, 5), "YYYY-MM, or * for every"));
    Row(d, 6, 12, "~A~mount");
    Buttons(d, 8);
    first->Select();
    TTransferRecord rec{t.category, t.month, t.amount};
    std::size_t pos = 0;
    d.SetData(rec, pos);
    if (TProgram::DeskTop->ExecView(&d) != cmOK) return std::nullopt;
    rec.clear();
    d.GetData(rec);
    t = {std::get<std::string>(rec[0]), std::get<std::string>(rec[1]),
         std::get<std::string>(rec[2])};
    if (std::optional<data::TBudget> b = BudgetFrom(t)) return b;
  }
}

std::string BudgetLine(const data::TBudget& b) {
  std::string line = data::FormatBudgets({b});
  line = line.substr(line.find('\n') + 1);
  line.pop_back();
  return line;
}

void SaveBudgets(const std::string& dir, const std::vector<data::TBudget>& budgets,
                 const std::string& label) {
  const store::StepLabel step(label);
  std::string why;
  if (data::SaveBudgets(dir, budgets, why) != 0)
    Refuse("Nothing was written: " +
           (why.empty() ? std::string("the list cannot be opened") : why) + ".");
}

}  // namespace

namespace {

std::vector<std::string> BudgetLines(const std::string& dir) {
  std::vector<std::string> out;
  for (const data::TBudget& b : data::LoadMoneyLists(dir).Budgets) {
    std::string line = BudgetLine(b);
    std::replace(line.begin(), line.end(), '\t', ' ');
    out.push_back(sys::Utf8ToCp437(line));
  }
  return out;
}

// Puts `b` at `at` (a new one at the end): refused where that category has a budget for
// that month already.
void PutBudget(const std::string& dir, std::optional<int> at, const data::TBudget& b) {
  std::vector<data::TBudget> list = data::LoadMoneyLists(dir).Budgets;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const bool same =
        list[k].Category == b.Category && list[k].Year == b.Year && list[k].Month == b.Month;
    if (same && (!at || static_cast<int>(k) != *at)) {
      Refuse("That category has a budget for that month already.");
      return;
    }
  }
  if (at && static_cast<std::size_t>(*at) < list.size()) {
    list[static_cast<std::size_t>(*at)] = b;
  } else {
    at.reset();
    list.push_back(b);
  }
  std::string label = BudgetLine(b);
  std::replace(label.begin(), label.end(), '\t', ' ');
  SaveBudgets(dir, list, std::string(at ? "Edit" : "Add") + " budget " + label);
}

void EditBudget(const std::string& dir, int at) {
  const std::vector<data::TBudget> list = data::LoadMoneyLists(dir).Budgets;
  if (at < 0 || static_cast<std::size_t>(at) >= list.size()) return;
  const std::string line = BudgetLine(list[static_cast<std::size_t>(at)]);
  const std::size_t t1 = line.find('\t');
  const std::size_t t2 = line.find('\t', t1 + 1);
  const std::optional<data::TBudget> b =
      AskBudget({sys::Utf8ToCp437(line.substr(0, t1)), line.substr(t1 + 1, t2 - t1 - 1),
                 line.substr(t2 + 1)});
  if (b) PutBudget(dir, at, *b);
}

void RemoveBudget(const std::string& dir, int at) {
  std::vector<data::TBudget> list = data::LoadMoneyLists(dir).Budgets;
  if (at < 0 || static_cast<std::size_t>(at) >= list.size()) return;
  std::string gone = BudgetLine(list[static_cast<std::size_t>(at)]);
  std::replace(gone.begin(), gone.end(), '\t', ' ');
  list.erase(list.begin() + at);
  SaveBudgets(dir, list, "Delete budget " + gone);
}

}  // namespace

void RunBudgetDialog(const std::string& dir) {
  TListKeeper keeper;
  keeper.lines = [&] { return BudgetLines(dir); };
  keeper.add = [&] {
    if (const std::optional<data::TBudget> b = AskBudget({})) PutBudget(dir, std::nullopt, *b);
  };
  keeper.edit = [&](int at) { EditBudget(dir, at); };
  keeper.remove = [&](int at) { RemoveBudget(dir, at); };
  RunListKeeper("Budget", keeper);
}
