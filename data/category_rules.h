#pragma once
// The rule engine: the first rule whose pattern and limits match a record gives it its
// category. A record's own category wins over everything; a check that pays a card and a
// card's PAYMENT are card payments (a transfer) by themselves.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/categories.h"
#include "data/part_finder.h"

namespace data {

// What the rules look at in one record.
struct RecordFacts {
  RegisterKind Kind = RegisterKind::Checkbook;
  std::string_view Description;  // CP437 bytes as stored
  uint16_t Type = 0;
  int16_t Card = 0;           // card register only
  std::string_view Register;  // the register's file name
};

// Whether `pattern` (CP437) matches `description`: without "*" a part of it, with "*" the
// whole of it, "*" standing for any run of characters; letters in any case. Trailing
// blanks of the description do not count.
bool PatternMatches(std::string_view pattern, std::string_view description);

// Whether the record is a card payment: paying a card is not spending.
bool IsCardPayment(const RecordFacts& facts);

class TRuleEngine {
 public:
  explicit TRuleEngine(std::vector<TCategoryRule> rules);

  // The position of the first rule that matches, -1 when none does.
  int FirstMatch(const RecordFacts& facts) const;
  // The record's category: `own` when it has one, else a card payment's, else the first
  // matching rule's; empty when none.
  std::string_view CategoryOf(const RecordFacts& facts, std::string_view own = {}) const;
  const std::vector<TCategoryRule>& Rules() const { return rules_; }

 private:
  struct Compiled {
    std::string pattern;  // CP437, upper case
    bool glob = false;
  };
  std::vector<TCategoryRule> rules_;
  std::vector<Compiled> compiled_;
  TPartFinder parts_;            // the patterns that are a part of the description
  std::vector<uint16_t> globs_;  // the others, matched one by one
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // Descriptions recur, in one register and across them: each is matched against the
  // patterns once, and only the limits of the rules whose pattern it matches are checked.
  const std::vector<uint16_t>& PatternMatches(std::string_view text) const;
  mutable std::unordered_map<std::string, std::vector<uint16_t>, TextHash, std::equal_to<>> memo_;
};

}  // namespace data
