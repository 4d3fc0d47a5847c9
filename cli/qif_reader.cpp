// QIF (Quicken Interchange Format): records of one-letter fields ended by "^", in sections
// headed "!Type:...". The register sections (Bank, Cash, CCard, Oth A, Oth L) hold lines for
// a checkbook; investment sections (Invst, Port) are counted and left out; category lists,
// classes, memorized items and securities are skipped. "!Account" blocks name the account
// the sections after them belong to (a program's export of several accounts).
#include <map>
#include <string>

#include "cli/statement.h"
#include "cli/statement_category.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

enum class Section { kRegister, kInvestment, kOther };

// "!Type:Bank": the type after the colon ("!Type" alone names none).
Section SectionOf(std::string_view header, std::string& type) {
  const std::size_t colon = header.find(':');
  if (colon == std::string_view::npos) return Section::kOther;
  type = Trim(header.substr(colon + 1));
  const std::string t = Folded(type);
  if (t == "bank" || t == "cash" || t == "ccard" || t == "otha" || t == "othl")
    return Section::kRegister;
  if (t == "invst" || t == "port") return Section::kInvestment;
  return Section::kOther;
}

// An account's type ("T" of an "!Account" block, or its section's) as the account list shows
// it; investment types are marked.
std::string AccountKind(std::string_view type, bool& investment) {
  const std::string t = Folded(type);
  investment = t == "invst" || t == "port" || t == "401k403b" || t == "mutual";
  if (investment) return "investment";
  if (t == "ccard") return "credit card";
  if (t == "otha") return "other asset";
  if (t == "othl") return "other liability";
  if (t == "cash") return "cash";
  return "bank";
}

// Digits after Quicken's apostrophe: "' 0", "'0", "'05" are 2000, 2000, 2005; four are a year.
bool ApostropheYear(const std::string& digits, int& year) {
  if (digits.empty() || digits.size() == 3 || digits.size() > 4) return false;
  year = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    year = year * 10 + (c - '0');
  }
  if (digits.size() <= 2) year += 2000;
  return true;
}

// Quicken writes dates month first: "1/5/2024", " 1/ 5'24", "8/31' 0" (an apostrophe: 2000s),
// "1/5/98" and "12/19/18" (two digits: the nearest year, 1998 and 2018), "01-05-2024"; ISO
// "2024-01-05" is read too. With `dayFirst`, day and month change places.
bool ReadQifDate(std::string_view text, bool dayFirst, TDate& out) {
  std::string s;
  for (const char c : Trim(text))
    if (c != ' ') s += c;
  if (ReadDate(s, "YYYY-MM-DD", out)) return true;
  const std::string md = dayFirst ? "D/M" : "M/D";
  const std::size_t apostrophe = s.find('\'');
  if (apostrophe != std::string::npos) {
    int year = 0;
    if (!ApostropheYear(s.substr(apostrophe + 1), year)) return false;
    std::string monthDay = s.substr(0, apostrophe);
    for (char& c : monthDay)
      if (c == '.' || c == '-') c = '/';
    return ReadDate(monthDay + "/" + std::to_string(year), md + "/YYYY", out);
  }
  for (const char sep : {'/', '-', '.'}) {
    std::string m = md;
    m[1] = sep;
    m += sep;
    // Two digits are the year of their century nearest to today, as a typed date's are.
    if (ReadDate(s, m + "YYYY", out) || ReadDate(s, m + "YY", out)) return true;
  }
  return false;
}

// The register's type from our own export's category ("LService Charge"); -1 for any other.
int TypeFromCategory(std::string_view category) {
  static constexpr std::string_view kNames[] = {
      "void", "check", "cardpayment", "atmwithdrawal", "servicecharge", "other", "deposit"};
  const std::string c = Folded(category);
  for (int i = 0; i < 7; ++i)
    if (c == kNames[i]) return i;
  return -1;
}

// A category of the statement's own: "[Account]" is a transfer and "/class" a class, neither
// a category.
std::string OwnCategoryOf(std::string_view category) {
  std::string_view c = Trim(category);
  if (c.starts_with('[')) return {};
  c = Trim(c.substr(0, c.find('/')));
  return std::string(c);
}

