#pragma once
// A bank statement read into plain lines: what each reader (OFX, QIF, CSV) hands to the import.
// No terminal and no record file here, so the readers can be fuzzed on their own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/date.h"

namespace cli {

// What the bank says a line is; the register type follows from it (CheckTypeFor).
enum class BankKind { kUnknown, kCheck, kCredit, kAtm, kFee };

struct StatementLine {
  int Line = 0;  // 1-based line of the statement where the transaction starts
  TDate Date;
  double Amount = 0;        // signed as the register stores it: money in is positive
  std::string Description;  // CP437, at most 20 characters
  int32_t CheckNum = 0;     // 0: no number; above kLargestCheckNum it goes to the description
  BankKind Kind = BankKind::kUnknown;
  // The register's own type code when the statement names it (our own CSV and QIF
  // exports; -1: from Kind and the amount, see CheckTypeFor), and the paid mark: false when
  // the statement says the line has not cleared (a bank's lines are cleared).
  int RegisterType = -1;
  bool Paid = true;
  int Account = 0;  // index into Statement::Accounts
  // The statement's own category of the line (a QIF "L" line that names no register type
  // and no transfer, a CSV category column) as a name (StatementCategory); empty: none.
  // `import --categories` gives it to the record.
  std::string Category;
};

// An account a statement holds: an OFX statement (STMTRS, CCSTMTRS, INVSTMTRS) or a QIF
// account block. An investment account's transactions are counted, never read as lines.
struct StatementAccount {
  std::string Id;    // OFX ACCTID or QIF account name; empty when the file names none
  std::string Kind;  // "checking", "credit card", "investment", ...
  bool Investment = false;
  int Transactions = 0;     // its lines in Statement::Lines
  int InvestmentLines = 0;  // investment transactions, left out
  std::string Found;        // what holds its investment lines: "INVSTMTRS", "!Type:Invst"
};

// The largest check number a record holds (a signed 16-bit field).
inline constexpr int32_t kLargestCheckNum = 32767;

// Why a statement was refused: the line (0 when no line can be named) and the problem.
struct StatementError {
  int Line = 0;
  std::string Problem;
};

// The lines of a statement, or the first problem that makes the whole statement unusable.
struct Statement {
  std::vector<StatementLine> Lines;
  int RowsSkipped = 0;     // CSV rows that are no transaction: titles, notes, totals, and these:
  int HeadersSkipped = 0;  // the header again
  int BalanceRowsSkipped = 0;  // "Opening balance", "Saldo Anterior": a balance, no transaction
  bool Ok = true;
  StatementError Error;
  std::vector<StatementAccount> Accounts;  // empty: the format names no accounts (CSV)
  int InvestmentLinesLeftOut = 0;          // set when one account is picked out of several
  // The statement gives categories: a CSV category column (its cells may be empty), a QIF
  // "L" line that is no register type of our own export.
  bool CategoriesGiven = false;

  void Fail(int line, std::string problem) {
    if (!Ok) return;  // the first problem is the one reported
    Ok = false;
    Error = {line, std::move(problem)};
  }
};

// How CSV columns are found and dates read. Empty: found by header name / tried in order.
struct CsvOptions {
  std::string DateCol, AmountCol, DescCol, NumberCol;
  std::string DateFormat;
};

// The readers; the import picks one from the table of statement_formats.h.
// `dayFirst`: dates are day/month/year (a --date-format with the day before the month).
Statement ReadQif(std::string_view text, bool dayFirst = false);
Statement ReadCsv(std::string_view text, const CsvOptions& options);
// OFX and QFX, version 1 (SGML) and 2 (XML); several statements in one file.
Statement ReadOfx(std::string_view text);

// The register's transaction type for a bank line (codes of the check register file).
uint16_t CheckTypeFor(const StatementLine& line);

}  // namespace cli
