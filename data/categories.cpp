/*
 * Reads and writes the category, rule and budget lists as tab-separated text. Each list parser
 * hands ForEachLine a callback that splits the line with Fields, checks it and either appends an
 * entry or pushes a ListProblem, so a bad line costs only itself. A check answers with a string
 * that is empty when all is well, and later checks count only while it stays empty. The list
 * formatters write the same fields back under a "#" heading, which the parsers skip. Nothing is
 * kept between calls.
 */
#include "data/categories.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/cp437.h"

namespace data {

namespace {

// In the order of CategoryKind's enumerators: the enum value is the index here, and
// CategoryKindFrom casts the index back.
constexpr std::array<std::string_view, 3> kKindNames = {"income", "expense", "transfer"};

// The fields of a line, split by tabs, blanks around each taken off.
std::vector<std::string_view> Fields(std::string_view line) {
  // The views point into `line`, so they last only as long as its text. There is at least one
  // field even for an empty line, which is why callers may read f[0] before checking the count;
  // "a<TAB><TAB>b" gives three, the middle one empty.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    std::string_view f = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r')) f.remove_suffix(1);
    fields.push_back(f);
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Calls `take` with each line that is not blank nor a comment and its number; stops
// reporting past the bound of entries.
template <typename Take>
void ForEachLine(std::string_view text, std::vector<ListProblem>& problems, Take take) {
  // Counts skipped lines too, so that a reported number is the line's place in the text.
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline ends at the text's end; `start` then lands past the size and
    // the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Tested before the comment check, so an overlong comment line is reported as well.
    if (line.size() > kMaxListLineBytes) {
      problems.push_back({number, "the line is longer than 512 bytes"});
      continue;
    }
    // The blank test comes first because front() needs a line that is not empty. Only a "#" in the
    // first column makes a comment; after a blank it is data.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos || line.front() == '#') continue;
    take(line, number);
  }
}

// `most` counts CP437 bytes, one per character on the screen, not UTF-8 bytes: "é" is two bytes in
// the text but counts as one.
std::string TextProblem(std::string_view text, std::size_t most, const char* what) {
  if (text.empty()) return std::string("the ") + what + " is empty";
  for (const char c : text) {
    // The cast matters: where char is signed, the bytes of a UTF-8 sequence are negative and would
    // pass for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return std::string("the ") + what + " holds a control character";
  }
  const std::string bytes = sys::Utf8ToCp437(text);
  // A character CP437 lacks does not survive the way there and back, so the texts differ.
  if (sys::Cp437ToUtf8(bytes) != text)
    return std::string("the ") + what + " holds a character the screen cannot show";
  if (bytes.size() > most)
    return std::string("the ") + what + " is longer than " + std::to_string(most) + " characters";
  return {};
}

// The trimmed register names of the transaction types, as rules name them.
std::string TypeWord(RegisterKind kind, unsigned code) {
  std::string word(kind == RegisterKind::Checkbook ? CheckTypeName(code) : CardTransTypeName(code));
  while (!word.empty() && word.back() == ' ') word.pop_back();
  return word;
}

// Inverse of TypeWord, letters in any case: for a card, "purch" meets "PURCH" at code 1. The same
// word may have another code, or none, in the other register's table.
std::optional<uint16_t> TypeFrom(RegisterKind kind, std::string_view word) {
  const int count = kind == RegisterKind::Checkbook ? kCheckTypeCount : kCardTransTypeCount;
  for (int code = 0; code < count; ++code) {
    std::string name = TypeWord(kind, static_cast<unsigned>(code));
    if (name.size() == word.size() &&
        std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<uint16_t>(code);
  }
  return std::nullopt;
}

bool RegisterNameFine(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name.find('/') == std::string_view::npos &&
         TextProblem(name, 255, "register").empty();
}

// One "key=value" option of a rule line into `rule`; empty, or why not.
std::string TakeOption(std::string_view option, TCategoryRule& rule) {
  // Splits at the first "=", so a value may hold further ones. An option given twice simply
  // overwrites the earlier value.
  const std::size_t eq = option.find('=');
  if (eq == std::string_view::npos) return "an option is not key=value";
  const std::string_view key = option.substr(0, eq);
  const std::string_view value = option.substr(eq + 1);
  if (key == "register") {
    if (!RegisterNameFine(value)) return "the register is not a file name";
    rule.Register = std::string(value);
    return {};
  }
  if (key == "checktype" || key == "cardtype") {
    const RegisterKind kind = key == "checktype" ? RegisterKind::Checkbook : RegisterKind::Card;
    const std::optional<uint16_t> type = TypeFrom(kind, value);
    if (!type) return "no such transaction type";
    // Type means something only together with TypeKind, so both are set in one place, after the
    // word is known to be good.
    rule.TypeKind = kind;
    rule.Type = *type;
    return {};
  }
  if (key == "card") {
    int card = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), card);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end
    // check, while an empty or overflowing number is caught by `ec`. The top is 9998 because 9999
    // is DeletedCard.
    if (ec != std::errc() || end != value.data() + value.size() || card < 0 || card > 9998)
      return "the card is not a number from 0 to 9998";
    rule.Card = static_cast<int16_t>(card);
    return {};
  }
  return "no such option";
}

// "2027-01" into year and month; false when it is none.
bool MonthFrom(std::string_view text, uint16_t& year, uint16_t& month) {
  // The fixed length makes the pointer offsets below valid, and a one-digit month such as "2027-1"
  // is refused.
  if (text.size() != 7 || text[4] != '-') return false;
  unsigned y = 0;
  unsigned m = 0;
  const auto ry = std::from_chars(text.data(), text.data() + 4, y);
  const auto rm = std::from_chars(text.data() + 5, text.data() + 7, m);
  // Comparing the end pointers refuses halves that are only partly digits, such as "20a7". The
  // lower bound on the year also keeps 0 free for "every month".
  if (ry.ec != std::errc() || ry.ptr != text.data() + 4 || rm.ec != std::errc() ||
      rm.ptr != text.data() + 7 || y < 1900 || y > 9999 || m < 1 || m > 12)
    return false;
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  return true;
}

bool AmountFrom(std::string_view text, double& amount) {
  // strtod needs a terminated string, which a view does not promise.
  const std::string s(text);
  char* end = nullptr;
  amount = std::strtod(s.c_str(), &end);
  // The whole text must be used up, and an empty one needs its own test because its end equals its
  // start. strtod also reads "inf" and "nan", which isfinite turns away.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(amount) && amount >= 0 &&
         amount < 1e12;
}

}  // namespace