// "C*", "Cc" (cleared) and "CX", "CR" (reconciled) are paid; "C" alone, or anything else, not.
bool PaidMark(std::string_view value) {
  const std::string_view v = Trim(value);
  return v == "*" || v == "c" || v == "C" || v == "X" || v == "x" || v == "R" || v == "r";
}

struct PendingRecord {
  int Line = 0;
  int DateLine = 0, AmountLine = 0;
  std::string Date, Amount, Payee, Memo, Number, Category, Cleared;
  bool Any = false, HasCleared = false;
};

// What the reader is in: a section, an account block, or the list of accounts between
// "!Option:AutoSwitch" and "!Clear:AutoSwitch", which names accounts without holding any.
struct QifState {
  Section section = Section::kRegister;  // a file without a header is read as a bank register
  std::string sectionType = "Bank";
  bool inAccountBlock = false;
  bool accountList = false;
  std::string accountName, accountType;  // the fields of the account block being read
  // A block of the list that a section follows at once names that section's account (the
  // desktop programs that never clear AutoSwitch write each account so).
  bool listBlockEnded = false;
  std::string listName, listType;
  int account = -1;  // the account of the sections that follow; -1: none
  std::map<std::string, int> byName;
  bool anyCleared = false;        // some record carries a "C" line: those without one are unpaid
  std::vector<bool> clearedLine;  // per line of the statement: it carries a "C" line
};

class QifReader {
 public:
  explicit QifReader(bool dayFirst) : dayFirst_(dayFirst) {}

