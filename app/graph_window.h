#pragma once
// A numbered window showing the graph of one register (ui/graph_view.h). It takes one of the
// nine window numbers, and the bounds that number gives, as an account window does.
#include <cstdint>
#include <string>

#include "tv/windows/window.h"

class TGraphView;

class TGraphWindow : public TWindow {
 public:
  TGraphWindow(bool cardRegister, const std::string& fileName, int16_t number);
  ~TGraphWindow() override;  // gives the number back
  // "Graph  " and the register's whole path, cut from the left to fit, as a register's title.
  std::string GetTitle(int maxSize) const override;
  bool TitleIsUtf8() const override { return true; }

  TGraphView* Interior = nullptr;

 private:
  std::string fileName_;
};

// Opens a graph window for the register of the active account window, under the lowest free
// window number; does nothing when no register window is active or all nine numbers are taken.
void OpenGraphWindow();