std::string_view CategoryKindName(CategoryKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<CategoryKind> CategoryKindFrom(std::string_view word) {
  for (std::size_t k = 0; k < kKindNames.size(); ++k) {
    if (kKindNames[k] == word) return static_cast<CategoryKind>(k);
  }
  return std::nullopt;
}

std::string NameProblem(std::string_view name) {
  std::string why = TextProblem(name, kMaxNameBytes, "name");
  // front() and back() are reached only when TextProblem found nothing, hence on a name that is
  // not empty.
  if (why.empty() && (name.front() == ':' || name.back() == ':'))
    why = "the name has an empty part around \":\"";
  return why;
}

std::string PatternProblem(std::string_view pattern) {
  return TextProblem(pattern, kMaxPatternBytes, "pattern");
}

std::string_view ParentOf(std::string_view name) {
  // Without a ":" find gives npos and substr takes the whole name. Only the first ":" counts:
  // "A:B:C" gives "A".
  return name.substr(0, name.find(':'));
}

std::string FormatCategories(const std::vector<TCategory>& list) {
  std::string text = "# tallywick categories: kind<TAB>name\n";
  for (const TCategory& c : list) {
    text += CategoryKindName(c.Kind);
    text += '\t';
    text += c.Name;
    text += '\n';
  }
  return text;
}

std::vector<TCategory> ParseCategories(std::string_view text, std::vector<ListProblem>& problems) {
  std::vector<TCategory> list;
  // std::less<> lets a view be looked up without building a string. Names compare byte for byte,
  // so "Food" and "food" are two categories, while one name under two kinds is a duplicate.
  std::set<std::string, std::less<>> seen;
  ForEachLine(text, problems, [&](std::string_view line, std::size_t number) {
    const std::vector<std::string_view> f = Fields(line);
    const std::optional<CategoryKind> kind = CategoryKindFrom(f[0]);
    std::string why;
    // The count is checked first; f[1] is touched only once it is known to exist.
    if (f.size() != 2)
      why = "a category line is kind<TAB>name";
    else if (!kind)
      why = "the kind is not income, expense or transfer";
    else
      why = NameProblem(f[1]);
    if (why.empty() && seen.count(f[1]) != 0) why = "the category is listed twice";
    if (why.empty() && list.size() >= kMaxCategories) why = "more than 2000 categories";
    if (!why.empty()) {
      problems.push_back({number, why});
      return;
    }
    seen.emplace(f[1]);
    list.push_back({std::string(f[1]), *kind});
  });
  return list;
}

// Limits that are not set are left out, and TakeOption reads back what is written here. A rule for
// purchases on card 3 ends in "cardtype=PURCH<TAB>card=3".
std::string FormatRule(const TCategoryRule& rule) {
  std::string line = rule.Category + '\t' + rule.Pattern;
  if (!rule.Register.empty()) line += "\tregister=" + rule.Register;
  if (rule.TypeKind) {
    line += *rule.TypeKind == RegisterKind::Checkbook ? "\tchecktype=" : "\tcardtype=";
    line += TypeWord(*rule.TypeKind, rule.Type);
  }
  if (rule.Card) line += "\tcard=" + std::to_string(*rule.Card);
  return line;
}

std::string FormatRules(const std::vector<TCategoryRule>& rules) {
  std::string text =
      "# tallywick rules, first match wins: "
      "category<TAB>pattern[<TAB>register=|checktype=|cardtype=|card=]\n";
  for (const TCategoryRule& rule : rules) text += FormatRule(rule) + '\n';
  return text;
}

// On failure the returned rule is only partly filled, so callers must look at `why` before using
// it.
TCategoryRule ParseRule(std::string_view line, std::string& why) {
  TCategoryRule rule;
  const std::vector<std::string_view> f = Fields(line);
  if (f.size() < 2) {
    why = "a rule line is category<TAB>pattern";
    return rule;
  }
  why = NameProblem(f[0]);
  if (why.empty()) why = PatternProblem(f[1]);
  rule.Category = std::string(f[0]);
  rule.Pattern = std::string(f[1]);
  // Stops at the first bad option. A trailing tab makes an empty field, which counts as an option
  // without "=".
  for (std::size_t k = 2; k < f.size() && why.empty(); ++k) why = TakeOption(f[k], rule);
  return rule;
}

std::vector<TCategoryRule> ParseRules(std::string_view text, std::vector<ListProblem>& problems) {
  std::vector<TCategoryRule> rules;
  ForEachLine(text, problems, [&](std::string_view line, std::size_t number) {
    std::string why;
    TCategoryRule rule = ParseRule(line, why);
    // Equal rules are not refused here, and the order of lines is kept because it decides which
    // rule wins. The bound also keeps every position within the uint16_t that TRuleEngine numbers
    // rules with.
    if (why.empty() && rules.size() >= kMaxRules) why = "more than 2000 rules";
    if (!why.empty()) {
      problems.push_back({number, why});
      return;
    }
    rules.push_back(std::move(rule));
  });
  return rules;
}

std::string FormatBudgets(const std::vector<TBudget>& budgets) {
  std::string text = "# tallywick budgets: category<TAB>YYYY-MM or *<TAB>amount\n";
  for (const TBudget& b : budgets) {
    char month[16] = "*";
    // Year 0 leaves the "*" in place. Two 16-bit numbers and the dash need at most 11 characters,
    // so the buffer holds them.
    if (b.Year != 0) std::snprintf(month, sizeof month, "%04u-%02u", b.Year, b.Month);
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", b.Amount);
    text += b.Category + '\t' + month + '\t' + amount + '\n';
  }
  return text;
}

std::vector<TBudget> ParseBudgets(std::string_view text, std::vector<ListProblem>& problems) {
  std::vector<TBudget> budgets;
  ForEachLine(text, problems, [&](std::string_view line, std::size_t number) {
    const std::vector<std::string_view> f = Fields(line);
    TBudget b;
    std::string why;
    if (f.size() != 3)
      why = "a budget line is category<TAB>month<TAB>amount";
    else
      why = NameProblem(f[0]);
    // For "*" MonthFrom is not called, and Year and Month stay 0, the form FormatBudgets writes as
    // "*".
    if (why.empty() && f[1] != "*" && !MonthFrom(f[1], b.Year, b.Month))
      why = "the month is not YYYY-MM nor *";
    if (why.empty() && !AmountFrom(f[2], b.Amount)) why = "the amount is not a sum of money";
    b.Category = std::string(f[0]);
    // The month is part of the key: "Food" may have one "*" budget and another for 2027-01, but
    // not two for the same month.
    const bool twice = std::any_of(budgets.begin(), budgets.end(), [&](const TBudget& o) {
      return o.Category == b.Category && o.Year == b.Year && o.Month == b.Month;
    });
    if (why.empty() && twice) why = "the budget is listed twice";
    if (why.empty() && budgets.size() >= kMaxBudgets) why = "more than 20000 budgets";
    if (!why.empty()) {
      problems.push_back({number, why});
      return;
    }
    budgets.push_back(std::move(b));
  });
  return budgets;
}

}  // namespace data
