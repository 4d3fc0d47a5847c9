#pragma once
// The interior of a checkbook window: one line per record of a check register file, the
// current record highlighted near the middle, and the commands that act on the register.
#include <string>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "ui/register_view.h"

class TCheckRegisterView : public TRegisterView {
 public:
  // Opens the register (creating it empty when `create`); on failure reports the code
  // and sets OpenFailed, and the window's creator discards the window.
  TCheckRegisterView(const std::string& fileName, bool create, const TRect& bounds,
                     TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  ~TCheckRegisterView() override;  // closes the register

  void HandleEvent(TEvent& event) override;

  // The register's commands (each in its own file).
  void AddCheck();          // check_entry.cpp
  void EditCheck();         // check_entry.cpp
  void DeleteRecord();      // check_register_view.cpp
  void TogglePaid();        // check_register_view.cpp
  void BalanceCheckbook();  // balancing.cpp
  void PrintCheckbook();    // checkbook_report.cpp

  // The text of one register line as drawn, before horizontal scrolling.
  static std::string FormatLine(const TCheckRec& rec);

  TCheckFile CheckFile;
  TCardFile CardFile;
  TCardTransFile CardTransFile;
  std::string FileName;

 private:
  // Records in the register; 0 when it never opened.
  int32_t RecordCount() override;
  std::string LineText(int32_t position) override;
  // An empty register leaves only Add enabled.
  void WithdrawUnavailableCommands() override;
  bool RemovalFits(int32_t position) override;
  void RemoveRecord(int32_t position) override;
  bool SortRecordsByDate(std::vector<int32_t>& order) override;
  std::vector<uint8_t> ReadRecordBytes(int32_t first, int32_t n) override {
    return CheckFile.ReadBytes(first, n);
  }
  const TRegisterLayout& Layout() const override { return kCheckRegisterLayout; }
  bool IsCardRegister() const override { return false; }
  std::vector<std::string> RecordCategories(int32_t first, int32_t n) override;
  bool SetRecordCategory(int32_t position) override;

  bool open_ = false;
};

// The record commands: enabled while a checkbook view is active and its register holds records.
TCommandSet CheckRecordCommands();
// The record commands plus cmAddCheck.
TCommandSet CheckRegisterCommands();
