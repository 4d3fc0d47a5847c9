#pragma once
// The "Card Add/Edit" dialog: the list of cards, with OK, Add, Edit, Print, Delete, Cancel.
// Also used to choose a card: after it ends with anything but cmCancel, Selected holds the
// highlighted card number.
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "tv/dialog.h"
#include "tv/scrollbar.h"
#include "tv/window.h"

class TCardListViewer : public TScroller {
 public:
  TCardListViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                  TCardFile* cardFile);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TCardFile* CardFile;
};

class TCardListWindow : public TWindow {
 public:
  TCardListWindow(const TRect& bounds, TCardFile* cardFile);
  TCardListViewer* List = nullptr;
};

class TCardDialog : public TDialog {
 public:
  TCardDialog();
  ~TCardDialog() override;  // closes CardFile
  void HandleEvent(TEvent& event) override;

  void AddCard();     // card_maintenance.cpp
  void EditCard();    // card_maintenance.cpp
  void DeleteCard();  // card_maintenance.cpp
  void PrintCards();  // card_listing.cpp

  TCardFile CardFile;
  TCardTransFile TransFile;
};
