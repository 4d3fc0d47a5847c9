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
  // The kind and the whole path, however long, cut from the left to fit (FitPathTitle).
  std::string GetTitle(int maxSize) const override;
  bool TitleIsUtf8() const override { return true; }

  TScroller* Interior = nullptr;

 private:
  uint8_t kind_;
  std::string fileName_;  // UTF-8
};

// "Checkbook  " or "Credit Card  ": what a window's title shows before its file's path.
std::string AccountTitlePrefix(uint8_t kind);

// `prefix` and the UTF-8 `path` in at most `width` cells (a wide character takes two): whole
// when they fit; else the path cut from the left at a "/" after "..", so the file name and the
// folders nearest it stay ("Checkbook  ../CHKFILES/HOUSE.CKB"); else the file name alone.
std::string FitPathTitle(const std::string& prefix, const std::string& path, int width);

// Bounds of the window with number n (1..9): each one inset by one cell from the one before.
TRect AccountWindowBounds(int number);

// Inserts a window into the desktop, centred there. On a desktop too small for it, where
// centring would put its frame off the screen, it keeps its bounds as given and is kept
// inside the desktop as on a shrunk screen (TWindow::KeepInside), so that it gets them back
// when the screen grows.
void InsertOnDesktop(TWindow* window);

// Opens the register `fileName` of `kind` (akCheckbook, akCardTrans) in a new account window
// of the lowest free number, as Open does without its dialog; nullptr where all nine numbers
// are taken or the file cannot be opened (which its view reports).
TAccountWindow* OpenAccountWindow(uint8_t kind, const std::string& fileName);
