/*
 * Resizing blanks every cell and resets the cursor; negative sizes count as 0.
 */
#include "tv/core/driver.h"

void TScreenBuffer::Resize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), TScreenCell{});
  CursorPos = {0, 0};
  CursorVisible = false;
}
