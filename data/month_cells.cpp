#include "data/month_cells.h"

#include <algorithm>
#include <bit>

namespace data {

void TMonthCells::Begin(uint16_t reg) {
  reg_ = reg;
  started_ = false;
  std::fill(slot_.begin(), slot_.end(), -1);
  outside_.clear();
  months_.clear();
  cells_.clear();
  stride_ = 0;
  tableRows_ = 0;
}

int32_t TMonthCells::RowOf(uint16_t year, uint16_t month) {
  const uint32_t m = uint32_t{year} * 12 + month - 1;
  if (!started_) {
    // The first month in the middle: registers run forward and back from it.
    started_ = true;
    base_ = m >= kWindow / 2 ? m - kWindow / 2 : 0;
  }
  const uint32_t off = m - base_;
  if (off >= kWindow) {
    if (const auto found = outside_.find(m); found != outside_.end()) return found->second;
  }
  const auto row = static_cast<int32_t>(months_.size());
  months_.push_back(books_.Months.size());
  books_.Months.push_back({reg_, year, month, {}});
  if (off < kWindow)
    slot_[off] = row;
  else
    outside_.emplace(m, row);
  // A row of its own in the table while there is room.
  if (tableRows_ + 1 == months_.size() && (tableRows_ + 1) * stride_ <= Room()) {
    ++tableRows_;
    cells_.resize(tableRows_ * stride_, kNoFlow);
  }
  return row;
}

void TMonthCells::AddBeyond(std::size_t row, std::size_t at, int32_t category, double flow) {
  if (at >= stride_) {
    // Wider rows, the cells moved to their new places.
    const std::size_t wider = std::max<std::size_t>(std::bit_ceil(at + 1), 16);
    const std::size_t rows = std::max(tableRows_, row + 1);
    if (rows * wider <= Room()) {
      std::vector<double> cells(rows * wider, kNoFlow);
      for (std::size_t r = 0; r < tableRows_; ++r)
        std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(r * stride_), stride_,
                    cells.begin() + static_cast<std::ptrdiff_t>(r * wider));
      cells_ = std::move(cells);
      stride_ = wider;
      tableRows_ = rows;
    }
  }
  if (at < stride_ && row < tableRows_) {
    cells_[row * stride_ + at] += flow + 0.0;
    return;
  }
  books_.Extra.push_back({static_cast<uint32_t>(months_[row]), category, flow});
}

void TMonthCells::End() {
  for (std::size_t r = 0; r < tableRows_; ++r) {
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(r * stride_);
    // Up to the last cell that holds records: the rest says nothing.
    std::size_t n = stride_;
    while (n > 0 && !HasFlow(first[static_cast<std::ptrdiff_t>(n - 1)])) --n;
    books_.Months[months_[r]].Flows.assign(first, first + static_cast<std::ptrdiff_t>(n));
    kept_ += n;
  }
  Begin(reg_);
}

}  // namespace data
