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
  // Read back from our own CSV export: the register's type code (-1: from Kind and the
  // amount, see CheckTypeFor) and the paid mark (a bank's lines are cleared).
  int RegisterType = -1;
  bool Paid = true;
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
  int RowsSkipped = 0;  // CSV rows that are no transaction: titles, notes, totals
  bool Ok = true;
  StatementError Error;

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

Statement ReadQif(std::string_view text);
Statement ReadCsv(std::string_view text, const CsvOptions& options);
// LibOFX reads files only: `path` is parsed by it, `text` (the same file's bytes) gives the
// line numbers, dates and amounts exactly as written.
Statement ReadOfx(const std::string& path, std::string_view text);

// The register's transaction type for a bank line (codes of the check register file).
uint16_t CheckTypeFor(const StatementLine& line);

}  // namespace cli
