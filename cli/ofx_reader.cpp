// OFX and QFX, version 1 (SGML) and 2 (XML), read in one pass over the tags. A file holds
// statements (bank STMTRS, card CCSTMTRS, investment INVSTMTRS), each with its account and
// its transactions; each statement becomes an account of the Statement, its STMTTRN blocks
// lines. Dates and amounts are read as written: an unreadable one refuses the file with its
// line, never becomes today or a zero.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/ofx_markup.h"
#include "cli/statement.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

using ofx::SameName;
using ofx::Tag;
using ofx::TagKind;

// The aggregates the reader follows; any other is only nesting.
enum Aggregate : uint8_t {
  kOther,
  kOfx,
  kBankStatement,
  kCardStatement,
  kInvestmentStatement,
  kTransaction,
  kPayee,
  kAccountFrom,
  kAccountTo,
  kInvestmentList,
  kStatus,
  kAggregateCount
};

Aggregate Classify(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Aggregate>, 13> kNames = {{
      {"OFX", kOfx},
      {"STMTRS", kBankStatement},
      {"CCSTMTRS", kCardStatement},
      {"INVSTMTRS", kInvestmentStatement},
      {"STMTTRN", kTransaction},
      {"PAYEE", kPayee},
      {"BANKACCTFROM", kAccountFrom},
      {"CCACCTFROM", kAccountFrom},
      {"INVACCTFROM", kAccountFrom},
      {"BANKACCTTO", kAccountTo},
      {"CCACCTTO", kAccountTo},
      {"INVACCTTO", kAccountTo},
      {"INVTRANLIST", kInvestmentList},
  }};
  for (const auto& [n, a] : kNames)
    if (SameName(name, n)) return a;
  return kOther;
}

// Classify, and the status of an answer, which only a file without a statement needs.
// Inlined by force: it runs for every tag, and a call there costs the import benchmark.
[[gnu::always_inline]] inline Aggregate AggregateOf(std::string_view name) {
  const Aggregate a = Classify(name);
  return a == kOther && name.size() == 6 && SameName(name, "STATUS") ? kStatus : a;
}

// A transaction's elements as written.
struct RawTransaction {
  int Line = 0;
  int Account = 0;  // index into Statement::Accounts
  std::string_view Type, Date, Amount, CheckNum, Name, PayeeName, Memo;
  bool HasDate = false, HasAmount = false;
};

// YYYYMMDD when the text starts with eight digits.
bool EightDigits(std::string_view text, TDate& d) {
  int v[8];
  for (std::size_t i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v[i] = text[i] - '0';
  }
  d.Year = static_cast<uint16_t>(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3]);
  d.Month = static_cast<uint16_t>(v[4] * 10 + v[5]);
  d.Day = static_cast<uint16_t>(v[6] * 10 + v[7]);
  return true;
}

// OFX dates: YYYYMMDD, then an optional time and time zone, which the register does not keep.
bool ReadOfxDate(std::string_view text, TDate& out) {
  if (text.size() < 8) return false;
  // The characters a time and a time zone are written with: digits, letters, ".[]:-+".
  static constexpr std::array<bool, 256> kTimeChars = [] {
    std::array<bool, 256> ok{};
    for (int c = 0; c < 256; ++c)
      ok[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                        (c >= 'a' && c <= 'z') || c == '.' || c == '[' ||
                                        c == ']' || c == ':' || c == '-' || c == '+';
    return ok;
  }();
  for (const char c : text.substr(8))
    if (!kTimeChars[static_cast<unsigned char>(c)]) return false;
  // Eight digits, as every bank writes them, need no pattern.
  TDate d;
  if (EightDigits(text, d)) {
    if (!IsCalendarDate(d)) return false;
    out = d;
    return true;
  }
  return ReadDate(text.substr(0, 8), "YYYYMMDD", out);
}

// TRNTYPE as the register sees it.
BankKind KindOf(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, BankKind>, 9> kKinds = {{
      {"CHECK", BankKind::kCheck},
      {"CREDIT", BankKind::kCredit},
      {"INT", BankKind::kCredit},
      {"DIV", BankKind::kCredit},
      {"DEP", BankKind::kCredit},
      {"DIRECTDEP", BankKind::kCredit},
      {"ATM", BankKind::kAtm},
      {"FEE", BankKind::kFee},
      {"SRVCHG", BankKind::kFee},
  }};
  for (const auto& [n, k] : kKinds)
    if (SameName(type, n)) return k;
  return BankKind::kUnknown;
}

// ACCTTYPE of a bank statement, as the account list shows it.
std::string BankKindName(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNames = {{
      {"CHECKING", "checking"},
      {"SAVINGS", "savings"},
      {"MONEYMRKT", "money market"},
      {"CREDITLINE", "credit line"},
      {"CD", "certificate of deposit"},
  }};
  for (const auto& [n, k] : kNames)
    if (SameName(type, n)) return std::string(k);
  return "bank";
}

// The value of an element that starts at `offset`, as the scanner reads it: up to the next
// tag, blanks at its end left off.
std::string_view ElementValueAt(std::string_view text, std::size_t offset) {
  std::string_view value = text.substr(offset, text.find('<', offset) - offset);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' ||
                            value.back() == '\n'))
    value.remove_suffix(1);
  return value;
}

