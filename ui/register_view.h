#pragma once
// What the checkbook and the credit-card registers share: one line per record, the focused
// record highlighted near the middle of the view, the keys and clicks of a list (a click
// picks a line, Enter or a double click opens it, Ins adds, Del deletes, Home and End go to
// the first and the last record), and the enabling of the register's commands while the
// view is active. Each register supplies its records, its line text and its commands.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "tv/controls/scroll_bar.h"
#include "ui/register_find.h"

// The register's own commands that the keys of a list stand for.
struct TRowCommands {
  uint16_t add;     // Ins
  uint16_t edit;    // Enter, a double click
  uint16_t remove;  // Del
};

class TRegisterView : public TScroller {
 public:
  // `registerCommands` are enabled while the view is active; `recordCommands`, a part of
  // them, act on the focused record.
  TRegisterView(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                const TCommandSet& registerCommands, const TCommandSet& recordCommands,
                const TRowCommands& rowCommands);

  void Draw() override;
  // The scroller's keys and bars, and a click that focuses the line under the mouse.
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  // A new size (zoom, resize) keeps the highlighted record.
  void ChangeBounds(const TRect& bounds) override;

  // Redraws this view, then the whole desktop.
  void RedrawAll();
  // Highlights record `position` (the spending window jumps to a record).
  void ShowRecord(int32_t position) { FocusRecord(position); }

  // Find asks what to look for and moves the highlight to the next record that has it;
  // Find Next looks again for the same; Go to Date moves it to the first record dated on
  // or after a date (register_find_commands.cpp).
  void Find();
  void FindNext();
  void GoToDate();
  // Puts the register in date order and keeps the highlight on the same record
  // (register_sort.cpp).
  void SortByDate();

 protected:
  // Columns a register line may be scrolled over.
  static constexpr int32_t kLineWidth = 132;

  // Records shown; 0 while the register is not open.
  virtual int32_t RecordCount() = 0;
  // The text of the line for record `position`, before horizontal scrolling.
  virtual std::string LineText(int32_t position) = 0;
  // Withdraws, while the view is active, the commands its files do not allow.
  virtual void WithdrawUnavailableCommands() = 0;
  // Whether removing record `position` keeps every value the register recomputes storable.
  virtual bool RemovalFits(int32_t position) = 0;
  // Removes record `position` from the register file.
  virtual void RemoveRecord(int32_t position) = 0;

  // The bytes of records first..first+n-1, all in the register, in one read.
  virtual std::vector<uint8_t> ReadRecordBytes(int32_t first, int32_t n) = 0;
  // Where its records keep the fields a search reads.
  virtual const TRegisterLayout& Layout() const = 0;
  // Puts the register file in date order as one undo step; `order` receives where each new
  // place's record stood. False, with nothing written and the reason shown, when a
  // recomputed value would not fit or a file it needs cannot be opened.
  virtual bool SortRecordsByDate(std::vector<int32_t>& order) = 0;
  // Whether this is the card register: its Find asks for a card, not a check number.
  virtual bool IsCardRegister() const = 0;
  // The categories of records first..first+n-1 (CP437), drawn where the view is wider
  // than the register line; and Set Category for record `position` (true: it changed).
  virtual std::vector<std::string> RecordCategories(int32_t first, int32_t n) = 0;
  virtual bool SetRecordCategory(int32_t position) = 0;

  // Focuses the newest record, the last one, once the register is open.
  void FocusNewest();

  // The register's descriptions for QuickFill in its Add dialog, read now.
  TDescriptionFill DescriptionFill();

  // Asks before deleting the focused record, deletes it, keeps the focus on a record and
  // redraws. A deletion whose recomputed values would not fit is refused with a message.
  void DeleteFocusedRecord();

 private:
  // The record drawn on the view's first row.
  int32_t TopRecord() const;
  // A key of the list: true when it was used up here. Enter, Ins and Del become the
  // register's command in `event`, when it is enabled, for the register to carry out.
  bool HandleRowKey(TEvent& event);
  // A click that picks the line under the mouse; a double click on a record opens it.
  void HandleClick(TEvent& event);
  // Turns `event` into `command` when that is enabled.
  static void BecomeCommand(TEvent& event, uint16_t command);
  // Searches on from the focused record with the criteria of the last Find.
  void SearchAgain();
  // Highlights record `position` and redraws.
  void FocusRecord(int32_t position);
  TRecordBytesRead RecordBytes();

  // What the last Find of this view asked for, as typed.
  TFindTexts findTexts_;
  bool haveFind_ = false;

  const TCommandSet registerCommands_;
  const TCommandSet recordCommands_;
  const TRowCommands rowCommands_;
};

// The columns both registers end with: "|", the date (month/day/year), "|", the description
// cut or padded to 20, "| $", the amount and "| $", the running value, each in 9 columns.
void AppendRegisterColumns(std::string& line, uint16_t year, uint16_t month, uint16_t day,
                           std::string_view description, Real48 amount, Real48 running);
