#pragma once
// Money > Spending by Category: a window (an extra window's number and bounds, not an
// account window's) with the spending table of every register of the data folder, or of
// the register whose window was active. It reads the books at every drawing, so it shows
// every change; the arrows move over the cells (past the first or last month shown, to the
// months before or after it), Enter or a double click lists a cell's records and jumps
// to the one chosen in its register, and Print (Ctrl-P) puts the table on the printer.
#include <cstdint>
#include <optional>
#include <string>

#include "tv/windows/window.h"

class TSpendingView;

class TSpendingWindow : public TWindow {
 public:
  // `onlyRegister`: the path of the one register, empty for all of them.
  TSpendingWindow(const std::string& onlyRegister, int16_t number);
  ~TSpendingWindow() override;
  std::string GetTitle(int maxSize) const override;
  bool TitleIsUtf8() const override { return true; }

 private:
  std::string onlyRegister_;
};

// Opens the window; asks whether it is for every register or the active one.
void OpenSpendingWindow();