// Statements for the same account (two periods of it, or a bank's repeated statement) are
// one account: its lines come in together. A line that two of them repeat (the same FITID,
// date and amount) comes in once. `fitIds` holds where each line's FITID stands in `text`
// (0: none).
void MergeSameAccounts(Statement& st, std::string_view text, const std::vector<uint32_t>& fitIds) {
  std::vector<StatementAccount> merged;
  std::map<std::pair<std::string, std::string>, int> byId;
  std::vector<int> into(st.Accounts.size());
  for (std::size_t i = 0; i < st.Accounts.size(); ++i) {
    const StatementAccount& a = st.Accounts[i];
    const auto [it, added] = byId.try_emplace({a.Id, a.Kind}, static_cast<int>(merged.size()));
    if (added || a.Id.empty()) {
      into[i] = static_cast<int>(merged.size());
      merged.push_back(a);
      continue;
    }
    StatementAccount& m = merged[static_cast<std::size_t>(it->second)];
    m.Transactions += a.Transactions;
    m.InvestmentLines += a.InvestmentLines;
    into[i] = it->second;
  }
  if (merged.size() == st.Accounts.size()) return;
  // The first statement of an account to hold a FITID keeps it; another that repeats it with
  // the same date and amount is the same transaction sent again.
  std::map<std::pair<int, std::string_view>, std::pair<int, std::size_t>> firstSeen;
  std::vector<StatementLine> kept;
  kept.reserve(st.Lines.size());
  for (std::size_t i = 0; i < st.Lines.size(); ++i) {
    StatementLine& line = st.Lines[i];
    const int from = line.Account;
    line.Account = into[static_cast<std::size_t>(from)];
    if (fitIds[i] != 0) {
      const auto [seen, first] = firstSeen.try_emplace(
          {line.Account, ElementValueAt(text, fitIds[i])}, std::pair{from, kept.size()});
      const StatementLine* earlier = first ? nullptr : &kept[seen->second.second];
      if (earlier != nullptr && seen->second.first != from && earlier->Date == line.Date &&
          earlier->Amount == line.Amount) {
        --merged[static_cast<std::size_t>(line.Account)].Transactions;
        continue;
      }
    }
    kept.push_back(std::move(line));
  }
  st.Lines = std::move(kept);
  st.Accounts = std::move(merged);
}

// A status code and message the bank sent (SONRS or a transaction's STATUS).
struct BankAnswer {
  std::string_view Code, Message;
};

