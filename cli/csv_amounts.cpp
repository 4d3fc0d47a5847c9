#include "cli/csv_amounts.h"

#include <string>

#include "cli/statement_fields.h"

namespace cli::csv {

namespace {

// A debit/credit word in the type column: -1 money out, 1 money in, 0 neither.
int DirectionWord(std::string_view word) {
  const std::string w = Folded(word);
  if (w == "debit" || w == "dr" || w == "withdrawal") return -1;
  if (w == "credit" || w == "cr" || w == "deposit") return 1;
  return 0;
}

// A mark of a debit/credit column, in any case: D/C, DR/CR, Debit/Credit, Af/Bij (Dutch),
// S/H and Soll/Haben (German). -1 money out, 1 money in, 0 neither.
int IndicatorWord(std::string_view word) {
  const std::string w = Folded(word);
  if (w == "d" || w == "dr" || w == "debit" || w == "af" || w == "s" || w == "soll") return -1;
  if (w == "c" || w == "cr" || w == "credit" || w == "bij" || w == "h" || w == "haben") return 1;
  return 0;
}

// The amount of a row's one amount column; an unsigned one is signed by the row's marks or
// its debit/credit column. `sign` is set to whether the text carries its own sign.
bool ReadAmountColumn(const Row& row, const Columns& col, double& amount, bool& sign,
                      Statement& st) {
  const std::string_view text = Trim(Cell(row, col.Amount));
  if (!ReadAmount(text, amount)) {
    st.Fail(row.Line, "amount does not read: " + std::string(text));
    return false;
  }
  sign = AmountHasSign(text);
  if (sign) return true;
  if (col.Indicator) {
    // The marks sign every unsigned amount; one without a mark is not guessed.
    const int direction = IndicatorWord(Cell(row, col.Indicator));
    if (direction == 0 && amount != 0) {
      st.Fail(row.Line, "neither debit nor credit: " + std::string(Trim(Cell(row, col.Indicator))) +
                            " beside amount " + std::string(text));
      return false;
    }
    if (direction < 0) amount = -amount;
    return true;
  }
  // An unsigned amount beside a debit/credit column (a card export): the column signs it.
  if (DirectionWord(Cell(row, col.Type)) < 0) amount = -amount;
  return true;
}

// The amount of a pair of debit and credit columns: money in less money out.
bool ReadDebitCredit(const Row& row, const Columns& col, double& amount, Statement& st) {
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

}  // namespace

int RowDirection(const Row& row, const Columns& col) {
  if (col.Indicator) return IndicatorWord(Cell(row, col.Indicator));
  if (const int word = DirectionWord(Cell(row, col.Type)); word != 0) return word;
  if (ReadCheckNum(Cell(row, col.Number)) != 0) return -1;
  switch (KindFromWord(Cell(row, col.Type))) {
    case BankKind::kCheck:
    case BankKind::kAtm:
    case BankKind::kFee:
      return -1;
    case BankKind::kCredit:
      return 1;
    case BankKind::kUnknown:
      break;
  }
  return 0;
}

bool ReadRowAmount(const Row& row, const Columns& col, double& amount, bool& sign, Statement& st) {
  if (col.Amount) return ReadAmountColumn(row, col, amount, sign, st);
  sign = true;
  return ReadDebitCredit(row, col, amount, st);
}

}  // namespace cli::csv
