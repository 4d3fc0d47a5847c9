#pragma once
// The credit-card register: every card transaction, one line each, with the card's running
// value labelled "Available" or "Balance".
#include <string>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "tv/scrollbar.h"

class TCardTransView : public TScroller {
 public:
  TCardTransView(const std::string& fileName, bool create, const TRect& bounds,
                 TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  ~TCardTransView() override;  // closes both files, enables Open and New again

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;

  void AddTransaction();     // card_trans_entry.cpp
  void EditTransaction();    // card_trans_entry.cpp
  void DeleteTransaction();  // card_trans_view.cpp
  void PrintTransactions();  // card_trans_report.cpp

  // The text of one register line (needs CardFile for the card's name and limit).
  std::string FormatLine(const TCardTransRec& rec);
  void RedrawAll();
  // Enables the register's commands as far as the two files allow (the view being active).
  void UpdateCommands();
  // Records in each file; 0 while a file is not open.
  int32_t TransCount();
  int32_t CardCount();

  TCardFile CardFile;
  TCardTransFile TransFile;
  std::string FileName;

 private:
  bool cardOpened_ = false;
  bool transOpened_ = false;
};
