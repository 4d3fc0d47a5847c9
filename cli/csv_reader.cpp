// CSV downloads through libcsv: the first row names the columns (date, amount or
// debit/credit, description or payee or memo, check number, type), or the options name them
// by header or by 1-based position. Commas, semicolons or tabs, whichever the first line uses.
#include <csv.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/statement.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

struct Row {
  int Line = 0;
  std::vector<std::string> Cells;
};

struct Collector {
  std::vector<Row> Rows;
  Row Current;
  int LineNo = 0;
};

void OnField(void* data, std::size_t len, void* self) {
  auto& c = *static_cast<Collector*>(self);
  if (c.Current.Cells.empty()) c.Current.Line = c.LineNo;
  c.Current.Cells.emplace_back(static_cast<const char*>(data), data ? len : 0);
}

void OnRowEnd(int, void* self) {
  auto& c = *static_cast<Collector*>(self);
  bool blank = true;
  for (const auto& cell : c.Current.Cells) blank = blank && Trim(cell).empty();
  if (!blank) c.Rows.push_back(std::move(c.Current));
  c.Current = {};
}

// The separator the first line uses most, outside quotes.
unsigned char Delimiter(std::string_view text) {
  std::array<int, 3> counts{};
  bool quoted = false;
  for (const char c : text.substr(0, text.find('\n'))) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++counts[0];
    if (c == ';') ++counts[1];
    if (c == '\t') ++counts[2];
  }
  if (counts[1] > counts[0] && counts[1] >= counts[2]) return ';';
  if (counts[2] > counts[0] && counts[2] > counts[1]) return '\t';
  return ',';
}

using ParserPtr = std::unique_ptr<csv_parser, void (*)(csv_parser*)>;

// Every row with the line it starts on, or the line where the quoting breaks.
bool ParseRows(std::string_view text, Collector& c, Statement& st) {
  auto* raw = new csv_parser;
  ParserPtr parser(raw, [](csv_parser* p) {
    csv_free(p);
    delete p;
  });
  if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) {
    st.Fail(0, "out of memory");
    return false;
  }
  csv_set_delim(parser.get(), Delimiter(text));
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    ++c.LineNo;
    const std::string_view line = text.substr(pos, end - pos);
    if (csv_parse(parser.get(), line.data(), line.size(), OnField, OnRowEnd, &c) != line.size()) {
      st.Fail(c.LineNo, std::string("CSV does not read: ") + csv_strerror(csv_error(parser.get())));
      return false;
    }
    pos = end;
  }
  if (csv_fini(parser.get(), OnField, OnRowEnd, &c) != 0) {
    st.Fail(c.LineNo, "CSV does not read: a quoted field is not closed");
    return false;
  }
  return true;
}

// The column a header names: the first whose folded name is one of `names`, in their order.
std::optional<std::size_t> FindByNames(const std::vector<std::string>& header,
                                       std::initializer_list<std::string_view> names) {
  for (const auto name : names)
    for (std::size_t i = 0; i < header.size(); ++i)
      if (Folded(header[i]) == name) return i;
  return std::nullopt;
}

// A column named by an option: a 1-based position, or a header name.
std::optional<std::size_t> FindByOption(const std::vector<std::string>& header,
                                        const std::string& option) {
  bool number = !option.empty() && option.size() < 4;
  std::size_t value = 0;
  for (const char ch : option) {
    number = number && ch >= '0' && ch <= '9';
    value = value * 10 + static_cast<std::size_t>(ch - '0');
  }
  if (number) return value >= 1 ? std::optional<std::size_t>(value - 1) : std::nullopt;
  const std::string folded = Folded(option);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Folded(header[i]) == folded) return i;
  return std::nullopt;
}

struct Columns {
  std::optional<std::size_t> Date, Amount, Debit, Credit, Desc, Number, Type, Memo;
};

bool ReadCsvDate(std::string_view text, const std::string& format, TDate& out) {
  if (!format.empty()) return ReadDate(text, format, out);
  return ReadDate(text, "YYYY-MM-DD", out) || ReadDate(text, "MM/DD/YYYY", out);
}

std::string_view Cell(const Row& row, std::optional<std::size_t> col) {
  return col && *col < row.Cells.size() ? std::string_view(row.Cells[*col]) : std::string_view();
}