  Statement Read(std::string_view text) {
    int lineNo = 0;
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < text.size() && st_.Ok) {
      const std::size_t end = std::min(text.find('\n', pos), text.size());
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (Trim(line).empty() || line[0] == '#') continue;  // "#": a comment some programs write
      if (line[0] == '!') {
        FinishRecord();
        Header(line);
      } else if (line[0] == '^') {
        EndOfRecord();
      } else if (s_.inAccountBlock) {
        s_.listBlockEnded = false;  // another block of the list begins
        if (line[0] == 'N') s_.accountName = Trim(line.substr(1));
        if (line[0] == 'T') s_.accountType = Trim(line.substr(1));
      } else if (s_.section != Section::kOther) {
        Field(line, lineNo);
      }
    }
    if (st_.Ok) FinishRecord();  // a last record without its "^"
    if (st_.Ok && s_.anyCleared)
      for (std::size_t i = 0; i < st_.Lines.size(); ++i)
        if (!s_.clearedLine[i]) st_.Lines[i].Paid = false;
    return std::move(st_);
  }

 private:
  void Header(std::string_view line) {
    const std::string folded = Folded(line);
    if (folded.starts_with("type")) {
      if (s_.inAccountBlock && (!s_.accountList || !s_.accountName.empty()))
        EndOfRecord();  // a block without its "^"
      s_.section = SectionOf(line, s_.sectionType);
      if (s_.listBlockEnded && s_.section != Section::kOther)
        s_.account = AccountNamed(s_.listName, s_.listType);
      s_.listBlockEnded = false;
      s_.inAccountBlock = false;
    } else if (folded == "account") {
      s_.inAccountBlock = true;
      s_.listBlockEnded = false;
      s_.accountName.clear();
      s_.accountType.clear();
    } else if (folded == "optionautoswitch") {
      s_.accountList = true;
    } else if (folded == "clearautoswitch") {
      s_.accountList = false;
      s_.inAccountBlock = false;
      s_.listBlockEnded = false;
    }
  }

  void EndOfRecord() {
    if (!s_.inAccountBlock) return FinishRecord();
    if (!s_.accountList) {
      // The block names the account of the sections after it.
      s_.account = AccountNamed(s_.accountName, s_.accountType);
      s_.inAccountBlock = false;
    } else {
      // One "!Account" heads the whole list: the block stays open for the next one.
      s_.listBlockEnded = true;
      s_.listName = s_.accountName;
      s_.listType = s_.accountType;
    }
    s_.accountName.clear();
    s_.accountType.clear();
  }

  int AccountNamed(const std::string& name, const std::string& type) {
    const auto it = s_.byName.find(name);
    if (it != s_.byName.end()) return it->second;
    StatementAccount a;
    a.Id = name;
    a.Kind = AccountKind(type, a.Investment);
    if (a.Investment) a.Found = "!Account T" + type;  // until a section of it says more
    st_.Accounts.push_back(a);
    const int index = static_cast<int>(st_.Accounts.size()) - 1;
    s_.byName.emplace(name, index);
    return index;
  }

  // The account of the current section: the one the last block named, else the file's one.
  StatementAccount& Current() {
    if (s_.account < 0) {
      StatementAccount a;
      a.Kind = AccountKind(s_.sectionType, a.Investment);
      a.Investment = false;  // named by its sections, not by a block: it holds what they hold
      st_.Accounts.push_back(a);
      s_.account = static_cast<int>(st_.Accounts.size()) - 1;
    }
    return st_.Accounts[static_cast<std::size_t>(s_.account)];
  }

  // One field of a register record. Address and splits are nothing the register keeps.
  void Field(std::string_view line, int lineNo) {
    if (!rec_.Any) rec_.Line = lineNo;
    rec_.Any = true;
    const std::string_view value = line.substr(1);
    switch (line[0]) {
      case 'D':
        rec_.Date = value;
        rec_.DateLine = lineNo;
        break;
      case 'U':  // the same amount again in newer files; T wins when both are there
        if (rec_.AmountLine != 0) break;
        [[fallthrough]];
      case 'T':
        rec_.Amount = value;
        rec_.AmountLine = lineNo;
        break;
      case 'P':
        rec_.Payee = value;
        break;
      case 'M':
        rec_.Memo = value;
        break;
      case 'N':
        rec_.Number = value;
        break;
      case 'L':
        rec_.Category = value;
        break;
      case 'C':
        rec_.Cleared = value;
        rec_.HasCleared = true;
        break;
      default:
        break;
    }
  }

  void FinishRecord() {
    PendingRecord rec = std::move(rec_);
    rec_ = {};
    if (!rec.Any) return;
    if (s_.section == Section::kInvestment) {
      StatementAccount& a = Current();
      ++a.InvestmentLines;
      a.Found = "!Type:" + s_.sectionType;
      return;
    }
    StatementLine line;
    line.Line = rec.Line;
    if (rec.DateLine == 0) return st_.Fail(rec.Line, "transaction without a date");
    if (!ReadQifDate(rec.Date, dayFirst_, line.Date))
      return st_.Fail(rec.DateLine, "date does not read: " + std::string(Trim(rec.Date)));
    if (rec.AmountLine == 0) return st_.Fail(rec.Line, "transaction without an amount");
    if (!ReadAmount(rec.Amount, line.Amount))
      return st_.Fail(rec.AmountLine, "amount does not read: " + std::string(Trim(rec.Amount)));
    line.CheckNum = ReadCheckNum(rec.Number);
    line.Kind = line.CheckNum != 0 ? BankKind::kCheck : KindFromWord(rec.Number);
    line.RegisterType = TypeFromCategory(rec.Category);
    if (line.RegisterType < 0 && !Trim(rec.Category).empty()) {
      line.Category = StatementCategory(OwnCategoryOf(rec.Category));
      st_.CategoriesGiven = true;
    }
    line.Paid = !rec.HasCleared || PaidMark(rec.Cleared);
    line.Description = DescriptionText(Trim(rec.Payee).empty() ? rec.Memo : rec.Payee);
    StatementAccount& a = Current();
    ++a.Transactions;
    line.Account = s_.account;
    s_.anyCleared = s_.anyCleared || rec.HasCleared;
    s_.clearedLine.push_back(rec.HasCleared);
    st_.Lines.push_back(std::move(line));
  }

  bool dayFirst_;
  Statement st_;
  QifState s_;
  PendingRecord rec_;
};

}  // namespace

Statement ReadQif(std::string_view text, bool dayFirst) {
  return QifReader(dayFirst).Read(text);
}

}  // namespace cli
