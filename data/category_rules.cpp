#include "data/category_rules.h"

#include <algorithm>
#include <cstring>

#include "data/card_trans_file.h"
#include "sys/cp437.h"

namespace data {

namespace {

constexpr uint16_t kCheckCardPayment = 2;  // "CCPYMT"

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// `upper` (already in upper case) matches all of `text`, "*" any run.
bool GlobMatches(std::string_view upper, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t mark = 0;
  while (t < text.size()) {
    if (p < upper.size() && upper[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < upper.size() && upper[p] == Upper(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < upper.size() && upper[p] == '*') ++p;
  return p == upper.size();
}

bool PartMatches(std::string_view upper, std::string_view text) {
  if (upper.size() > text.size()) return false;
  for (std::size_t at = 0; at + upper.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < upper.size() && Upper(text[at + k]) == upper[k]) ++k;
    if (k == upper.size()) return true;
  }
  return false;
}

std::string UpperOf(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Upper(c);
  return s;
}

bool LimitsMatch(const TCategoryRule& rule, const RecordFacts& facts) {
  if (!rule.Register.empty() && rule.Register != facts.Register) return false;
  if (rule.TypeKind && (*rule.TypeKind != facts.Kind || rule.Type != facts.Type)) return false;
  return !rule.Card || (facts.Kind == RegisterKind::Card && *rule.Card == facts.Card);
}

}  // namespace

bool PatternMatches(std::string_view pattern, std::string_view description) {
  const std::string upper = UpperOf(pattern);
  const std::string_view text = Trimmed(description);
  return upper.find('*') == std::string::npos ? PartMatches(upper, text) : GlobMatches(upper, text);
}

bool IsCardPayment(const RecordFacts& facts) {
  return facts.Kind == RegisterKind::Checkbook ? facts.Type == kCheckCardPayment
                                               : facts.Type == ttPayment;
}

TRuleEngine::TRuleEngine(std::vector<TCategoryRule> rules) : rules_(std::move(rules)) {
  compiled_.reserve(rules_.size());
  for (const TCategoryRule& rule : rules_) {
    std::string upper = UpperOf(sys::Utf8ToCp437(rule.Pattern));
    // "*part*" is a part of the description, found as fast as a pattern without "*".
    const bool around = upper.size() >= 2 && upper.front() == '*' && upper.back() == '*' &&
                        upper.find('*', 1) == upper.size() - 1;
    if (around) upper = upper.substr(1, upper.size() - 2);
    const bool glob = !around && upper.find('*') != std::string::npos;
    const auto id = static_cast<uint16_t>(compiled_.size());
    if (glob || upper.empty())
      globs_.push_back(id);
    else
      parts_.Add(upper, id);
    compiled_.push_back({upper, glob});
  }
  parts_.Build();
}

const std::vector<uint16_t>& TRuleEngine::PatternMatches(std::string_view text) const {
  const auto found = memo_.find(text);
  if (found != memo_.end()) return found->second;
  std::vector<uint16_t> hits;
  const std::string upper = UpperOf(text);
  parts_.Find(upper, hits);
  for (const uint16_t k : globs_) {
    const Compiled& c = compiled_[k];
    if (c.glob ? GlobMatches(c.pattern, upper) : upper.find(c.pattern) != std::string::npos)
      hits.push_back(k);
  }
  std::sort(hits.begin(), hits.end());  // rule order: the first that matches wins
  return memo_.emplace(std::string(text), std::move(hits)).first->second;
}

int TRuleEngine::FirstMatch(const RecordFacts& facts) const {
  for (const uint16_t k : PatternMatches(Trimmed(facts.Description))) {
    if (LimitsMatch(rules_[k], facts)) return k;
  }
  return -1;
}

std::string_view TRuleEngine::CategoryOf(const RecordFacts& facts, std::string_view own) const {
  if (!own.empty()) return own;
  if (IsCardPayment(facts)) return kCardPaymentCategory;
  const int match = FirstMatch(facts);
  return match < 0 ? std::string_view()
                   : std::string_view(rules_[static_cast<std::size_t>(match)].Category);
}

}  // namespace data