// What a file holds when it holds no statement: the answers it is made of, by name.
std::string WhatItHolds(const std::vector<std::string_view>& answers) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kKinds = {{
      {"PROFRS", "the bank's profile"},
      {"ACCTINFORS", "a list of accounts"},
      {"INTRARS", "a transfer answer"},
      {"INTERRS", "a transfer answer"},
      {"WIRERS", "a wire transfer answer"},
      {"RECINTRARS", "a transfer answer"},
      {"STMTENDRS", "a closing statement without transactions"},
      {"MAILRS", "a message from the bank"},
      {"SONRS", "a sign-on"},
  }};
  // Appended piece by piece: g++ 12 at -O3 warns falsely on chains of "text" + std::string.
  std::string out;
  for (const auto& [name, kind] : kKinds)
    for (const std::string_view a : answers)
      if (SameName(a, name)) return out.append(kind).append(" (").append(name).append(")");
  if (!answers.empty()) return out.append("<").append(answers.front()).append(">");
  return "no answer of the bank at all";
}

// Deeper than any real file nests; a bound, so a file of start tags cannot grow the stack
// without end.
constexpr std::size_t kMaxDepth = 1000;
// How far down an end tag of an aggregate the reader does not follow looks for its start:
// past empty elements of version 1, which stay open, but not through the whole stack.
constexpr std::size_t kOtherReach = 64;

class OfxReader {
 public:
  explicit OfxReader(std::string_view text) : text_(text), scanner_(text) {
    // Room for the lines up front, at a guess that errs large (even a terse transaction
    // takes more than kBytesPerLine) but never past what a register holds: the lines are
    // not moved as the list grows.
    constexpr std::size_t kBytesPerLine = 128, kMostReserved = 32768;
    st_.Lines.reserve(std::min(text.size() / kBytesPerLine, kMostReserved));
  }

  Statement Read() {
    for (;;) {
      const Tag tag = scanner_.Next();
      if (tag.Kind == TagKind::kEndOfFile) break;
      if (tag.Kind == TagKind::kError) {
        st_.Fail(scanner_.LineOf(tag.Offset), "malformed OFX: " + std::string(tag.Problem));
        break;
      }
      if (firstTag_.empty()) firstTag_ = tag.Name.substr(0, 40);
      if (tag.Kind == TagKind::kEnd) {
        Close(tag);
      } else if (tag.HasValue) {
        Element(tag);
      } else {
        Open(tag);
      }
      if (!st_.Ok) break;
    }
    if (!st_.Ok) return std::move(st_);
    if (!sawOfx_) {
      const std::string held = firstTag_.empty()
                                   ? std::string("the file holds no OFX at all")
                                   : "the file holds <" + std::string(firstTag_) + "> instead";
      st_.Fail(0, "malformed OFX: no <OFX> element: " + held);
    } else if (open_[kOfx] > 0) {
      st_.Fail(0, "malformed OFX: the file ends before </OFX> (cut short?)");
    } else if (st_.Accounts.empty()) {
      NoStatement();
    }
    MergeSameAccounts(st_, text_, fitIds_);
    return std::move(st_);
  }

 private:
  struct Opened {
    Aggregate Kind;
    std::string_view Name;
  };

  // A file without a statement: the bank's refusal when it sent one, else what it holds.
  [[gnu::cold]] void NoteAnswer(std::string_view name) {
    if (name.size() > 2 && SameName(name.substr(name.size() - 2), "RS")) answers_.push_back(name);
  }

  [[gnu::cold]] void NoStatement() {
    if (!refusal_.Code.empty()) {
      std::string problem = "the bank answered " + ofx::DecodeText(refusal_.Code);
      if (!refusal_.Message.empty()) problem += ": " + ofx::DecodeText(refusal_.Message);
      return st_.Fail(0, problem + " (the file holds no statement)");
    }
    st_.Fail(0, "the file holds no statement, only " + WhatItHolds(answers_));
  }

