/*
 * Finds the first rule that fits a record. The constructor turns each pattern into a plain part or
 * a Glob and each rule's other limits into a bit mask. A lookup takes the description's matching
 * rules from the memo, or has Learn work them out through Match, and then tests only their limits
 * in rule order. Lookups are const yet write memo_, hitIds_ and found_, so threads sharing one
 * engine must take turns.
 */
#include "data/category_rules.h"

#include <algorithm>
#include <cstring>

#include "data/card_trans_file.h"
#include "sys/cp437.h"

namespace data {

namespace {

constexpr uint16_t kCheckCardPayment = 2;  // "CCPYMT"

// Changes ASCII letters only and ignores the locale; CP437 bytes above 0x7F match only themselves.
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
  // `star` is the last "*" met and `mark` where its run ends. On a mismatch the run grows by one
  // and matching resumes after the star: "A*BC" on "ABBC" fails at the second B, lets the star
  // take the first one, and then fits.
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
  // Text is used up here, so whatever is left of the pattern must be stars.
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

// Whether `text` at `at` holds `upper` (in upper case), letters in any case.
bool HoldsAt(std::string_view text, std::size_t at, std::string_view upper) {
  // Does no bounds check: the caller sees to it that `at` plus the size of `upper` stays within
  // the text.
  for (std::size_t k = 0; k < upper.size(); ++k) {
    if (Upper(text[at + k]) != upper[k]) return false;
  }
  return true;
}

}  // namespace

TRuleEngine::Glob TRuleEngine::GlobOf(uint16_t rule, std::string_view upper) {
  Glob g;
  g.Rule = rule;
  const std::size_t first = upper.find('*');
  // The constructor sends a pattern without "*" here only when it is empty.
  if (first == std::string_view::npos) return g;  // empty: matches every text
  const std::size_t last = upper.rfind('*');
  g.Prefix = upper.substr(0, first);
  g.Suffix = upper.substr(last + 1);
  // "AB*C**D" gives Prefix "AB", Middle "C" and Suffix "D". The find cannot fail, since a star
  // stands at `last`; neighbouring stars add no empty piece.
  for (std::size_t at = first + 1; at < last;) {
    const std::size_t star = upper.find('*', at);
    if (star > at) g.Middle.emplace_back(upper.substr(at, star - at));
    at = star + 1;
  }
  return g;
}

bool TRuleEngine::Glob::Holds(std::string_view text) const {
  // The size test keeps Prefix and Suffix from sharing characters, so "AB*BA" does not match
  // "ABA", and keeps both HoldsAt calls in bounds.
  if (text.size() < Prefix.size() + Suffix.size() || !HoldsAt(text, 0, Prefix) ||
      !HoldsAt(text, text.size() - Suffix.size(), Suffix))
    return false;
  std::size_t at = Prefix.size();
  const std::size_t end = text.size() - Suffix.size();
  for (const std::string& piece : Middle) {
    while (at + piece.size() <= end && !HoldsAt(text, at, piece)) ++at;
    // A piece may not reach into the Suffix, and the next one starts after it, so pieces never
    // overlap.
    if (at + piece.size() > end) return false;
    at += piece.size();
  }
  return true;
}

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
  limits_.reserve(rules_.size());
  for (const TCategoryRule& rule : rules_) {
    // Rules hold UTF-8 but descriptions are stored in CP437, so patterns are converted before
    // bytes are compared.
    std::string upper = UpperOf(sys::Utf8ToCp437(rule.Pattern));
    // "*part*" is a part of the description, found as fast as a pattern without "*".
    const bool around = upper.size() >= 2 && upper.front() == '*' && upper.back() == '*' &&
                        upper.find('*', 1) == upper.size() - 1;
    if (around) upper = upper.substr(1, upper.size() - 2);
    const bool glob = !around && upper.find('*') != std::string::npos;
    // Taken before the push_back below, so a rule's id is its index in both limits_ and rules_;
    // each rule must add exactly one Limits.
    const auto id = static_cast<uint16_t>(limits_.size());
    // "**" has become empty by now and joins the globs, where it matches every text.
    if (glob || upper.empty())
      globs_.push_back(GlobOf(id, upper));
    else
      parts_.Add(upper, id);
    Limits l;
    l.Register = !rule.Register.empty();
    // Shaped as a record so that Signature puts the wanted values in the same bits as a real
    // one's. For card 3 with no type, Mask is 0xFFFF0000FF and Want 0x3000001.
    const RecordFacts wanted{
        rule.Card ? RegisterKind::Card : rule.TypeKind.value_or(RegisterKind::Checkbook),
        {},
        rule.Type,
        rule.Card.value_or(0),
        {}};
    // These three masks must follow the layout in Signature: kind in bits 0 to 7, type in 8 to 23,
    // card in 24 to 39.
    const uint64_t kind = 0xFF;
    const uint64_t type = uint64_t{0xFFFF} << 8;
    const uint64_t card = uint64_t{0xFFFF} << 24;
    if (rule.TypeKind) l.Mask |= kind | type;
    if (rule.Card) l.Mask |= kind | card;
    l.Want = Signature(wanted) & l.Mask;
    // A type of the check register for one card's transactions: no record is both.
    if (rule.Card && rule.TypeKind && *rule.TypeKind != RegisterKind::Card)
      l.Mask = l.Want = uint64_t{1} << 63;
    limits_.push_back(l);
  }
  parts_.Build();
}

void TRuleEngine::Match(std::string_view text, std::vector<uint16_t>& hits) const {
  parts_.Find(text, hits);
  for (const Glob& g : globs_) {
    if (g.Holds(text)) hits.push_back(g.Rule);
  }
  std::sort(hits.begin(), hits.end());  // rule order: the first that matches wins
}

TRuleEngine::Hits& TRuleEngine::Learn(const TDescriptionKey& key, std::string_view text) const {
  found_.clear();
  Match(Trimmed(text), found_);
  Hits h;
  // Kept as indexes because hitIds_ may move as it grows. It is only appended to, so earlier
  // ranges stay valid; a description no rule matches gets an empty range and is remembered too.
  h.Begin = static_cast<uint32_t>(hitIds_.size());
  hitIds_.insert(hitIds_.end(), found_.begin(), found_.end());
  h.End = static_cast<uint32_t>(hitIds_.size());
  h.BySignature =
      std::none_of(found_.begin(), found_.end(), [&](uint16_t k) { return limits_[k].Register; });
  return memo_.Insert(key, h);
}

int TRuleEngine::FirstMatch(const RecordFacts& facts) const {
  if (facts.Description.size() > TDescriptionKey::kMaxText) {
    std::vector<uint16_t> found;  // longer than any stored description: not remembered
    Match(Trimmed(facts.Description), found);
    // Match sorted the ids, so the first whose limits hold is the answer.
    for (const uint16_t k : found) {
      if (LimitsHold(k, Signature(facts), facts)) return k;
    }
    return -1;
  }
  const TDescriptionKey key = TDescriptionKey::Of(facts.Description);
  Hits* hits = memo_.Find(key);
  if (hits == nullptr) hits = &Learn(key, facts.Description);
  return FirstOf(*hits, facts);
}

std::string_view TRuleEngine::CategoryOf(const RecordFacts& facts, std::string_view own) const {
  // The result is a view of `own`, of the constant or of a rule inside the engine, so it must not
  // outlive its source.
  if (!own.empty()) return own;
  if (IsCardPayment(facts)) return kCardPaymentCategory;
  const int match = FirstMatch(facts);
  return match < 0 ? std::string_view()
                   : std::string_view(rules_[static_cast<std::size_t>(match)].Category);
}

}  // namespace data
