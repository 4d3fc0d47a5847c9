#pragma once
// The rule engine: the first rule whose pattern and limits match a record gives it its
// category. A record's own category wins over everything; a check that pays a card and a
// card's PAYMENT are card payments (a transfer) by themselves.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/categories.h"
#include "data/description_memo.h"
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
  // The same, the description given as the record stores it: its length byte and
  // `capacity` characters, with at least 24 bytes readable (a record begins so). What a
  // pass over whole registers uses; `facts.Description` is not looked at.
  int FirstMatchStored(const uint8_t* description, std::size_t capacity,
                       const RecordFacts& facts) const {
    const TDescriptionKey key = TDescriptionKey::OfStored(description, capacity);
    Hits* hits = memo_.Find(key);
    if (hits == nullptr) {
      const std::size_t n = description[0] < capacity ? description[0] : capacity;
      hits = &Learn(key, std::string_view(reinterpret_cast<const char*>(description + 1), n));
    }
    return FirstOf(*hits, facts);
  }
  // The record's category: `own` when it has one, else a card payment's, else the first
  // matching rule's; empty when none.
  std::string_view CategoryOf(const RecordFacts& facts, std::string_view own = {}) const;
  const std::vector<TCategoryRule>& Rules() const { return rules_; }

 private:
  // A "*" pattern as its literal pieces (upper case): the text begins with Prefix, ends
  // with Suffix, and holds each of Middle in order between them, the leftmost of each
  // taken first (with "*" the only wildcard, the leftmost never loses a match).
  struct Glob {
    uint16_t Rule = 0;
    std::string Prefix;
    std::string Suffix;
    std::vector<std::string> Middle;
    bool Holds(std::string_view text) const;
  };
  static Glob GlobOf(uint16_t rule, std::string_view upper);
  std::vector<TCategoryRule> rules_;
  TPartFinder parts_;        // the patterns that are a part of the description
  std::vector<Glob> globs_;  // the others, matched one by one (an empty pattern: all)
  // The rules whose pattern a description matches, in rule order: hitIds_[Begin, End).
  // Where none of them looks at the register, the answer follows from the record's
  // signature alone: the one for the last signature asked about is kept (the records of
  // one payee mostly share their type).
  struct Hits {
    uint32_t Begin = 0;
    uint32_t End = 0;
    bool BySignature = false;
    int32_t Answer = -1;
    uint64_t Signature = ~uint64_t{0};  // none: no record's signature has the top bit
  };
  // What a rule asks of a record beside its pattern: the bits of the record's signature
  // under Mask equal Want (its kind and type, its kind and card), and its register.
  struct Limits {
    uint64_t Mask = 0;
    uint64_t Want = 0;
    bool Register = false;
  };
  static uint64_t Signature(const RecordFacts& facts) {
    return static_cast<uint64_t>(facts.Kind) | uint64_t{facts.Type} << 8 |
           uint64_t{static_cast<uint16_t>(facts.Card)} << 24;
  }
  // Descriptions recur, in one register and across them: each is matched against the
  // patterns once (Learn keeps what it matched under its memo number), and only the
  // limits of the rules whose pattern it matches are checked.
  Hits& Learn(const TDescriptionKey& key, std::string_view text) const;
  void Match(std::string_view text, std::vector<uint16_t>& hits) const;
  bool LimitsHold(uint16_t rule, uint64_t signature, const RecordFacts& facts) const {
    const Limits& l = limits_[rule];
    return (signature & l.Mask) == l.Want &&
           (!l.Register || rules_[rule].Register == facts.Register);
  }
  int Walk(const Hits& h, uint64_t signature, const RecordFacts& facts) const {
    for (uint32_t at = h.Begin; at < h.End; ++at) {
      if (LimitsHold(hitIds_[at], signature, facts)) return hitIds_[at];
    }
    return -1;
  }
  int FirstOf(Hits& h, const RecordFacts& facts) const {
    const uint64_t signature = Signature(facts);
    if (!h.BySignature) return Walk(h, signature, facts);
    if (signature != h.Signature) {
      h.Answer = Walk(h, signature, facts);
      h.Signature = signature;
    }
    return h.Answer;
  }
  std::vector<Limits> limits_;  // by rule
  mutable TDescriptionMemo<Hits> memo_;
  mutable std::vector<uint16_t> hitIds_;
  mutable std::vector<uint16_t> found_;  // Match's answer, kept for its room
};

}  // namespace data