  void Open(const Tag& tag) {
    // The answers of the message sets, for a file that turns out to hold no statement: of
    // no use once a statement is there.
    if (st_.Accounts.empty() && answers_.size() < 16) NoteAnswer(tag.Name);
    if (stack_.size() >= kMaxDepth) {
      st_.Fail(scanner_.LineOf(tag.Offset),
               "malformed OFX: tags nested deeper than " + std::to_string(kMaxDepth));
      return;
    }
    const Aggregate a = AggregateOf(tag.Name);
    // A child of INVTRANLIST is one investment transaction (BUYSTOCK, INCOME, INVBANKTRAN...).
    if (!stack_.empty() && stack_.back().Kind == kInvestmentList && account_ >= 0)
      ++st_.Accounts[static_cast<std::size_t>(account_)].InvestmentLines;
    switch (a) {
      case kOfx:
        sawOfx_ = true;
        break;
      case kBankStatement:
      case kCardStatement:
      case kInvestmentStatement:
        if (InStatement())
          return st_.Fail(scanner_.LineOf(tag.Offset), "malformed OFX: a statement inside another");
        StartAccount(a);
        break;
      case kTransaction:
        if (open_[kTransaction] > 0)
          return st_.Fail(scanner_.LineOf(tag.Offset),
                          "malformed OFX: a transaction inside another");
        // The cash lines of an investment account are investment data too: counted above.
        if (open_[kInvestmentStatement] == 0) {
          trn_ = RawTransaction{};
          fitId_ = {};
          trn_.Line = scanner_.LineOf(tag.Offset);
          // A transaction list without its statement around it: one account, named by none.
          if (!InStatement() && unnamed_ < 0) {
            StatementAccount unnamed;
            unnamed.Kind = "bank";
            st_.Accounts.push_back(unnamed);
            unnamed_ = static_cast<int>(st_.Accounts.size()) - 1;
          }
          trn_.Account = InStatement() ? account_ : unnamed_;
        }
        break;
      default:
        break;
    }
    ++open_[a];
    stack_.push_back({a, tag.Name});
  }

  void Close(const Tag& tag) {
    // An end tag closes what is open above its start tag too (SGML leaves ends out); one that
    // closes nothing open is left alone. The search is bounded: a followed aggregate is looked
    // for only when one is open (what it passes is closed, so each entry is passed once), any
    // other within a few entries of the top and never past a followed one.
    const Aggregate a = AggregateOf(tag.Name);
    if (a != kOther && open_[a] == 0) return;
    std::size_t at = stack_.size();
    for (std::size_t passed = 0; at > 0; --at, ++passed) {
      if (SameName(stack_[at - 1].Name, tag.Name)) break;
      if (a == kOther && (stack_[at - 1].Kind != kOther || passed == kOtherReach)) return;
    }
    if (at == 0) return;
    while (stack_.size() >= at && st_.Ok) Pop();
  }

  void Pop() {
    const Opened top = stack_.back();
    stack_.pop_back();
    --open_[top.Kind];
    if (top.Kind == kStatus) {
      if (refusal_.Code.empty() && !status_.Code.empty()) refusal_ = status_;
      status_ = {};
    }
    if (top.Kind == kTransaction && open_[kInvestmentStatement] == 0) FinishTransaction();
    if (top.Kind == kBankStatement || top.Kind == kCardStatement ||
        top.Kind == kInvestmentStatement)
      account_ = -1;
  }

  void Element(const Tag& tag) {
    if (open_[kStatus] > 0 && refusal_.Code.empty() && !InStatement()) {
      if (SameName(tag.Name, "CODE") && tag.Value != "0" && !tag.Value.empty())
        status_.Code = tag.Value;
      if (SameName(tag.Name, "MESSAGE")) status_.Message = tag.Value;
    }
    if (!stack_.empty() && stack_.back().Kind == kInvestmentList && account_ >= 0 &&
        !SameName(tag.Name, "DTSTART") && !SameName(tag.Name, "DTEND"))
      ++st_.Accounts[static_cast<std::size_t>(account_)].InvestmentLines;
    if (open_[kTransaction] > 0 && open_[kInvestmentStatement] == 0) {
      if (open_[kAccountTo] > 0) return;  // the other account of a transfer
      TransactionElement(tag);
    } else if (open_[kAccountFrom] > 0 && open_[kTransaction] == 0 && account_ >= 0) {
      StatementAccount& acc = st_.Accounts[static_cast<std::size_t>(account_)];
      if (SameName(tag.Name, "ACCTID") && acc.Id.empty()) acc.Id = ofx::DecodeText(tag.Value);
      if (SameName(tag.Name, "ACCTTYPE") && kind_ == kBankStatement)
        acc.Kind = BankKindName(tag.Value);
    }
  }

