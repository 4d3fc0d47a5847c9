// CSV downloads through libcsv: a header row among the first lines names the columns (date,
// amount or debit/credit, description or payee or memo, check number, type, debit/credit
// marks, category), in the words of English, Dutch, German, French and Spanish banks, or the
// options name them by header or by 1-based position. Title lines above the header and rows that
// are no transaction (notes, footers, the header again, balance rows) are skipped and counted.
// Commas, semicolons or tabs, whichever the header uses. Amounts are signed by themselves, by
// their marks or by their columns; a file whose amounts nothing signs is refused, never read
// as deposits. Our own export (date, number, type, description, amount, balance, paid, and a
// category where the folder keeps categories) reads back as it was written.
#include <csv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/csv_amounts.h"
#include "cli/csv_rows.h"
#include "cli/statement.h"
#include "cli/statement_category.h"
#include "cli/statement_fields.h"
#include "data/check_file.h"

namespace cli {

namespace {

using csv::Cell;
using csv::Columns;
using csv::ReadRowAmount;
using csv::Row;
using csv::RowDirection;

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
  int RowStart = 0;  // the line the row being read began on
  std::size_t Fields = 0;
  bool TooLarge = false;
  int TitlesDropped = 0;  // title lines above the header that do not read as CSV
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

ParserPtr NewParser(unsigned char delimiter) {
  ParserPtr parser(new csv_parser, [](csv_parser* p) {
    csv_free(p);
    delete p;
  });
  if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) return ParserPtr(nullptr, nullptr);
  csv_set_delim(parser.get(), delimiter);
  return parser;
}

bool FindsHeader(const std::vector<Row>& rows, const CsvOptions& options);

// Every row with the line it starts on, or the line where the quoting breaks. A line above
// the header that does not read (a spreadsheet formula such as ="0234500012345678") is a
// title line like any other: dropped, and reading starts afresh on the next line.
bool ParseRows(std::string_view text, const CsvOptions& options, Collector& c, Statement& st) {
  const unsigned char delimiter = Delimiter(text);
  ParserPtr parser = NewParser(delimiter);
  if (!parser) {
    st.Fail(0, "out of memory");
    return false;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    ++c.LineNo;
    if (parser->pstate == 0) c.RowStart = c.LineNo;  // no row begun: this line starts one
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (csv_parse(parser.get(), line.data(), line.size(), OnField, OnRowEnd, &c) != line.size()) {
      if (c.RowStart == c.LineNo && c.LineNo <= static_cast<int>(kHeaderSearch) &&
          !FindsHeader(c.Rows, options)) {
        c.Current = {};
        ++c.TitlesDropped;
        parser = NewParser(delimiter);
        if (parser) continue;
        st.Fail(0, "out of memory");
        return false;
      }
      st.Fail(c.LineNo, std::string("CSV does not read: ") + csv_strerror(csv_error(parser.get())) +
                            " (a quote inside a field that is not quoted?)");
      return false;
    }
    if (c.TooLarge) {
      st.Fail(c.LineNo, "more rows or fields than a statement of 32767 transactions holds (" +
                            std::to_string(kMaxRows) + " rows, " + std::to_string(kMaxFields) +
                            " fields)");
      return false;
    }
  }
  if (csv_fini(parser.get(), OnField, OnRowEnd, &c) != 0) {
    st.Fail(c.RowStart, "CSV does not read: a quoted field is not closed");
    return false;
  }
  return true;
}

// A header's name as the names below are written: folded, without a currency or sign in
// parentheses after it ("Bedrag (EUR)", "Withdrawals (GBP)", "Withdrawal (-)").
std::string HeaderKey(std::string_view name) {
  name = Trim(name);
  if (name.ends_with(')')) {
    const std::size_t open = name.rfind('(');
    const std::string_view inside =
        open == std::string_view::npos ? name : Trim(name.substr(open + 1, name.size() - open - 2));
    if (open != std::string_view::npos && inside.size() <= 3 &&
        inside.find_first_of("0123456789") == std::string_view::npos)
      name = name.substr(0, open);
  }
  return Folded(name);
}

// The column a header names: the first whose key is one of `names`, in their order. Each
// header's key is made once, not once for every name (a wide header row made this the
// reader's hottest loop).
std::optional<std::size_t> FindByNames(const std::vector<std::string>& header,
                                       std::initializer_list<std::string_view> names) {
  std::optional<std::size_t> found;
  std::size_t foundRank = names.size();
  for (std::size_t i = 0; i < header.size() && foundRank > 0; ++i) {
    const std::string key = HeaderKey(header[i]);
    const auto name = std::find(names.begin(), names.end(), std::string_view(key));
    const auto rank = static_cast<std::size_t>(name - names.begin());
    if (rank < foundRank) {
      found = i;
      foundRank = rank;
    }
  }
  return found;
}

// A 1-based column position as an option gives it ("3"), or 0 for a header name.
std::size_t Position(const std::string& option) {
  bool number = !option.empty() && option.size() < 4;
  std::size_t value = 0;
  for (const char ch : option) {
    number = number && ch >= '0' && ch <= '9';
    value = value * 10 + static_cast<std::size_t>(ch - '0');
  }
  return number ? value : 0;
}

// A column named by an option: a 1-based position, or a header name.
std::optional<std::size_t> FindByOption(const std::vector<std::string>& header,
                                        const std::string& option) {
  if (const std::size_t value = Position(option); value > 0 || option == "0")
    return value >= 1 && value <= header.size() ? std::optional<std::size_t>(value - 1)
                                                : std::nullopt;
  const std::string folded = Folded(option);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Folded(header[i]) == folded) return i;
  return std::nullopt;
}

