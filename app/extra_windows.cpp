/*
 * Hands out window numbers from a small fixed pool and derives a window's bounds from its number.
 * A number taken stays marked in inUse until it is released, alone or with all the others.
 */
#include "app/extra_windows.h"

#include <array>

namespace {

std::array<bool, kExtraWindowCount> inUse{};

bool IsExtra(int16_t number) {
  return number >= kFirstExtraWindow && number < kFirstExtraWindow + kExtraWindowCount;
}

}  // namespace

int16_t TakeExtraWindowNumber() {
  for (int i = 0; i < kExtraWindowCount; ++i) {
    if (inUse[static_cast<size_t>(i)]) continue;
    inUse[static_cast<size_t>(i)] = true;
    return static_cast<int16_t>(kFirstExtraWindow + i);
  }
  return 0;
}

void ReleaseExtraWindowNumber(int16_t number) {
  // Numbers outside the pool are ignored, so 0 does no harm here.
  if (IsExtra(number)) inUse[static_cast<size_t>(number - kFirstExtraWindow)] = false;
}

void ReleaseAllExtraWindowNumbers() {
  inUse.fill(false);
}

TRect ExtraWindowBounds(int16_t number) {
  // Four sizes, then the nesting starts again.
  const int step = IsExtra(number) ? (number - kFirstExtraWindow) % 4 : 0;
  // Step 1 gives 76 by 16 at (2, 3).
  const int width = 78 - 2 * step;
  const int height = 18 - 2 * step;
  const int x = (80 - width) / 2;
  const int y = (23 - height) / 2;
  return TRect(x, y, x + width, y + height);
}
