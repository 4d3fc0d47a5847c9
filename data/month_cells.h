#pragma once
// The flows of one register's records by month and category, summed while the register is
// read: a flat table with a row for each month met and a cell for each category index, the
// row of a month found by its place in a window of months around the first one met. When
// the register is done its rows go into the books' months.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "data/money_books.h"

namespace data {

class TMonthCells {
 public:
  // The cells every register's table may hold together: own categories are many, and
  // books that meet a new one in each month would grow the table by the square. Past the
  // bound a flow is kept on its own (TBooks::Extra).
  static constexpr std::size_t kMaxCells = std::size_t{1} << 22;

  explicit TMonthCells(TBooks& books) : books_(books), slot_(kWindow, -1) {}

  void Begin(uint16_t reg);
  // `month` is 1 to 12.
  void Add(uint16_t year, uint16_t month, int32_t category, double flow) {
    const uint32_t m = uint32_t{year} * 12 + month - 1;
    const uint32_t off = m - base_;  // below the window wraps past its end
    int32_t row = off < kWindow ? slot_[off] : -1;
    if (row < 0) row = RowOf(year, month);
    const std::size_t at = static_cast<std::size_t>(category) + 1;  // -1 wraps to 0
    const auto r = static_cast<std::size_t>(row);
    // Plus zero: a flow of minus zero (a card purchase of nothing) still marks its cell.
    if (at < stride_ && r < tableRows_)
      cells_[r * stride_ + at] += flow + 0.0;
    else
      AddBeyond(r, at, category, flow);
  }
  // The register's rows into the books' months.
  void End();

 private:
  static constexpr uint32_t kWindow = 4096;  // months: some 340 years

  int32_t RowOf(uint16_t year, uint16_t month);
  void AddBeyond(std::size_t row, std::size_t at, int32_t category, double flow);
  std::size_t Room() const { return kMaxCells - kept_; }

  TBooks& books_;
  uint16_t reg_ = 0;
  bool started_ = false;                           // a month met in this register
  uint32_t base_ = 0;                              // the first month of the window
  std::vector<int32_t> slot_;                      // by month from base_: its row, -1 for none
  std::unordered_map<uint32_t, int32_t> outside_;  // rows of months outside the window
  std::vector<std::size_t> months_;                // by row: its index in TBooks::Months
  std::vector<double> cells_;                      // tableRows_ rows of stride_ cells
  std::size_t stride_ = 0;
  std::size_t tableRows_ = 0;
  std::size_t kept_ = 0;  // cells of the registers done
};

}  // namespace data
