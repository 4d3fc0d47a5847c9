/*
 * Narrows a statement to one account's lines, or refuses with an exit status and a message.
 * PickAccount resolves the wanted text through Matching, turns down investment accounts, and
 * changes the statement only after those checks, so a refusal leaves it as read. The other helpers
 * build the message text. Statement::Accounts is not trimmed, so StatementLine::Account stays a
 * valid index into it.
 */
#include "cli/statement_accounts.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

// Appends the pieces (g++ 12 at -O3 warns falsely on chains of "text" + std::string).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

std::string Plural(int n, std::string_view what) {
  return Join({std::to_string(n), " ", what, n == 1 ? "" : "s"});
}

// The id comes from the statement file, so ShownText turns control characters and bytes that are
// not UTF-8 into \x escapes before they reach a message.
std::string Shown(const StatementAccount& a) {
  return a.Id.empty() ? "(no name)" : ShownText(a.Id);
}

// "0001234  checking  6 transactions" for the list of a statement's accounts.
std::string Listed(const StatementAccount& a) {
  std::string line =
      Join({"  ", Shown(a), "  ", a.Kind, "  ", Plural(a.Transactions, "transaction")});
  if (a.InvestmentLines > 0) line += Join({", ", Plural(a.InvestmentLines, "investment line")});
  return line;
}

std::string Listing(const Statement& st) {
  std::string out;
  for (const StatementAccount& a : st.Accounts) {
    out += '\n';
    out += Listed(a);
  }
  return out;
}

// The accounts' numbers and names on one line: "0001234, 98765, Savings".
std::string Names(const Statement& st) {
  std::string out;
  for (const StatementAccount& a : st.Accounts) {
    if (!out.empty()) out += ", ";
    out += Shown(a);
  }
  return out;
}

// Upper case, for names typed without regard to case.
std::string Upper(std::string_view s) {
  // ASCII letters alone change; the bytes of accented letters stay, so those must be typed in the
  // same case.
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string Digits(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// The accounts `wanted` names: the one whose number or name it is; else, for digits, those
// whose number ends with them.
std::vector<std::size_t> Matching(const Statement& st, const std::string& wanted) {
  std::vector<std::size_t> exact, ending;
  const std::string key = Upper(Trim(wanted));
  // Blank text gives an empty key, which counts as no digits; otherwise ends_with("") would match
  // each account that has an id.
  const bool digits = !key.empty() && Digits(key) == key;
  for (std::size_t i = 0; i < st.Accounts.size(); ++i) {
    const std::string id = Upper(Trim(st.Accounts[i].Id));
    if (id.empty()) continue;
    if (id == key) exact.push_back(i);
    // Punctuation in the id is ignored here: "12-345" becomes "12345", so the key "2345" finds it.
    if (digits && Digits(id).ends_with(key)) ending.push_back(i);
  }
  // An exact match wins: with accounts "123" and "99123", "123" picks the first alone. Two equal
  // ids both come back, and the caller refuses them as ambiguous.
  return exact.empty() ? ending : exact;
}

AccountChoice Refused(int code, std::string problem) {
  return {code, std::move(problem)};
}

std::string InvestmentProblem(const StatementAccount& a) {
  return Join({"investment account ", Shown(a), " (", a.Found, ", ",
               Plural(a.InvestmentLines, "investment transaction"),
               "): a checkbook takes bank and card accounts only"});
}

}  // namespace

AccountChoice PickAccount(Statement& st, const std::string& wanted) {
  if (st.Accounts.empty()) {
    if (wanted.empty()) return {};
    return Refused(kExitUsage, "--account needs an OFX or QIF statement, which names accounts");
  }
  // Stays 0 when no account is asked for and the statement has just one.
  std::size_t chosen = 0;
  if (wanted.empty()) {
    if (st.Accounts.size() > 1)
      return Refused(
          kExitFailure,
          Join({"the statement holds ", Plural(static_cast<int>(st.Accounts.size()), "account"),
                "; import one at a time with --account ID (its number, its last "
                "digits or its name)",
                Listing(st)}));
  } else {
    const std::vector<std::size_t> found = Matching(st, wanted);
    if (found.empty())
      return Refused(kExitUsage, Join({"--account ", wanted,
                                       " matches no account of the statement (", Names(st), ")"}));
    if (found.size() > 1)
      return Refused(kExitUsage, Join({"--account ", wanted, " matches ",
                                       Plural(static_cast<int>(found.size()), "account"),
                                       " of the statement (", Names(st), "); give more digits"}));
    chosen = found.front();
  }
  const StatementAccount& a = st.Accounts[chosen];
  // An account not marked as investment is still refused when investment lines are all it holds;
  // one with bank lines too goes through, and its investment lines are just counted.
  if (a.Investment || (a.Transactions == 0 && a.InvestmentLines > 0))
    return Refused(kExitFailure, InvestmentProblem(a));
  int leftOut = 0;
  // The chosen account's own investment lines are part of this sum.
  for (const StatementAccount& other : st.Accounts) leftOut += other.InvestmentLines;
  st.InvestmentLinesLeftOut = leftOut;
  const int keep = static_cast<int>(chosen);
  // Compares indexes, not ids, so two accounts with the same id or none are kept apart.
  std::erase_if(st.Lines, [keep](const StatementLine& l) { return l.Account != keep; });
  return {};
}

}  // namespace cli
