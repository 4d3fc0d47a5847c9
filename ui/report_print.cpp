#include "ui/report_print.h"

#include <cstdlib>
#include <variant>
#include <vector>

#include "common/globals.h"
#include "sys/printer.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"

namespace {

std::string FieldText(const TTransferRecord& rec, std::size_t index) {
  if (index >= rec.size()) return {};
  const auto* text = std::get_if<std::string>(&rec[index]);
  return text != nullptr ? *text : std::string();
}

TInputLine* AddInput(TDialog& d, const TRect& bounds, int maxLen) {
  auto* input = new TInputLine(bounds, maxLen);
  d.Insert(input);
  return input;
}

std::unique_ptr<TDialog> ShowNotice(const TRect& textBounds, const std::string& text) {
  auto notice = std::make_unique<TDialog>(TRect(25, 9, 55, 14), "Printer Busy");
  notice->Flags &= static_cast<uint8_t>(~wfClose);
  notice->Insert(new TStaticText(textBounds, text));
  // Printing handles no events, so the notice must reach the screen now.
  TProgram::DeskTop->Insert(notice.get());
  notice->DrawView();
  TProgram::FlushScreen();
  return notice;
}

}  // namespace

void OpenPrinter() {
  sys::Printer& lpt1 = sys::Lpt1();
  // A print command (lp, lpr) when the user names one; the user's own command line, so it
  // runs as given, and reports reach it only on its standard input.
  const char* command = std::getenv("TALLYWICK_PRINTER");
  if (command != nullptr && *command != '\0') {
    lpt1.BindCommand(command);
  } else {
    lpt1.Bind(DataDir + "/LPT1.TXT");
  }
  lpt1.SetFaultHandler(
      [](std::string_view message) { return TProgram::CriticalErrorPrompt(message); });
}

TDateRange SelectDateRange() {
  auto d = std::make_unique<TDialog>(TRect(24, 7, 56, 17), "Select Date Range");
  d->Flags &= static_cast<uint8_t>(~wfClose);
  // Insertion order is the Tab order and the order of the transfer record.
  d->Insert(new TStaticText(TRect(1, 2, 10, 3), "Start"));
  TInputLine* startDay = AddInput(*d, TRect(19, 2, 23, 3), 2);
  d->Insert(new TLabel(TRect(18, 1, 23, 2), "~D~ay", startDay));
  TInputLine* startYear = AddInput(*d, TRect(25, 2, 31, 3), 4);
  d->Insert(new TLabel(TRect(24, 1, 31, 2), "~Y~ear", startYear));
  d->Insert(new TStaticText(TRect(1, 5, 10, 6), "End"));
  TInputLine* endMonth = AddInput(*d, TRect(12, 5, 16, 6), 2);
  d->Insert(new TLabel(TRect(11, 4, 17, 5), "Mo~n~th", endMonth));
  TInputLine* endDay = AddInput(*d, TRect(19, 5, 23, 6), 2);
  d->Insert(new TLabel(TRect(18, 4, 23, 5), "D~a~y", endDay));
  TInputLine* endYear = AddInput(*d, TRect(25, 5, 31, 6), 4);
  d->Insert(new TLabel(TRect(24, 4, 31, 5), "Y~e~ar", endYear));
  d->Insert(new TButton(TRect(11, 7, 21, 9), "~O~K", cmOK, bfDefault));
  // Inserted last, so the dialog opens with the focus here.
  TInputLine* startMonth = AddInput(*d, TRect(12, 2, 16, 3), 2);
  d->Insert(new TLabel(TRect(11, 1, 17, 2), "~M~onth", startMonth));

  // The reply does not matter: Esc gives the same range as OK.
  TProgram::DeskTop->ExecView(d.get());
  TTransferRecord data;
  d->GetData(data);
  d.reset();

  // Transfer order: start day, start year, end month, end day, end year, start month.
  return DateRangeFromTexts(FieldText(data, 5), FieldText(data, 0), FieldText(data, 1),
                            FieldText(data, 2), FieldText(data, 3), FieldText(data, 4));
}

bool PrinterReady() {
  return MessageBox("Is Printer Ready?", {},
                    mfConfirmation | mfYesButton | mfNoButton | mfCancelButton) == cmYes;
}

std::unique_ptr<TDialog> ShowPrintingNotice(const TDateRange& range) {
  return ShowNotice(TRect(1, 1, 29, 4), PrintingNoticeText(range));
}

std::unique_ptr<TDialog> ShowPrintingNotice() {
  return ShowNotice(TRect(1, 1, 29, 2), PrintingNoticeText());
}

void HidePrintingNotice(std::unique_ptr<TDialog> notice) {
  if (!notice) return;
  notice->Hide();
  if (notice->Owner != nullptr) notice->Owner->Remove(notice.get());
  notice.reset();
  TProgram::FlushScreen();
}

void PrintLine(std::string_view cp437) {
  sys::Lpt1().WriteLine(cp437);
}
