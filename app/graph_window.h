#pragma once
// A window showing the graph of one register (ui/graph_view.h). Not an account window: its
// number and its bounds are an extra window's (app/extra_windows.h).
#include <cstdint>
#include <string>

#include "tv/windows/window.h"

class TGraphView;

class TGraphWindow : public TWindow {
 public:
  // `number` is taken from TakeExtraWindowNumber; the window gives it back.
  TGraphWindow(bool cardRegister, const std::string& fileName, int16_t number);
  ~TGraphWindow() override;
  // "Graph  " and the register's whole path, cut from the left to fit, as a register's title.
  std::string GetTitle(int maxSize) const override;
  bool TitleIsUtf8() const override { return true; }

  TGraphView* Interior = nullptr;

 private:
  std::string fileName_;
};

// Opens a graph window for the register of the active account window, under the lowest free
// extra window number; does nothing when no register window is active or none is free.
void OpenGraphWindow();
