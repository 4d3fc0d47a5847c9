#pragma once
// The ↓ beside an input line: a click on it, or Down in the line, opens the list of texts
// accepted earlier under its history id, and the one chosen replaces the line's text. The
// owner records the line's text with RecordHistory when it accepts it.
#include "tv/controls/controls.h"

class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* link, uint8_t historyId);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;  // 1 arrow, 2 sides
  void RecordHistory();

  TInputLine* Link;  // not owned: a sibling in the same dialog
  uint8_t HistoryId;

 private:
  void OpenList();
  TRect ListBounds() const;
};
