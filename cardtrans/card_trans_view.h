#pragma once
// The credit-card register: every card transaction, one line each, with the card's running
// value labelled "Available" or "Balance".
#include <string>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "ui/register_view.h"

class TCardTransView : public TRegisterView {
 public:
  TCardTransView(const std::string& fileName, bool create, const TRect& bounds,
                 TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  ~TCardTransView() override;  // closes both files, enables Open and New again

  // Reopens both files first, so records written through other file objects are seen.
  void Draw() override;
  void HandleEvent(TEvent& event) override;

  void AddTransaction();     // card_trans_entry.cpp
  void EditTransaction();    // card_trans_entry.cpp
  void DeleteTransaction();  // card_trans_view.cpp
  void PrintTransactions();  // card_trans_report.cpp

  // The text of one register line (needs CardFile for the card's name and limit).
  std::string FormatLine(const TCardTransRec& rec);
  // Enables the register's commands as far as the two files allow (the view being active).
  void UpdateCommands();
  // Records in each file; 0 while a file is not open.
  int32_t TransCount();
  int32_t CardCount();

  TCardFile CardFile;
  TCardTransFile TransFile;
  std::string FileName;

 private:
  int32_t RecordCount() override { return TransCount(); }
  std::string LineText(int32_t position) override;
  // Without transactions only Add stays; without cards not even Add.
  void WithdrawUnavailableCommands() override;
  bool RemovalFits(int32_t position) override;
  void RemoveRecord(int32_t position) override;
  bool SortRecordsByDate(std::vector<int32_t>& order) override;
  std::vector<uint8_t> ReadRecordBytes(int32_t first, int32_t n) override {
    return TransFile.ReadBytes(first, n);
  }
  const TRegisterLayout& Layout() const override { return kCardRegisterLayout; }
  bool IsCardRegister() const override { return true; }
  std::vector<std::string> RecordCategories(int32_t first, int32_t n) override;
  bool SetRecordCategory(int32_t position) override;

  bool cardOpened_ = false;
  bool transOpened_ = false;
};
