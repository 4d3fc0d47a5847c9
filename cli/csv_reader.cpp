// CSV downloads through libcsv: a header row among the first lines names the columns (date,
// amount or debit/credit, description or payee or memo, check number, type), or the options
// name them by header or by 1-based position. Title lines above the header and rows that are
// no transaction are skipped and counted. Commas, semicolons or tabs, whichever the header
// uses. Our own export (date, number, type, description, amount, balance, paid) reads back as
// it was written.
#include <csv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/statement.h"
#include "cli/statement_fields.h"
#include "data/check_file.h"

namespace cli {

namespace {

struct Row {
  int Line = 0;
  std::vector<std::string> Cells;
};

// What a statement that fits a register can hold: a header, titles and notes, and 32,767
// transactions of a few dozen columns. Beyond it the rows are not kept, so memory stays
// bounded whatever the file holds.
constexpr std::size_t kMaxRows = 2 * 32767 + 64;
constexpr std::size_t kMaxFields = std::size_t{2} << 20;
// The header is looked for among this many rows; title lines may come above it.
constexpr std::size_t kHeaderSearch = 20;

struct Collector {
  std::vector<Row> Rows;
  Row Current;
  int LineNo = 0;
  std::size_t Fields = 0;
  bool TooLarge = false;
};

void OnField(void* data, std::size_t len, void* self) {
  auto& c = *static_cast<Collector*>(self);
  if (c.TooLarge || ++c.Fields > kMaxFields) {
    c.TooLarge = true;
    return;
  }
  if (c.Current.Cells.empty()) c.Current.Line = c.LineNo;
  c.Current.Cells.emplace_back(static_cast<const char*>(data), data ? len : 0);
}

void OnRowEnd(int, void* self) {
  auto& c = *static_cast<Collector*>(self);
  bool blank = true;
  for (const auto& cell : c.Current.Cells) blank = blank && Trim(cell).empty();
  if (!blank && !c.TooLarge) {
    c.TooLarge = c.Rows.size() >= kMaxRows;
    if (!c.TooLarge) c.Rows.push_back(std::move(c.Current));
  }
  c.Current = {};
}

// Commas, semicolons and tabs in one line, outside quotes.
std::array<int, 3> CountSeparators(std::string_view line) {
  std::array<int, 3> counts{};
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++counts[0];
    if (c == ';') ++counts[1];
    if (c == '\t') ++counts[2];
  }
  return counts;
}

// The separator that one of the first lines (the header, below any titles) uses most.
unsigned char Delimiter(std::string_view text) {
  std::array<int, 3> best{};
  std::size_t pos = 0;
  for (std::size_t n = 0; n < kHeaderSearch && pos < text.size(); ++n) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::array<int, 3> counts = CountSeparators(text.substr(pos, end - pos));
    for (std::size_t i = 0; i < counts.size(); ++i) best[i] = std::max(best[i], counts[i]);
    pos = end + 1;
  }
  if (best[1] > best[0] && best[1] >= best[2]) return ';';
  if (best[2] > best[0] && best[2] > best[1]) return '\t';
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
    if (c.TooLarge) {
      st.Fail(c.LineNo, "more rows or fields than a statement of 32767 transactions holds (" +
                            std::to_string(kMaxRows) + " rows, " + std::to_string(kMaxFields) +
                            " fields)");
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
  if (number)
    return value >= 1 && value <= header.size() ? std::optional<std::size_t>(value - 1)
                                                : std::nullopt;
  const std::string folded = Folded(option);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Folded(header[i]) == folded) return i;
  return std::nullopt;
}

struct Columns {
  std::optional<std::size_t> Date, Amount, Debit, Credit, Desc, Number, Type, Memo, Paid;
  bool OwnExport = false;  // the header of our own CSV export
};

// A date, also with a time of day after it ("2020-01-23 08:26:29", "2017-04-25T03:15:53").
bool ReadCsvDate(std::string_view text, const std::string& format, TDate& out) {
  const auto read = [&](std::string_view t) {
    if (!format.empty()) return ReadDate(t, format, out);
    return ReadDate(t, "YYYY-MM-DD", out) || ReadDate(t, "MM/DD/YYYY", out);
  };
  return read(text) || read(WithoutTime(text));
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
       {"date", "posteddate", "postingdate", "transactiondate", "valuedate", "bookingdate",
        "datetime", "transdate"}},
      {options.AmountCol, col.Amount, {"amount", "transactionamount", "amounttotal"}},
      {options.DescCol, col.Desc, {"description", "payee", "name", "memo", "details", "note"}},
      {options.NumberCol,
       col.Number,
       {"checknumber", "checkno", "check", "chknum", "chkno", "checkorslip", "chequenumber",
        "number", "num", "no"}},
  };
  for (const Pick& p : picks) {
    p.Out = p.Option.empty() ? FindByNames(header, p.Names) : FindByOption(header, p.Option);
    if (!p.Option.empty() && !p.Out) {
      st.Fail(headerRow.Line, "no column " + p.Option);
      return false;
    }
  }
  if (!col.Amount) {
    col.Debit =
        FindByNames(header, {"debit", "debitamount", "withdrawal", "withdrawals", "moneyout"});
    col.Credit = FindByNames(header, {"credit", "creditamount", "deposit", "deposits", "moneyin"});
  }
  col.Type = FindByNames(header, {"type", "transactiontype", "trntype"});
  // A description by memo when the payee column is there but empty.
  col.Memo = FindByNames(header, {"memo"});
  static constexpr std::array<std::string_view, 7> kOwnHeader = {
      "date", "number", "type", "description", "amount", "balance", "paid"};
  col.OwnExport = header.size() == kOwnHeader.size() &&
                  std::equal(header.begin(), header.end(), kOwnHeader.begin(),
                             [](const std::string& h, std::string_view w) { return Trim(h) == w; });
  if (col.OwnExport) col.Paid = 6;
  return true;
}

