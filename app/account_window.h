#pragma once
// A numbered window holding one register view. Its number (1..9) is marked in WindowInUse
// for as long as the window exists.
#include <cstdint>
#include <string>
#include <string_view>

#include "tv/windows/window.h"

class TScroller;

class TAccountWindow : public TWindow {
 public:
  TAccountWindow(uint8_t kind, const std::string& fileName, bool create, const TRect& bounds,
                 std::string_view title, int16_t number);
  ~TAccountWindow() override;  // gives the number back

  // Builds the scroll bars and the register view of `kind` inside `bounds` (the interior).
  void InitInterior(uint8_t kind, const std::string& fileName, bool create, const TRect& bounds);

  TScroller* Interior = nullptr;
};

// Bounds of the window with number n (1..9): each one inset by one cell from the one before.
TRect AccountWindowBounds(int number);