// Every column the options give is given by its position, the date and the amount among
// them: the file has no header, its first row is a transaction.
bool AllByPosition(const CsvOptions& o) {
  if (o.DateCol.empty() || o.AmountCol.empty()) return false;
  for (const std::string* option : {&o.DateCol, &o.AmountCol, &o.DescCol, &o.NumberCol})
    if (!option->empty() && Position(*option) == 0) return false;
  return true;
}

// A date, also with a time of day after it ("2020-01-23 08:26:29", "2017-04-25T03:15:53").
bool ReadCsvDate(std::string_view text, const std::string& format, TDate& out) {
  const auto read = [&](std::string_view t) {
    if (!format.empty()) return ReadDate(t, format, out);
    return ReadDate(t, "YYYY-MM-DD", out) || ReadDate(t, "MM/DD/YYYY", out) ||
           ReadDate(t, "YYYYMMDD", out);
  };
  return read(text) || read(WithoutTime(text));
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
        "datetime", "transdate", "datum", "buchungstag", "buchungsdatum", "fecha", "fechaoperacion",
        "fechaoperacin", "dateoperation", "dateopration", "data"}},
      {options.AmountCol,
       col.Amount,
       {"amount", "transactionamount", "amounttotal", "bedrag", "betrag", "umsatz", "importe",
        "montant"}},
      {options.DescCol,
       col.Desc,
       {"description", "payee", "name", "memo", "details", "note", "naamomschrijving",
        "omschrijving", "buchungstext", "verwendungszweck", "concepto", "libell"}},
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
    col.Debit = FindByNames(header, {"debit", "debitamount", "withdrawal", "withdrawals",
                                     "moneyout", "dbit", "soll", "debits", "paidout", "outflow"});
    col.Credit = FindByNames(header, {"credit", "creditamount", "deposit", "deposits", "moneyin",
                                      "crdit", "haben", "credits", "paidin", "inflow"});
  }
  col.Type = FindByNames(header, {"type", "transactiontype", "trntype"});
  col.Indicator = FindByNames(
      header, {"afbij", "debitcredit", "creditdebit", "dc", "cd", "drcr", "crdr", "sollhaben", "sh",
               "creditdebitindicator", "debitcreditindicator", "cdindicator", "dcindicator"});
  // A description by memo when the payee column is there but empty.
  col.Memo = FindByNames(header, {"memo"});
  col.Category = CategoryColumn(header);
  // Our own export, which ends with a category column where the folder keeps categories.
  static constexpr std::array<std::string_view, 8> kOwnHeader = {
      "date", "number", "type", "description", "amount", "balance", "paid", "category"};
  const std::size_t own = header.size() == 8 ? 8 : 7;
  col.OwnExport = header.size() == own &&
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
             bool& sign, Statement& st) {
  line.Line = row.Line;
  const std::string_view date = Trim(Cell(row, col.Date));
  if (!ReadCsvDate(date, dateFormat, line.Date)) {
    st.Fail(row.Line, "date does not read: " + std::string(date));
    return false;
  }
  if (!ReadRowAmount(row, col, line.Amount, sign, st)) return false;
  line.CheckNum = ReadCheckNum(Cell(row, col.Number));
  line.Kind = line.CheckNum != 0 ? BankKind::kCheck : KindFromWord(Cell(row, col.Type));
  line.Category = StatementCategory(Cell(row, col.Category));
  if (col.OwnExport) return ReadOwnFields(row, col, line, st);
  std::string_view desc = Cell(row, col.Desc);
  if (Trim(desc).empty()) desc = Cell(row, col.Memo);
  line.Description = DescriptionText(desc);
  return true;
}

