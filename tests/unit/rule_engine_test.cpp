// The rule engine remembers what each description matched and takes the description from
// the record's bytes: its answers against a plain reading of the rules (each rule in order,
// its pattern matched on its own, its limits checked), asked again and again, in any order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/card_trans_file.h"
#include "data/category_rules.h"
#include "data/description_memo.h"
#include "data/part_finder.h"
#include "sys/cp437.h"

namespace {

using data::RecordFacts;
using data::RegisterKind;
using data::TCategoryRule;

int PlainFirstMatch(const std::vector<TCategoryRule>& rules, const RecordFacts& f) {
  for (std::size_t k = 0; k < rules.size(); ++k) {
    const TCategoryRule& r = rules[k];
    if (!data::PatternMatches(sys::Utf8ToCp437(r.Pattern), f.Description)) continue;
    if (!r.Register.empty() && r.Register != f.Register) continue;
    if (r.TypeKind && (*r.TypeKind != f.Kind || r.Type != f.Type)) continue;
    if (r.Card && (f.Kind != RegisterKind::Card || *r.Card != f.Card)) continue;
    return static_cast<int>(k);
  }
  return -1;
}

// The first 24 bytes of a record holding `text` as its description: the length byte, the
// characters, and past them bytes that carry no meaning.
std::array<uint8_t, 24> Stored(std::string_view text, uint8_t noise) {
  std::array<uint8_t, 24> rec{};
  rec.fill(noise);
  rec[0] = static_cast<uint8_t>(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) rec[1 + k] = static_cast<uint8_t>(text[k]);
  return rec;
}

std::string RandomText(std::mt19937& random, std::size_t n, const char* letters) {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += letters[random() % std::strlen(letters)];
  return s;
}

TCategoryRule Rule(std::string category, std::string pattern) {
  TCategoryRule r;
  r.Category = std::move(category);
  r.Pattern = std::move(pattern);
  return r;
}

RecordFacts Facts(RegisterKind kind, std::string_view text, uint16_t type, int16_t card,
                  std::string_view reg) {
  RecordFacts f;
  f.Kind = kind;
  f.Description = text;
  f.Type = type;
  f.Card = card;
  f.Register = reg;
  return f;
}

// Asks `engine` about `f` both ways and checks both against the plain reading.
void ExpectPlain(const data::TRuleEngine& engine, const std::vector<TCategoryRule>& rules,
                 const RecordFacts& f, uint8_t noise) {
  const int want = PlainFirstMatch(rules, f);
  EXPECT_EQ(engine.FirstMatch(f), want) << f.Description << " type " << f.Type;
  if (f.Description.size() <= 20) {
    const std::array<uint8_t, 24> rec = Stored(f.Description, noise);
    EXPECT_EQ(engine.FirstMatchStored(rec.data(), 20, f), want)
        << f.Description << " type " << f.Type;
  }
}

std::vector<TCategoryRule> MixedRules() {
  TCategoryRule fuel = Rule("Car:Fuel", "shell*");
  fuel.Card = 1;
  TCategoryRule cash = Rule("Cash", "*");
  cash.TypeKind = RegisterKind::Checkbook;
  cash.Type = 3;
  TCategoryRule salary = Rule("Income:Salary", "acme");
  salary.Register = "WORK.CKB";
  TCategoryRule cardFee = Rule("Bank:Fees", "*fee");
  cardFee.TypeKind = RegisterKind::Card;
  cardFee.Type = 4;
  TCategoryRule never = Rule("Never", "market");  // a check type for one card: no record
  never.TypeKind = RegisterKind::Checkbook;
  never.Type = 1;
  never.Card = 0;
  TCategoryRule workMarket = Rule("Food:Work", "MARKET");
  workMarket.Register = "WORK.CKB";
  workMarket.TypeKind = RegisterKind::Checkbook;
  workMarket.Type = 1;
  return {never,
          fuel,
          cash,
          salary,
          cardFee,
          workMarket,
          Rule("Food:Groceries", "market"),
          Rule("Food", "mark"),
          Rule("Home", "h*d*pot"),
          Rule("Home:Rent", "*rent"),
          Rule("Letters", "a*b*c"),
          Rule("Cafe", "café"),
          Rule("Car", "shell"),
          Rule("Anything", "**")};
}

TEST(RuleEngineFastPaths, AgreeWithThePlainFirstMatch) {
  const std::vector<TCategoryRule> rules = MixedRules();
  const data::TRuleEngine engine(rules);
  const char* const texts[] = {"SUPERMARKET 12      ",
                               "Bookmark",
                               "HOME DEPOT 7",
                               "home depot  ",
                               "hardware depots",
                               "HD POT",
                               "hid a pot",
                               "SHELL",
                               "shell 44",
                               "ACME CORP",
                               "OAK ST RENT",
                               "RENT CHECK",
                               "ABC",
                               "a-b-c",
                               "aXbYcZ",
                               "AXC",
                               "HAPOT",
                               "cab",
                               "CAF\x82 ROMA",
                               "caf\x82",
                               "CAF\x90",
                               "ANNUAL FEE",
                               "",
                               "   ",
                               "market",
                               "MARKET #0441"};
  for (int round = 0; round < 3; ++round) {  // the second and third time: remembered
    for (const char* t : texts) {
      for (const RegisterKind kind : {RegisterKind::Checkbook, RegisterKind::Card}) {
        for (uint16_t type = 0; type < 7; ++type) {
          for (const int16_t card : {int16_t{0}, int16_t{1}}) {
            for (const char* reg : {"HOME.CKB", "WORK.CKB", "CARDTRAN.CRD"}) {
              const RecordFacts f =
                  Facts(kind, t, type, kind == RegisterKind::Card ? card : int16_t{0}, reg);
              ExpectPlain(engine, rules, f, static_cast<uint8_t>(round * 0x55));
            }
          }
        }
      }
    }
  }
  // The category as the reports give it: the own one first, then a card payment, then the
  // first rule.
  const RecordFacts visa = Facts(RegisterKind::Checkbook, "market", 2, 0, "HOME.CKB");
  EXPECT_EQ(engine.CategoryOf(visa), data::kCardPaymentCategory);
  EXPECT_EQ(engine.CategoryOf(visa, "Gifts"), "Gifts");
  const RecordFacts payment = Facts(RegisterKind::Card, "shell", ttPayment, 1, "CARDTRAN.CRD");
  EXPECT_EQ(engine.CategoryOf(payment), data::kCardPaymentCategory);
  EXPECT_EQ(engine.CategoryOf(Facts(RegisterKind::Card, "shell", 0, 1, "CARDTRAN.CRD")),
            "Car:Fuel");
}

// Random rules and texts of few letters, so that patterns and texts meet often; each text
// asked with changing types, cards and registers, and more texts than the memo's first
// table holds.
TEST(RuleEngineFastPaths, AgreeOnRandomRulesAndTexts) {
  std::mt19937 random(28);
  const auto text = [&](std::size_t n, const char* letters) {
    return RandomText(random, n, letters);
  };
  for (int round = 0; round < 4; ++round) {
    std::vector<TCategoryRule> rules;
    for (int k = 0; k < 40; ++k) {
      TCategoryRule r = Rule("C" + std::to_string(k), text(1 + random() % 6, "abAB*c "));
      if (r.Pattern.find_first_not_of(' ') == std::string::npos) r.Pattern = "a";
      if (random() % 5 == 0) r.Register = random() % 2 ? "HOME.CKB" : "CARDTRAN.CRD";
      if (random() % 5 == 0) {
        r.TypeKind = random() % 2 ? RegisterKind::Checkbook : RegisterKind::Card;
        r.Type = static_cast<uint16_t>(random() % 3);
      }
      if (random() % 6 == 0) r.Card = static_cast<int16_t>(random() % 2);
      rules.push_back(r);
    }
    const data::TRuleEngine engine(rules);
    std::vector<std::string> texts;
    texts.reserve(600);
    for (int k = 0; k < 600; ++k) texts.push_back(text(random() % 21, "abcABC "));
    for (int ask = 0; ask < 3000; ++ask) {
      const std::string& t = texts[random() % texts.size()];
      const auto kind = random() % 3 == 0 ? RegisterKind::Card : RegisterKind::Checkbook;
      const RecordFacts f = Facts(
          kind, t, static_cast<uint16_t>(random() % 3),
          kind == RegisterKind::Card ? static_cast<int16_t>(random() % 2) : int16_t{0},
          kind == RegisterKind::Card ? "CARDTRAN.CRD" : (random() % 2 ? "HOME.CKB" : "B.CKB"));
      ExpectPlain(engine, rules, f, static_cast<uint8_t>(random()));
    }
  }
}

// A key holds the text and its length, nothing past it: a record's stored bytes and the
// same text given as such make the same key; other texts make other keys.
TEST(DescriptionKeys, AreTheTextAndItsLengthOnly) {
  const std::string texts[] = {"",
                               "A",
                               "AB",
                               std::string("AB\0", 3),
                               "AB ",
                               "SAFEWAY #0441",
                               "SAFEWAY #0442",
                               "12345678901234567890",
                               "12345678901234567891"};
  for (const std::string& t : texts) {
    const data::TDescriptionKey key = data::TDescriptionKey::Of(t);
    for (const uint8_t noise : {uint8_t{0}, uint8_t{0xFF}, uint8_t{'A'}}) {
      const std::array<uint8_t, 24> rec = Stored(t, noise);
      EXPECT_EQ(data::TDescriptionKey::OfStored(rec.data(), 20), key) << t;
    }
    for (const std::string& other : texts) {
      if (other != t) {
        EXPECT_FALSE(data::TDescriptionKey::Of(other) == key) << t << "/" << other;
      }
    }
  }
  // A length byte past the capacity holds the capacity's characters.
  std::array<uint8_t, 24> rec = Stored("12345678901234567890", 'x');
  rec[0] = 200;
  EXPECT_EQ(data::TDescriptionKey::OfStored(rec.data(), 20),
            data::TDescriptionKey::Of("12345678901234567890"));
}

// The finder's table and its sparse links (past the table's limit) find what a search for
// each part finds, the letters of the text in any case.
TEST(PartFinder, TableAndLinksFindTheSameInAnyCase) {
  std::mt19937 random(9);
  const auto text = [&](std::size_t n, const char* letters) {
    return RandomText(random, n, letters);
  };
  const auto upper = [](std::string s) {
    for (char& c : s) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
  };
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> parts;
    data::TPartFinder table;
    data::TPartFinder links(0);
    for (uint16_t id = 0; id < 25; ++id) {
      parts.push_back(text(1 + random() % 4, "AaBb#\x82"));
      table.Add(parts.back(), id);
      links.Add(parts.back(), id);
    }
    table.Build();
    links.Build();
    for (int t = 0; t < 30; ++t) {
      const std::string s = text(random() % 21, "aAbB#\x82 ");
      std::vector<uint16_t> want;
      for (std::size_t id = 0; id < parts.size(); ++id) {
        if (upper(s).find(upper(parts[id])) != std::string::npos)
          want.push_back(static_cast<uint16_t>(id));
      }
      std::vector<uint16_t> byTable;
      std::vector<uint16_t> byLinks;
      table.Find(s, byTable);
      links.Find(s, byLinks);
      EXPECT_EQ(byTable, want) << s;
      EXPECT_EQ(byLinks, want) << s;
    }
  }
}

}  // namespace
