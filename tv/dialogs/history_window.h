#pragma once
// The pop-up list of a history: a small window over its input line listing earlier texts.
// Enter or a double click ends it with cmOK and the focused text as its selection; Esc, the
// close icon or a click outside it end it with cmCancel.
#include <optional>
#include <string>
#include <vector>

#include "tv/windows/window.h"

class THistoryViewer : public TView {
 public:
  THistoryViewer(const TRect& bounds, TScrollBar* vScrollBar, std::vector<std::string> items);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;  // 1 normal, 2 focused item
  void FocusItem(int item);

  std::vector<std::string> Items;
  TScrollBar* VScrollBar;  // not owned: a sibling in the window
  int Focused = 0;
  int TopItem = 0;

 private:
  void TrackMouse(TEvent& event);
  std::optional<int> KeyTarget(uint16_t key) const;
  void Choose();
};

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, std::vector<std::string> items);
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  // The focused text; empty when the list is.
  std::string GetSelection() const;

  THistoryViewer* Viewer = nullptr;
};
