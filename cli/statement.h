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
  int16_t CheckNum = 0;     // 0: no number
  BankKind Kind = BankKind::kUnknown;
};

// Why a statement was refused: the line (0 when no line can be named) and the problem.
struct StatementError {
  int Line = 0;
  std::string Problem;
};

// The lines of a statement, or the first problem that makes the whole statement unusable.
struct Statement {
  std::vector<StatementLine> Lines;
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