// The register's type code of one of its type names ("ATM WD"), or -1.
int RegisterTypeNamed(std::string_view name) {
  for (unsigned code = 0; code < 7; ++code) {
    std::string_view n = CheckTypeName(code);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    if (n == Trim(name)) return static_cast<int>(code);
  }
  return -1;
}

// A debit/credit word in the type column: -1 money out, 1 money in, 0 neither.
int DirectionWord(std::string_view word) {
  const std::string w = Folded(word);
  if (w == "debit" || w == "dr" || w == "withdrawal") return -1;
  if (w == "credit" || w == "cr" || w == "deposit") return 1;
  return 0;
}

// The amount from one column, or from a pair of debit and credit columns.
bool ReadRowAmount(const Row& row, const Columns& col, double& amount, Statement& st) {
  if (col.Amount) {
    const std::string_view text = Trim(Cell(row, col.Amount));
    if (!ReadAmount(text, amount)) {
      st.Fail(row.Line, "amount does not read: " + std::string(text));
      return false;
    }
    // An unsigned amount beside a debit/credit column (a card export): the column signs it.
    if (!AmountHasSign(text) && DirectionWord(Cell(row, col.Type)) < 0) amount = -amount;
    return true;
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

// Our own export's type, paid mark and description, read back as they were written.
bool ReadOwnFields(const Row& row, const Columns& col, StatementLine& line, Statement& st) {
  line.RegisterType = RegisterTypeNamed(Cell(row, col.Type));
  const std::string_view paid = Trim(Cell(row, col.Paid));
  if (line.RegisterType < 0 || (paid != "yes" && paid != "no")) {
    st.Fail(row.Line, "type or paid mark does not read: " + std::string(Cell(row, col.Type)) +
                          ", " + std::string(paid));
    return false;
  }
  line.Paid = paid == "yes";
  line.Description = RecordText(Cell(row, col.Desc));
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
  if (col.OwnExport) return ReadOwnFields(row, col, line, st);
  std::string_view desc = Cell(row, col.Desc);
  if (Trim(desc).empty()) desc = Cell(row, col.Memo);
  line.Description = DescriptionText(desc);
  return true;
}

// A row no transaction is written on: a title or note of one field, or a row without a date
// and without an amount ("Posted Transactions", a beginning balance).
bool IsNoTransaction(const Row& row, const Columns& col) {
  if (row.Cells.size() == 1) return true;
  const auto empty = [&](std::optional<std::size_t> c) { return !c || Trim(Cell(row, c)).empty(); };
  return empty(col.Date) && empty(col.Amount) && empty(col.Debit) && empty(col.Credit);
}

// The header among the first rows: the first whose names (or the options) give a date and an
// amount. Without one, the problem of the first row.
std::optional<std::size_t> FindHeader(const std::vector<Row>& rows, const CsvOptions& options,
                                      Columns& col, Statement& st) {
  Statement first;
  for (std::size_t r = 0; r < rows.size() && r < kHeaderSearch; ++r) {
    Columns c;
    Statement probe;
    if (!PickColumns(rows[r], options, c, probe)) {
      if (r == 0) first = probe;
      continue;
    }
    if (!c.Date) {
      if (r == 0) first.Fail(rows[r].Line, "no date column");
      continue;
    }
    if (!c.Amount && !c.Debit && !c.Credit) {
      if (r == 0) first.Fail(rows[r].Line, "no amount column (amount, or debit and credit)");
      continue;
    }
    col = c;
    return r;
  }
  st = first;
  return std::nullopt;
}

}  // namespace

Statement ReadCsv(std::string_view text, const CsvOptions& options) {
  Statement st;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Collector c;
  if (!ParseRows(text, c, st)) return st;
  if (c.Rows.empty()) return st;

  Columns col;
  const std::optional<std::size_t> header = FindHeader(c.Rows, options, col, st);
  if (!header) return st;
  // The header row is a header unless every column was given by position and it holds a date.
  TDate probe;
  const bool named = !ReadCsvDate(Cell(c.Rows[*header], col.Date), options.DateFormat, probe);
  const std::size_t start = *header + (named ? 1 : 0);
  st.RowsSkipped = static_cast<int>(*header);

  for (std::size_t r = start; r < c.Rows.size(); ++r) {
    if (IsNoTransaction(c.Rows[r], col)) {
      ++st.RowsSkipped;
      continue;
    }
    StatementLine line;
    if (!ReadRow(c.Rows[r], col, options.DateFormat, line, st)) break;
    st.Lines.push_back(line);
  }
  return st;
}

}  // namespace cli