  void TransactionElement(const Tag& tag) {
    const auto set = [&](std::string_view name, std::string_view& field) {
      if (!SameName(tag.Name, name)) return false;
      if (field.empty()) field = tag.Value;
      return true;
    };
    if (set("DTPOSTED", trn_.Date)) {
      trn_.HasDate = trn_.HasDate || !tag.Value.empty();
    } else if (set("TRNAMT", trn_.Amount)) {
      trn_.HasAmount = trn_.HasAmount || !tag.Value.empty();
    } else if (open_[kPayee] > 0) {
      set("NAME", trn_.PayeeName);
    } else if (!set("TRNTYPE", trn_.Type) && !set("CHECKNUM", trn_.CheckNum) &&
               !set("NAME", trn_.Name) && !set("FITID", fitId_)) {
      set("MEMO", trn_.Memo);
    }
  }

  bool InStatement() const {
    return open_[kBankStatement] + open_[kCardStatement] + open_[kInvestmentStatement] > 0;
  }

  void StartAccount(Aggregate a) {
    kind_ = a;
    StatementAccount acc;
    acc.Kind = a == kCardStatement         ? "credit card"
               : a == kInvestmentStatement ? "investment"
                                           : "bank";
    acc.Investment = a == kInvestmentStatement;
    if (acc.Investment) acc.Found = "INVSTMTRS";
    st_.Accounts.push_back(acc);
    account_ = static_cast<int>(st_.Accounts.size()) - 1;
  }

  void FinishTransaction() {
    const RawTransaction& r = trn_;
    StatementLine line;
    line.Line = r.Line;
    if (!r.HasDate) return st_.Fail(r.Line, "transaction without a date (DTPOSTED)");
    if (!ReadOfxDate(r.Date, line.Date))
      return st_.Fail(r.Line, "date does not read: " + std::string(r.Date));
    if (!r.HasAmount) return st_.Fail(r.Line, "transaction without an amount (TRNAMT)");
    if (!ReadAmount(r.Amount, line.Amount))
      return st_.Fail(r.Line, "amount does not read: " + std::string(r.Amount));
    line.Kind = KindOf(r.Type);
    line.CheckNum = ReadCheckNum(r.CheckNum);
    const std::string_view name = !Trim(r.Name).empty() ? r.Name : r.PayeeName;
    const std::string_view text = !Trim(name).empty() ? name : r.Memo;
    line.Description =
        ofx::PlainText(text) ? DescriptionText(text) : DescriptionText(ofx::DecodeText(text));
    line.Account = r.Account;
    ++st_.Accounts[static_cast<std::size_t>(r.Account)].Transactions;
    st_.Lines.push_back(std::move(line));
    // Where its FITID stands, 4 bytes a line: a statement is far below 4 GiB.
    const std::size_t at =
        fitId_.empty() ? 0 : static_cast<std::size_t>(fitId_.data() - text_.data());
    fitIds_.push_back(at <= UINT32_MAX ? static_cast<uint32_t>(at) : 0);
  }

  std::string_view text_;
  ofx::Scanner scanner_;
  Statement st_;
  std::vector<Opened> stack_;
  std::array<int, kAggregateCount> open_{};
  bool sawOfx_ = false;
  int account_ = -1;  // the statement being read
  int unnamed_ = -1;  // the account of transactions outside any statement
  Aggregate kind_ = kOther;
  RawTransaction trn_;
  std::string_view fitId_;                 // of the transaction being read
  std::vector<uint32_t> fitIds_;           // where each line's FITID stands in the text
  std::string_view firstTag_;              // the first tag of the file, for one that is no OFX
  std::vector<std::string_view> answers_;  // the names of the answers (...RS) the file holds
  BankAnswer status_;                      // the STATUS being read
  BankAnswer refusal_;                     // the first non-zero status code, with its message
};

}  // namespace

Statement ReadOfx(std::string_view text) {
  return OfxReader(text).Read();
}

}  // namespace cli