bool HasDigit(std::string_view s) {
  return s.find_first_of("0123456789") != std::string_view::npos;
}

// A row no transaction is written on: a title or note in one field, or a row whose date
// holds no digit (empty, a word, a disclaimer cut at its commas) and whose amount columns
// hold no amount ("Posted Transactions", a beginning balance, a footer).
bool IsNoTransaction(const Row& row, const Columns& col, const std::string& dateFormat) {
  if (row.Cells.size() == 1) return true;
  std::size_t filled = 0, at = 0;
  for (std::size_t i = 0; i < row.Cells.size(); ++i)
    if (!Trim(row.Cells[i]).empty()) ++filled, at = i;
  double amount = 0;
  const auto isAmount = [&](std::optional<std::size_t> c) {
    return c && !Trim(Cell(row, c)).empty() && ReadAmount(Cell(row, c), amount);
  };
  const bool anyAmount = isAmount(col.Amount) || isAmount(col.Debit) || isAmount(col.Credit);
  // One field alone is a note ("Kontoauszug vom 01.11.2015"), unless it is a date or an
  // amount where one belongs: a transaction with a part missing, refused as such.
  if (filled == 1 && !(anyAmount && (at == col.Amount || at == col.Debit || at == col.Credit))) {
    TDate date;
    return at != col.Date || !ReadCsvDate(Trim(row.Cells[at]), dateFormat, date);
  }
  return !HasDigit(Cell(row, col.Date)) && !anyAmount;
}

// The header again (files joined together, or a header repeated above a footer).
bool IsHeaderAgain(const Row& row, const Columns& col) {
  if (col.Header == nullptr || row.Cells.size() != col.Header->Cells.size()) return false;
  for (std::size_t i = 0; i < row.Cells.size(); ++i)
    if (Folded(row.Cells[i]) != Folded(col.Header->Cells[i])) return false;
  return true;
}

// A row that states a balance and is no transaction of its own: "Saldo Anterior", "Opening
// balance", "Balance brought forward" (perhaps with its date after it) in one of its fields.
bool IsBalanceRow(const Row& row) {
  static constexpr std::string_view kBalances[] = {"saldoanterior",
                                                   "saldoinicial",
                                                   "saldofinal",
                                                   "saldoactual",
                                                   "openingbalance",
                                                   "closingbalance",
                                                   "balancebroughtforward",
                                                   "balancecarriedforward",
                                                   "broughtforward",
                                                   "carriedforward",
                                                   "balanceforward",
                                                   "beginningbalance",
                                                   "endingbalance",
                                                   "startingbalance",
                                                   "previousbalance",
                                                   "anfangssaldo",
                                                   "endsaldo",
                                                   "alterkontostand",
                                                   "neuerkontostand",
                                                   "beginsaldo",
                                                   "eindsaldo",
                                                   "anciensolde",
                                                   "nouveausolde",
                                                   "soldeinitial",
                                                   "soldefinal"};
  for (const std::string& cell : row.Cells) {
    const std::string key = Folded(cell);
    for (const std::string_view b : kBalances) {
      if (!key.starts_with(b)) continue;
      const std::string_view rest = std::string_view(key).substr(b.size());
      if (rest.find_first_not_of("0123456789") == std::string_view::npos) return true;
    }
  }
  return false;
}

