#pragma once
// The list of the file dialog: entries in columns, scrolled sideways by a scroll bar.
// Moving the focus broadcasts cmFileFocused (InfoPtr: the entry) to the dialog; a double
// click broadcasts cmFileDoubleClicked.
#include <optional>
#include <vector>

#include "tv/core/view.h"
#include "tv/dialogs/directory_scan.h"

class TScrollBar;

class TFileList : public TView {
 public:
  TFileList(const TRect& bounds, TScrollBar* hScrollBar, int numCols = 2);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;

  void NewList(std::vector<TFileEntry> entries);
  void FocusItem(int item);
  // Index of the entry shown as `shown` (trailing "/" optional for directories), or -1.
  int Find(std::string_view shown) const;

  std::vector<TFileEntry> Entries;
  TScrollBar* HScrollBar;  // not owned: a sibling in the dialog
  int NumCols;
  int Focused = 0;
  int TopItem = 0;

 private:
  int ColWidth() const;
  int Rows() const;
  int PageSize() const;
  int ItemAt(TPoint local) const;
  int NextStartingWith(char c) const;
  void TrackMouse(TEvent& event);
  std::optional<int> KeyTarget(uint16_t key) const;
};
