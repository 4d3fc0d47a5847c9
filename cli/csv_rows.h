#pragma once
// The rows and columns of a CSV statement as the reader holds them, for the rooms of the
// reader that work on one row.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::csv {

struct Row {
  int Line = 0;
  std::vector<std::string> Cells;
};

// Where the reader found each field: a header's column, or an option's position.
struct Columns {
  std::optional<std::size_t> Date, Amount, Debit, Credit, Desc, Number, Type, Memo, Paid;
  std::optional<std::size_t> Indicator;  // a column of debit/credit marks: D/C, Af/Bij, S/H
  std::optional<std::size_t> Category;   // what `import --categories` gives the records
  bool OwnExport = false;                // the header of our own CSV export
  const Row* Header = nullptr;           // none: every column is given by position
};

// The text of a row's column; empty when the column is not there.
inline std::string_view Cell(const Row& row, std::optional<std::size_t> col) {
  return col && *col < row.Cells.size() ? std::string_view(row.Cells[*col]) : std::string_view();
}

}  // namespace cli::csv
