// Edit > Sort by Date of both registers.
#include <algorithm>
#include <vector>

#include "ui/register_view.h"

void TRegisterView::SortByDate() {
  const int32_t count = RecordCount();
  if (count == 0) return;
  std::vector<int32_t> order;
  if (!SortRecordsByDate(order)) return;
  // The highlight follows the record it was on to its new place.
  const auto at = std::find(order.begin(), order.end(), Delta.y);
  FocusRecord(at == order.end() ? 0 : static_cast<int32_t>(at - order.begin()));
  RedrawAll();
}
