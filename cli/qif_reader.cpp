// QIF (Quicken Interchange Format): records of one-letter fields ended by "^", in sections
// headed "!Type:...". Only the register sections (Bank, Cash, CCard, Oth A, Oth L) hold
// lines for a checkbook; category lists, classes, memorized items and account blocks are
// skipped.
#include <string>

#include "cli/statement.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

bool IsRegisterSection(std::string_view header) {
  // "!Type:Bank": the type after the colon ("!Type" alone names none).
  const std::size_t colon = header.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string type = Folded(header.substr(colon + 1));
  return type == "bank" || type == "cash" || type == "ccard" || type == "otha" || type == "othl";
}

// Quicken writes dates month first: "1/5/2024", " 1/ 5'24" (an apostrophe: 2000s), "1/5/98"
// (a slash and two digits: 1900s), "01-05-2024"; ISO "2024-01-05" is read too.
bool ReadQifDate(std::string_view text, TDate& out) {
  std::string s;
  for (const char c : Trim(text))
    if (c != ' ') s += c;
  if (ReadDate(s, "YYYY-MM-DD", out)) return true;
  const std::size_t apostrophe = s.find('\'');
  if (apostrophe != std::string::npos) {
    TDate d;
    const std::string year = s.substr(apostrophe + 1);
    const std::string monthDay = s.substr(0, apostrophe);
    if (year.size() == 2 && ReadDate(monthDay + "/20" + year, "M/D/YYYY", d)) {
      out = d;
      return true;
    }
    return year.size() == 4 && ReadDate(monthDay + "/" + year, "M/D/YYYY", out);
  }
  for (const char sep : {'/', '-', '.'}) {
    const std::string m = std::string("M") + sep + "D" + sep;
    if (ReadDate(s, m + "YYYY", out)) return true;
    TDate d;
    if (ReadDate(s, m + "YY", d)) {
      d.Year = static_cast<uint16_t>(d.Year - 100);  // "YY" reads 20YY; Quicken's slash means 19YY
      out = d;
      return true;
    }
  }
  return false;
}

struct PendingRecord {
  int Line = 0;
  int DateLine = 0, AmountLine = 0;
  std::string Date, Amount, Payee, Memo, Number;
  bool Any = false;
};

void Finish(PendingRecord& rec, Statement& st) {
  if (!rec.Any) return;
  StatementLine line;
  line.Line = rec.Line;
  if (rec.DateLine == 0) return st.Fail(rec.Line, "transaction without a date");
  if (!ReadQifDate(rec.Date, line.Date))
    return st.Fail(rec.DateLine, "date does not read: " + std::string(Trim(rec.Date)));
  if (rec.AmountLine == 0) return st.Fail(rec.Line, "transaction without an amount");
  if (!ReadAmount(rec.Amount, line.Amount))
    return st.Fail(rec.AmountLine, "amount does not read: " + std::string(Trim(rec.Amount)));
  line.CheckNum = ReadCheckNum(rec.Number);
  line.Kind = line.CheckNum != 0 ? BankKind::kCheck : KindFromWord(rec.Number);
  line.Description = DescriptionText(Trim(rec.Payee).empty() ? rec.Memo : rec.Payee);
  st.Lines.push_back(line);
}

// Which sections and blocks the reader is in.
struct QifSection {
  bool inRegister = true;  // a file without a header is read as a bank register
  bool inAccountBlock = false;
  bool accountList = false;  // between "!Option:AutoSwitch" and "!Clear:AutoSwitch"
};

// A "!" line: a section header, an account block, or the bounds of an account list.
void EnterHeader(std::string_view line, QifSection& section) {
  const std::string header = Folded(line.substr(0, std::min<std::size_t>(line.size(), 6)));
  const std::string folded = Folded(line);
  if (header == "type") {
    std::string lower;
    for (const char c : line) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    section.inRegister = IsRegisterSection(lower);
    section.inAccountBlock = false;
  } else if (folded == "account") {
    section.inAccountBlock = true;
  } else if (folded == "optionautoswitch") {
    section.accountList = true;
  } else if (folded == "clearautoswitch") {
    section.accountList = false;
    section.inAccountBlock = false;
  }
}

// One field of a register record. Cleared status, category, address and splits are nothing
// the register keeps.
void ReadField(std::string_view line, int lineNo, PendingRecord& rec) {
  if (!rec.Any) rec.Line = lineNo;
  rec.Any = true;
  const std::string_view value = line.substr(1);
  switch (line[0]) {
    case 'D':
      rec.Date = value;
      rec.DateLine = lineNo;
      break;
    case 'U':  // the same amount again in newer files; T wins when both are there
      if (rec.AmountLine != 0) break;
      [[fallthrough]];
    case 'T':
      rec.Amount = value;
      rec.AmountLine = lineNo;
      break;
    case 'P':
      rec.Payee = value;
      break;
    case 'M':
      rec.Memo = value;
      break;
    case 'N':
      rec.Number = value;
      break;
    default:
      break;
  }
}

}  // namespace

Statement ReadQif(std::string_view text) {
  Statement st;
  PendingRecord rec;
  QifSection section;
  int lineNo = 0;
  std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < text.size() && st.Ok) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty()) continue;
    if (line[0] == '!') {
      Finish(rec, st);
      rec = {};
      EnterHeader(line, section);
    } else if (line[0] == '^') {
      if (section.inAccountBlock)
        section.inAccountBlock = section.accountList;
      else if (section.inRegister)
        Finish(rec, st);
      rec = {};
    } else if (section.inRegister && !section.inAccountBlock) {
      ReadField(line, lineNo, rec);
    }
  }
  if (st.Ok) Finish(rec, st);  // a last record without its "^"
  return st;
}

}  // namespace cli
