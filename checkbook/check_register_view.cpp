/*
 * Shows a check register file as lines of text and carries out the commands on its records.
 * TRegisterView supplies the general behaviour, and the overrides here tie it to CheckFile:
 * counting, reading, formatting, removing and sorting. Commands arrive in HandleEvent, which
 * passes them to one method each. Positions count records from 0, and Delta.y is the position of
 * the current one. Changes made here run under a step label that names the record or the file.
 */
#include "checkbook/check_register_view.h"

#include "common/convert.h"
#include "common/globals.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "ui/commands.h"
#include "ui/message_boxes.h"
#include "ui/record_categories.h"
#include "ui/step_labels.h"

TCommandSet CheckRecordCommands() {
  return {cmEditCheck, cmDeleteCheck, cmBalance,  cmTogglePaid, cmPrintCheckbook,
          cmFind,      cmFindNext,    cmGoToDate, cmSortByDate};
}

TCommandSet CheckRegisterCommands() {
  TCommandSet set = CheckRecordCommands();
  set.Enable(cmAddCheck);
  return set;
}

TCheckRegisterView::TCheckRegisterView(const std::string& fileName, bool create,
                                       const TRect& bounds, TScrollBar* hScrollBar,
                                       TScrollBar* vScrollBar)
    : TRegisterView(bounds, hScrollBar, vScrollBar, CheckRegisterCommands(), CheckRecordCommands(),
                    {cmAddCheck, cmEditCheck, cmDeleteCheck}),
      FileName(fileName) {
  CheckFile.Init(fileName, create);
  if (!IOResultOk(fileName)) {
    OpenFailed = true;
    return;
  }
  // Set before focusing, because RecordCount answers 0 while open_ is false.
  open_ = true;
  FocusNewest();
}

TCheckRegisterView::~TCheckRegisterView() {
  if (open_) {
    CheckFile.Done();
    sys::FetchIOResult();  // a failed close is not reported
  }
}

int32_t TCheckRegisterView::RecordCount() {
  return open_ ? CheckFile.Count() : 0;
}

std::string TCheckRegisterView::FormatLine(const TCheckRec& rec) {
  std::string line;
  line.reserve(80);
  line += '|';
  // Number 0 means no check number and is drawn as four blanks, so the columns after it stay
  // aligned.
  line += rec.CheckNum == 0 ? std::string(4, ' ') : IntStr(rec.CheckNum, 4);
  line += '|';
  line += CheckTypeName(rec.TransType);
  AppendRegisterColumns(line, rec.Year, rec.Month, rec.Day, rec.Description.View(), rec.Amount,
                        rec.Balance);
  line += ' ';
  if (rec.Paid != 0) line += "Paid";
  return line;
}

std::string TCheckRegisterView::LineText(int32_t position) {
  TCheckRec rec;
  CheckFile.Read(position, rec);
  return FormatLine(rec);
}

void TCheckRegisterView::HandleEvent(TEvent& event) {
  // The base class goes first; an event it has cleared is no longer an evCommand and stops at the
  // next test.
  TRegisterView::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAddCheck:
      AddCheck();
      break;
    case cmEditCheck:
      EditCheck();
      break;
    case cmDeleteCheck:
      DeleteRecord();
      break;
    case cmBalance:
      BalanceCheckbook();
      break;
    case cmTogglePaid:
      TogglePaid();
      break;
    case cmPrintCheckbook:
      PrintCheckbook();
      break;
    default:
      // Leaves without ClearEvent, so a command not handled here stays available to other views.
      return;
  }
  ClearEvent(event);
}

void TCheckRegisterView::WithdrawUnavailableCommands() {
  if (RecordCount() == 0) DisableCommands(CheckRecordCommands());
}

void TCheckRegisterView::DeleteRecord() {
  DeleteFocusedRecord();
}

bool TCheckRegisterView::RemovalFits(int32_t position) {
  return CheckDeleteFits(CheckFile, position);
}

void TCheckRegisterView::RemoveRecord(int32_t position) {
  TCheckRec rec;
  // Read before the deletion, since the label needs the record's contents and they are gone from
  // this position afterwards.
  CheckFile.Read(position, rec);
  const store::StepLabel step(CheckStepLabel("Delete", rec, "from", FileName));
  CheckFile.Delete(position);
}

bool TCheckRegisterView::SortRecordsByDate(std::vector<int32_t>& order) {
  const store::StepLabel step("Sort " + sys::BaseName(FileName) + " by date");
  // `order` is filled by the file's sort; when that fails, the user is told and the caller gets
  // false.
  if (CheckFile.SortByDate(order)) return true;
  ReportOutOfRange();
  return false;
}

void TCheckRegisterView::TogglePaid() {
  // An empty register has no record at Delta.y to read.
  if (RecordCount() == 0) return;
  TCheckRec rec;
  CheckFile.Read(Delta.y, rec);
  // Flipped before the label is made, so the label names the new state: a Paid of 0 becomes 1 and
  // reads "Mark paid". Any nonzero value goes back to 0.
  rec.Paid = rec.Paid == 0 ? 1 : 0;
  const store::StepLabel step(
      CheckStepLabel(rec.Paid != 0 ? "Mark paid" : "Mark unpaid", rec, "in", FileName));
  CheckFile.Write(Delta.y, rec);
  RedrawAll();
}

std::vector<std::string> TCheckRegisterView::RecordCategories(int32_t first, int32_t n) {
  return CheckCategories(CheckFile, FileName, first, n);
}

bool TCheckRegisterView::SetRecordCategory(int32_t position) {
  return SetCheckCategory(CheckFile, FileName, position);
}