// The columns the options name, or the header's own names. False, with the problem in `st`,
// when an option names a column the file does not have.
bool PickColumns(const Row& headerRow, const CsvOptions& options, Columns& col, Statement& st) {
  const std::vector<std::string>& header = headerRow.Cells;
  struct Pick {
    const std::string& Option;
    std::optional<std::size_t>& Out;
    std::initializer_list<std::string_view> Names;
  };
  const Pick picks[] = {
      {options.DateCol,
       col.Date,
       {"date", "posteddate", "postingdate", "transactiondate", "valuedate"}},
      {options.AmountCol, col.Amount, {"amount", "transactionamount"}},
      {options.DescCol, col.Desc, {"description", "payee", "name", "memo", "details"}},
      {options.NumberCol,
       col.Number,
       {"checknumber", "checkno", "check", "chknum", "chkno", "number", "num", "no"}},
  };
  for (const Pick& p : picks) {
    p.Out = p.Option.empty() ? FindByNames(header, p.Names) : FindByOption(header, p.Option);
    if (!p.Option.empty() && !p.Out) {
      st.Fail(headerRow.Line, "no column " + p.Option);
      return false;
    }
  }
  if (!col.Amount) {
    col.Debit = FindByNames(header, {"debit", "withdrawal", "withdrawals", "moneyout"});
    col.Credit = FindByNames(header, {"credit", "deposit", "deposits", "moneyin"});
  }
  col.Type = FindByNames(header, {"type", "transactiontype", "trntype"});
  // A description by memo when the payee column is there but empty.
  col.Memo = FindByNames(header, {"memo"});
  return true;
}

// The amount from one column, or from a pair of debit and credit columns.
bool ReadRowAmount(const Row& row, const Columns& col, double& amount, Statement& st) {
  if (col.Amount) {
    const std::string_view text = Trim(Cell(row, col.Amount));
    if (ReadAmount(text, amount)) return true;
    st.Fail(row.Line, "amount does not read: " + std::string(text));
    return false;
  }
  const std::string_view debit = Trim(Cell(row, col.Debit));
  const std::string_view credit = Trim(Cell(row, col.Credit));
  double out = 0, in = 0;
  if (debit.empty() && credit.empty()) {
    st.Fail(row.Line, "no amount: debit and credit are both empty");
    return false;
  }
  if ((!debit.empty() && !ReadAmount(debit, out)) || (!credit.empty() && !ReadAmount(credit, in))) {
    st.Fail(row.Line, "amount does not read: " + std::string(debit.empty() ? credit : debit));
    return false;
  }
  // Banks write debits with or without a minus sign: money out either way.
  amount = (in < 0 ? -in : in) - (out < 0 ? -out : out);
  return true;
}

// One row as a statement line; false, with the problem in `st`, when it does not read.
bool ReadRow(const Row& row, const Columns& col, const std::string& dateFormat, StatementLine& line,
             Statement& st) {
  line.Line = row.Line;
  const std::string_view date = Trim(Cell(row, col.Date));
  if (!ReadCsvDate(date, dateFormat, line.Date)) {
    st.Fail(row.Line, "date does not read: " + std::string(date));
    return false;
  }
  if (!ReadRowAmount(row, col, line.Amount, st)) return false;
  line.CheckNum = ReadCheckNum(Cell(row, col.Number));
  line.Kind = line.CheckNum != 0 ? BankKind::kCheck : KindFromWord(Cell(row, col.Type));
  std::string_view desc = Cell(row, col.Desc);
  if (Trim(desc).empty()) desc = Cell(row, col.Memo);
  line.Description = DescriptionText(desc);
  return true;
}

}  // namespace

Statement ReadCsv(std::string_view text, const CsvOptions& options) {
  Statement st;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Collector c;
  if (!ParseRows(text, c, st)) return st;
  if (c.Rows.empty()) return st;

  const Row& first = c.Rows.front();
  Columns col;
  if (!PickColumns(first, options, col, st)) return st;
  // The first row is a header unless every column was given by position and it holds a date.
  TDate probe;
  const bool headerRow =
      !col.Date || !ReadCsvDate(Cell(first, col.Date), options.DateFormat, probe);
  if (!col.Date) return st.Fail(first.Line, "no date column"), st;
  if (!col.Amount && !col.Debit && !col.Credit)
    return st.Fail(first.Line, "no amount column (amount, or debit and credit)"), st;

  for (std::size_t r = headerRow ? 1 : 0; r < c.Rows.size(); ++r) {
    StatementLine line;
    if (!ReadRow(c.Rows[r], col, options.DateFormat, line, st)) break;
    st.Lines.push_back(line);
  }
  return st;
}

}  // namespace cli