// More fields than the header names (an unquoted "-4,75" in a comma file) cannot be read
// without reading a column off: the row is refused. Empty fields after the last are nothing.
bool FieldsFit(const Row& row, const Columns& col, Statement& st) {
  if (col.Header == nullptr) return true;
  std::size_t used = row.Cells.size();
  const std::size_t named = col.Header->Cells.size();
  while (used > named && Trim(row.Cells[used - 1]).empty()) --used;
  if (used <= named) return true;
  st.Fail(row.Line, std::to_string(used) + " fields where the header names " +
                        std::to_string(named) +
                        ": a field holds the separator without quotes around it (an amount "
                        "such as -4,75?)");
  return false;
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

bool FindsHeader(const std::vector<Row>& rows, const CsvOptions& options) {
  Columns col;
  Statement st;
  return FindHeader(rows, options, col, st).has_value();
}

// Amounts that carry no sign anywhere in the file, in one column, are signed by what each
// row says (a debit/credit or type word, a check number); a row that says nothing refuses
// the file rather than coming in as a deposit. A lone line is taken as written.
void SignUnsignedAmounts(const std::vector<Row>& rows, const std::vector<std::size_t>& from,
                         const Columns& col, Statement& st) {
  if (!col.Amount || col.Indicator || col.OwnExport || st.Lines.size() < 2) return;
  for (std::size_t i = 0; i < st.Lines.size(); ++i) {
    StatementLine& line = st.Lines[i];
    const Row& row = rows[from[i]];
    const int direction = RowDirection(row, col);
    if (direction == 0 && line.Amount != 0) {
      st.Fail(row.Line,
              "no amount in the file carries a sign, and nothing says whether this one (" +
                  std::string(Trim(Cell(row, col.Amount))) +
                  ") went out or came in (no debit/credit column): not read as deposits");
      return;
    }
    if (direction < 0 && line.Amount > 0) line.Amount = -line.Amount;
  }
}

}  // namespace

Statement ReadCsv(std::string_view text, const CsvOptions& options) {
  Statement st;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Collector c;
  if (!ParseRows(text, options, c, st)) return st;
  if (c.Rows.empty()) return st;

  Columns col;
  const std::optional<std::size_t> header = FindHeader(c.Rows, options, col, st);
  if (!header) return st;
  // With every column given by position there is no header: the row found is a transaction.
  const bool named = !AllByPosition(options);
  if (named) col.Header = &c.Rows[*header];
  if (!named) col.Category.reset();  // a first row of values names no column
  st.CategoriesGiven = col.Category.has_value();
  const std::size_t start = *header + (named ? 1 : 0);
  st.RowsSkipped = static_cast<int>(*header) + c.TitlesDropped;

  bool anySign = false;
  std::vector<std::size_t> from;  // the row of each line
  for (std::size_t r = start; r < c.Rows.size(); ++r) {
    const Row& row = c.Rows[r];
    const bool balance = IsBalanceRow(row);
    if (balance || IsHeaderAgain(row, col)) {
      ++(balance ? st.BalanceRowsSkipped : st.HeadersSkipped);
      ++st.RowsSkipped;
      continue;
    }
    if ((named || r > start) && IsNoTransaction(row, col, options.DateFormat)) {
      ++st.RowsSkipped;
      continue;
    }
    if (!FieldsFit(row, col, st)) break;
    StatementLine line;
    bool sign = false;
    if (!ReadRow(row, col, options.DateFormat, line, sign, st)) break;
    anySign = anySign || sign;
    st.Lines.push_back(line);
    from.push_back(r);
  }
  if (st.Ok && !anySign) SignUnsignedAmounts(c.Rows, from, col, st);
  return st;
}

}  // namespace cli
