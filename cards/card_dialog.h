#pragma once
// The "Card Add/Edit" dialog: the list of cards, with OK, Add, Edit, Print, Delete, Cancel.
// Also used to choose a card: after it ends with anything but cmCancel, Selected holds the
// highlighted card number.
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "tv/controls/scroll_bar.h"
#include "tv/windows/dialog.h"
#include "tv/windows/window.h"
#include "ui/centred_rows.h"

// Broadcast to the desktop after the card maintenance dialog has closed: the cards may
// have changed, so registers re-check what their commands allow.
enum : uint16_t { cmCardListChanged = 1006 };

class TCardListViewer : public TCentredRows {
 public:
  TCardListViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                  TCardFile* cardFile);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TCardFile* CardFile;

 private:
  int32_t FirstShown() const override;
  void Reopen();
  int32_t CardCount();  // 0 while the file cannot be opened
  bool fileOpen_ = false;
};

class TCardListWindow : public TRowsWindow {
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
  // Draws the dialog and its controls again, so the list shows the card file as it is now.
  void RedrawList();

  TCardFile CardFile;
  TCardTransFile TransFile;
  TCardListWindow* ListWindow = nullptr;

 private:
  bool cardOpen_ = false;
  bool cancelPending_ = false;  // the card file failed to open: close at the first event
};
