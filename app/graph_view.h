#pragma once
// The interior of a graph window: the money of one register month by month (ui/graph_text.h),
// drawn at the view's size from the register's files, read anew at every drawing so a change
// made in any window shows. A card register shows one card at a time (PgDn, PgUp). While the
// view is active, its register's Print command prints the graph.
#include <cstddef>
#include <string>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "tv/core/view.h"
#include "ui/graph_rules.h"

class TGraphView : public TView {
 public:
  // Opens the register's file(s) for reading (never creating them); on failure reports the
  // code and sets OpenFailed, and the window's creator discards the window.
  TGraphView(const TRect& bounds, bool cardRegister, const std::string& fileName);
  ~TGraphView() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;

  // The graphs of the register as its files hold them now: one for a checkbook, one per
  // card for the card register. One pass over the records.
  std::vector<TGraphData> ReadGraphs();
  void PrintGraph();

  // The card shown (0 for a checkbook).
  std::size_t CardShown() const { return card_; }

 private:
  uint16_t PrintCommand() const;

  bool cardRegister_;
  std::string fileName_;
  TCheckFile checkFile_;
  TCardTransFile transFile_;
  TCardFile cardFile_;
  bool checkOpen_ = false;
  bool transOpen_ = false;
  bool cardOpen_ = false;
  std::size_t card_ = 0;
};
