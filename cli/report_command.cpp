// `tallywick report categories` and `tallywick rules`.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sstream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/journal_check.h"
#include "cli/register_files.h"
#include "cli/statement_fields.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "data/spending.h"
#include "data/spending_text.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/path_names.h"

namespace cli {

namespace {

// ReportMonths counts back the same twelve months, as `last - 11`, when only an end is given;
// change both together.
constexpr int kDefaultMonths = 12;

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: say "hi" is written as "say ""hi""".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The amount's leading blanks are cut so that the CSV cell starts with the number itself.
std::string Cents(double v) {
  std::string s = AmountStr(v, 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// Heading rows write no line of their own: each sets the kind that the rows below it repeat in
// their first column. This relies on the table keeping every heading ahead of its rows.
// Uncategorized rows get an empty kind, whatever heading came last.
void WriteCsv(const data::TSpendingTable& table, std::ostream& out) {
  out << "kind,category";
  for (const data::TMonthKey& m : table.Months)
    out << ',' << IntStr(m.Year, 4) << '-' << (m.Month < 10 ? "0" : "") << m.Month;
  out << ",total\r\n";
  std::string kind;
  for (const data::TSpendingRow& row : table.Rows) {
    if (row.Heading) {
      kind = row.Label;
      continue;
    }
    out << CsvCell(row.Category == data::kUncategorized ? "" : kind) << ','
        << CsvCell(row.Category);
    for (const double c : row.Cells) out << ',' << Cents(c);
    out << ',' << Cents(row.Total) << "\r\n";
  }
}

// The months from the range's start to its end, where they are given; else the latest.
std::vector<data::TMonthKey> ReportMonths(const Options& o, const data::TBooks& books) {
  std::vector<data::TMonthKey> latest = data::LatestMonths(books, kDefaultMonths);
  if (!o.HasFrom && !o.HasTo) return latest;
  const TDateRange& r = o.Range;
  // Months are counted as year * 12 + month - 1, so that steps across a new year are plain
  // arithmetic. An end of March 2024 is 24290; with no start given, the first is 24279, which the
  // loop turns back into April 2023. The clamp keeps a month outside 1 to 12 from spilling into a
  // neighbouring year. Without an end, the latest month in the books serves; with no months there
  // either, last is -1 and the list comes out empty.
  const int last = o.HasTo          ? r.EndYear * 12 + std::clamp<int>(r.EndMonth, 1, 12) - 1
                   : latest.empty() ? -1
                                    : latest.back().Year * 12 + latest.back().Month - 1;
  int first = o.HasFrom ? r.StartYear * 12 + std::clamp<int>(r.StartMonth, 1, 12) - 1 : last - 11;
  // Counting both ends, last - 1199 to last is 1200 months. The start is moved up and the end
  // kept.
  first = std::max(first, last - 1199);  // a hundred years at most
  std::vector<data::TMonthKey> months;
  for (int m = first; m <= last && m >= 0; ++m)
    months.push_back({static_cast<uint16_t>(m / 12), static_cast<uint16_t>(m % 12 + 1)});
  return months;
}

// The registers as they stood after the last finished change, read without their locks, so
// the report is whole while the screens hold the books; false, said, when they kept changing.
bool CopyRegisters(const std::vector<data::TBookRegister>& regs,
                   std::vector<store::SnapshotFile>& copies, std::ostream& err) {
  // One copy per register, in the order of `regs`; ReadBooks is given both lists.
  for (const data::TBookRegister& r : regs) copies.push_back({r.Path, 0, {}});
  if (store::TakeSnapshot(copies, JournalFolderOf(CardTransFileName())) == 0) return true;
  err << "tallywick: " << DataDir
      << ": the books kept changing while they were read; nothing reported\n";
  return false;
}

}  // namespace

int RunReport(const Options& o, std::ostream& out, std::ostream& err) {
  // This setting outlasts the call, so each return before the books are read has to switch it off
  // again. A new early exit in that stretch must do the same.
  store::SetReadingOnly(true);
  const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
  for (const std::string& p : lists.Problems) err << "tallywick: " << p << "\n";
  std::vector<data::TBookRegister> regs = data::BookRegisters(DataDir);
  if (!o.Register.empty()) {
    std::string want = o.Register;
    if (want.find('.') == std::string::npos) want += ".CKB";
    // Names are compared without folder or case, so "house" keeps HOUSE.CKB and drops the rest.
    std::erase_if(regs, [&](const data::TBookRegister& r) {
      return Folded(r.Name) != Folded(sys::BaseName(want));
    });
    if (regs.empty()) {
      err << "tallywick: " << o.Register << ": no such register in " << DataDir << "\n";
      store::SetReadingOnly(false);
      return kExitFailure;
    }
  }
  std::vector<store::SnapshotFile> copies;
  if (!CopyRegisters(regs, copies, err)) {
    store::SetReadingOnly(false);
    return kExitFailure;
  }
  const TDateRange& range = o.Range;
  const data::TBooks books =
      data::ReadBooks(regs, copies, data::TRuleEngine(lists.Rules),
                      {.List = false,
                       .First = data::BookDate(range.StartYear, range.StartMonth, range.StartDay),
                       .Last = data::BookDate(range.EndYear, range.EndMonth, range.EndDay)});
  // From here on the report works from what ReadBooks returned. Notices go to `err`, apart from
  // the table on `out`, so redirected CSV holds only rows.
  store::SetReadingOnly(false);
  for (const std::string& n : books.Notices) err << "tallywick: " << n << "\n";
  const data::TSpendingTable table = data::BuildSpending(books, lists, ReportMonths(o, books));
  if (o.ReportCsv) {
    WriteCsv(table, out);
    return kExitOk;
  }
  // The text report is made in code page 437, the character set of the DOS screen, and is
  // converted to UTF-8 for output.
  out << sys::Cp437ToUtf8(SpendingHeading(table)) << "\n";
  for (const TSpendingLine& l : SpendingLines(table)) out << sys::Cp437ToUtf8(l.Text) << "\n";
  return kExitOk;
}

namespace {

// Saves the complete list, not a single change, so callers pass every rule that is to remain. The
// history is opened first; if that fails, the rules are not touched.
int SaveRulesStep(const std::vector<data::TCategoryRule>& rules, const std::string& label,
                  std::ostream& err) {
  if (!OpenUndoHistory(err, true)) return kExitFailure;
  // Must stay a named variable: it has to live until SaveRules has returned, and a temporary would
  // be gone before the save began.
  const store::StepLabel step(label);
  std::string why;
  if (const int code = data::SaveRules(DataDir, rules, why); code != 0) {
    err << "tallywick: " << DataDir << "/" << data::kRulesName << ": "
        << (why.empty() ? OpenProblem(code) : why) << "; nothing was changed\n";
    return kExitFailure;
  }
  return kExitOk;
}

// The file at `path` up to `most` bytes; false when it cannot be opened or a read fails (a
// folder opens, but reading it fails: never taken for an empty file).
bool ReadUpTo(const std::string& path, std::size_t most, std::string& text) {
  // O_NOCTTY keeps a terminal given as the path from becoming the controlling terminal of the
  // process.
  const int fd = sys::Os().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  text.assign(most, '\0');
  std::size_t had = 0;
  ssize_t n = 1;
  while (had < most && n != 0) {
    n = sys::Os().Read(fd, text.data() + had, most - had);
    // An interrupted read is tried again. Any other error leaves n negative, which is how the last
    // line tells a failure from the end of the file (n is 0) or a full buffer (n is positive).
    if (n < 0 && errno != EINTR) break;
    if (n > 0) had += static_cast<std::size_t>(n);
  }
  sys::Os().Close(fd);
  text.resize(had);
  return n >= 0;
}

int ImportRules(const std::string& path, std::ostream& err) {
  std::string text;
  // One byte over the limit is asked for, so a file of exactly the limit passes and a longer one
  // shows itself without being read to its end.
  if (!ReadUpTo(path, data::kMaxListFileBytes + 1, text)) {
    err << "tallywick: " << path << ": cannot be read\n";
    return kExitFailure;
  }
  if (text.size() > data::kMaxListFileBytes) {
    err << "tallywick: " << path << ": longer than a rules file can be; nothing was changed\n";
    return kExitFailure;
  }
  std::vector<data::ListProblem> problems;
  const std::vector<data::TCategoryRule> rules = data::ParseRules(text, problems);
  for (const data::ListProblem& p : problems)
    err << "tallywick: " << path << " line " << p.Line << ": " << p.Why << "\n";
  // One bad line refuses the whole file, but only after every problem has been listed. A file that
  // passes replaces the present rules; it is not added to them.
  if (!problems.empty()) {
    err << "tallywick: nothing was changed\n";
    return kExitFailure;
  }
  return SaveRulesStep(rules, "Import the rules of " + sys::BaseName(path), err);
}

}  // namespace

// Words[0] is the command. The caller must supply Words[1] for import and remove, and Words[1] and
// Words[2] for add, which is what remains once the other four are ruled out. Arguments that are
// not accepted end with kExitUsage, a failed read or save with kExitFailure.
int RunRules(const Options& o, std::ostream& out, std::ostream& err) {
  data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
  for (const std::string& p : lists.Problems) err << "tallywick: " << p << "\n";
  const std::string& what = o.Words[0];
  if (what == "list") {
    // Numbers start at 1 and are the ones `rules remove` takes. They are positions, so removing
    // rule 2 makes the old rule 3 the new 2.
    for (std::size_t k = 0; k < lists.Rules.size(); ++k)
      out << k + 1 << "\t" << data::FormatRule(lists.Rules[k]) << "\n";
    return kExitOk;
  }
  if (what == "export") {
    out << data::FormatRules(lists.Rules);
    return kExitOk;
  }
  if (what == "import") return ImportRules(o.Words[1], err);
  if (what == "remove") {
    std::size_t n = 0;
    const std::string& word = o.Words[1];
    // The order of these tests matters: std::stoul throws on text without digits or on a number
    // too large, so it runs only on one to six digits. With three rules, "0" and "4" are refused
    // and "03" is rule 3.
    if (word.empty() || word.size() > 6 ||
        word.find_first_not_of("0123456789") != std::string::npos || (n = std::stoul(word)) < 1 ||
        n > lists.Rules.size()) {
      err << "tallywick: rules remove needs the number of a rule, 1 to " << lists.Rules.size()
          << "\n";
      return kExitUsage;
    }
    // Copied before the erase, since the step's label still needs its pattern and category.
    const data::TCategoryRule gone = lists.Rules[n - 1];
    lists.Rules.erase(lists.Rules.begin() + static_cast<std::ptrdiff_t>(n - 1));
    return SaveRulesStep(lists.Rules, "Delete rule " + gone.Pattern + " for " + gone.Category, err);
  }
  // add CATEGORY PATTERN [LIMIT...]
  std::string line = o.Words[1] + '\t' + o.Words[2];
  // Tabs separate the fields handed to ParseRule, so a category or pattern typed with spaces stays
  // one field.
  for (std::size_t k = 3; k < o.Words.size(); ++k) line += '\t' + o.Words[k];
  std::string why;
  const data::TCategoryRule rule = data::ParseRule(line, why);
  if (!why.empty()) {
    err << "tallywick: the rule is not taken: " << why << "\n";
    return kExitUsage;
  }
  // A new rule goes last and takes the highest number; the others keep theirs.
  lists.Rules.push_back(rule);
  return SaveRulesStep(lists.Rules, "Add rule " + rule.Pattern + " for " + rule.Category, err);
}

}  // namespace cli
