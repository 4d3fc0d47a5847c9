#include "ui/report_print.h"

#include <cstdlib>
#include <vector>

#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/printer.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/dialog_fields.h"
#include "ui/transfer_text.h"

namespace {

// What the line gives its dialog's data.
std::string TypedText(TInputLine& line) {
  TTransferRecord one;
  line.GetData(one);
  return TextAt(one, 0);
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
  // The messages may carry a file name or what a command said: UTF-8 shown as characters.
  lpt1.SetFaultHandler([](std::string_view message) {
    return TProgram::CriticalErrorPrompt(sys::Utf8ToCp437(message));
  });
  // A printer that keeps the report waiting keeps the screen alive, and Esc gives it up.
  lpt1.SetWaitHandler([](std::size_t sent) {
    return !TProgram::TaskCancelled(" Printing: " + std::to_string(sent / 1024) +
                                    " KB sent   ~Esc~ Cancel");
  });
}

std::optional<TDateRange> SelectDateRange() {
  auto d = std::make_unique<TDialog>(TRect(24, 7, 56, 17), "Select Date Range");
  d->Flags &= static_cast<uint8_t>(~wfClose);
  // Insertion order is the Tab order.
  d->Insert(new TStaticText(TRect(1, 2, 10, 3), "Start"));
  TInputLine* startDay = InsertField(*d, TRect(19, 2, 23, 3), 2, TRect(18, 1, 23, 2), "~D~ay");
  TInputLine* startYear = InsertField(*d, TRect(25, 2, 31, 3), 4, TRect(24, 1, 31, 2), "~Y~ear");
  d->Insert(new TStaticText(TRect(1, 5, 10, 6), "End"));
  TInputLine* endMonth = InsertField(*d, TRect(12, 5, 16, 6), 2, TRect(11, 4, 17, 5), "Mo~n~th");
  TInputLine* endDay = InsertField(*d, TRect(19, 5, 23, 6), 2, TRect(18, 4, 23, 5), "D~a~y");
  TInputLine* endYear = InsertField(*d, TRect(25, 5, 31, 6), 4, TRect(24, 4, 31, 5), "Y~e~ar");
  d->Insert(new TButton(TRect(11, 7, 21, 9), "~O~K", cmOK, bfDefault));
  // Inserted last, so the dialog opens with the focus here.
  TInputLine* startMonth = InsertField(*d, TRect(12, 2, 16, 3), 2, TRect(11, 1, 17, 2), "~M~onth");

  // The reply does not matter: Esc gives the same range as OK. Empty fields are the
  // beginning and the end; a date typed wrong is refused and the dialog opens again, and
  // from then on Esc is the way out of it (the same text would only be refused again).
  TInputLine* const lines[] = {startMonth, startDay, startYear, endMonth, endDay, endYear};
  for (bool again = false;; again = true) {
    if (TProgram::DeskTop->ExecView(d.get()) == cmCancel && again) return std::nullopt;
    TDateRange range;
    const TFieldCheck refused =
        ReadDateRange(TypedText(*startMonth), TypedText(*startDay), TypedText(*startYear),
                      TypedText(*endMonth), TypedText(*endDay), TypedText(*endYear), range);
    if (!refused) return range;
    RefuseField(lines[refused->Field], *refused);
  }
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
  TProgram::TaskEnded();
}
