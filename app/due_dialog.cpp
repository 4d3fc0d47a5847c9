/*
 * Shows what is due and collects a choice for each entry, without entering or writing anything
 * itself. RunDueDialog takes finished row texts, such as those DueRowText makes, and returns the
 * choices in the same order for the caller to carry out. Two helpers serve the same callers:
 * SideFileUsable turns the result of opening a file into a yes, or a box with the reason and a no,
 * and ShowRowsNotice lists rows without asking anything.
 */
#include "app/due_dialog.h"

#include <memory>

#include "app/money_commands.h"
#include "app/row_list.h"
#include "app/schedule_text.h"
#include "common/convert.h"
#include "common/globals.h"
#include "sys/cp437.h"
#include "sys/io_result.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/error_text.h"

namespace {

constexpr char kDueHeading[] = "Date        Register        Description              Amount";
// Each row is fitted to this width before its action is added, so the action words start in one
// column.
constexpr int kChoiceColumn = 62;

const char* ChoiceText(TDueChoice c) {
  switch (c) {
    case TDueChoice::kEnter:
      return "Enter";
    case TDueChoice::kSkip:
      return "Skip";
    default:
      return "Later";
  }
}

// rows_ and choices_ run in parallel, one choice per row, and must keep the same length. Each
// choice starts as Later, so pressing OK at once leaves the entries for later. A button's command
// changes choices_, and Show then rebuilds the list from both.
class TDueDialog : public TDialog {
 public:
  TDueDialog(const std::vector<std::string>& rows, const std::vector<std::string>& notes)
      : TDialog(TRect(1, 0, 79, 22), "Due Transactions"),
        rows_(rows),
        choices_(rows.size(), TDueChoice::kLater) {
    Flags &= static_cast<uint8_t>(~(wfClose | wfZoom));
    Insert(new TStaticText(TRect(3, 1, 75, 2), std::string(kDueHeading) + "     Action"));
    int y = 14;
    for (const std::string& n : notes) {
      if (y > 15) break;
      Insert(new TStaticText(TRect(3, y, 75, y + 1), n));
      ++y;
    }
    Insert(new TButton(TRect(3, 16, 15, 18), "~E~nter", cmDueEnter, bfNormal));
    Insert(new TButton(TRect(16, 16, 28, 18), "~S~kip", cmDueSkip, bfNormal));
    Insert(new TButton(TRect(29, 16, 41, 18), "~L~ater", cmDueLater, bfNormal));
    Insert(new TButton(TRect(3, 19, 15, 21), "Enter ~A~ll", cmDueEnterAll, bfNormal));
    Insert(new TButton(TRect(16, 19, 28, 21), "S~k~ip All", cmDueSkipAll, bfNormal));
    Insert(new TButton(TRect(29, 19, 41, 21), "La~t~er All", cmDueLaterAll, bfNormal));
    Insert(new TButton(TRect(50, 19, 62, 21), "~O~K", cmOK, bfDefault));
    Insert(new TButton(TRect(63, 19, 75, 21), "Cancel", cmCancel, bfNormal));
    list_ = new TRowListWindow(TRect(2, 2, 76, 14));
    Insert(list_);
    Show();
  }

  void HandleEvent(TEvent& event) override {
    TDialog::HandleEvent(event);
    if (event.What != evCommand) return;
    const uint16_t c = event.Message.Command;
    // The range tests here and below rely on the command values: Skip must lie between Enter and
    // Later, with no other command among them, and the same holds for the three "All" commands.
    if (c >= cmDueEnter && c <= cmDueLater) {
      Choose(c == cmDueEnter  ? TDueChoice::kEnter
             : c == cmDueSkip ? TDueChoice::kSkip
                              : TDueChoice::kLater);
    } else if (c >= cmDueEnterAll && c <= cmDueLaterAll) {
      choices_.assign(choices_.size(), c == cmDueEnterAll  ? TDueChoice::kEnter
                                       : c == cmDueSkipAll ? TDueChoice::kSkip
                                                           : TDueChoice::kLater);
      Show();
    } else {
      // Leaves the event uncleared, as the command is not one of this dialog's own.
      return;
    }
    ClearEvent(event);
  }

  const std::vector<TDueChoice>& Choices() const { return choices_; }

 private:
  // The highlighted entry takes `c`, and the next one is highlighted.
  void Choose(TDueChoice c) {
    // Read before Show replaces the rows, since the new highlight is worked out from the old one.
    const int at = list_->List->Current();
    // With an empty list there is no choice to set.
    if (at < static_cast<int>(choices_.size())) choices_[static_cast<std::size_t>(at)] = c;
    Show();
    list_->List->SetCurrent(at + 1);
  }
  void Show() {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      rows.push_back(FitWidth(rows_[i], kChoiceColumn) + ChoiceText(choices_[i]));
    list_->List->SetRows(std::move(rows));
  }

  std::vector<std::string> rows_;
  std::vector<TDueChoice> choices_;
  TRowListWindow* list_ = nullptr;
};

}  // namespace

std::string DueRowText(const TScheduleRec& s, const TDate& d, const std::vector<TCardRec>& cards) {
  // The widths follow kDueHeading: 14 and two blanks put the description 16 cells after the
  // register, and 20 + 11 ends the amount under the end of "Amount".
  return ScheduleDateText(d) + "  " + FitWidth(RegisterLabel(s, cards), 14) + "  " +
         FitWidth(s.Description.View(), 20) + BookedAmountText(s, cards, 11);
}

std::vector<TDueChoice> RunDueDialog(const std::vector<std::string>& rows,
                                     const std::vector<std::string>& notes) {
  auto dialog = std::make_unique<TDueDialog>(rows, notes);
  // Leaving by anything but OK drops the choices already made. Either way the result has one entry
  // per row, so the caller can match the two by position.
  if (TProgram::DeskTop->ExecView(dialog.get()) != cmOK)
    return std::vector<TDueChoice>(rows.size(), TDueChoice::kLater);
  return dialog->Choices();
}

bool SideFileUsable(std::string_view what, const char* name, int code,
                    const std::vector<std::string>& problems) {
  std::string problem;
  // An error code takes precedence over the list of problems. A missing file is no error in
  // itself, but goes on to the problems check; of several problems, only the first is named.
  if (code != 0 && code != sys::kFileNotFound) {
    problem = ErrorCause(code, DataDir + "/" + name);
  } else if (!problems.empty()) {
    problem = std::string(name) + ", " + problems.front();
  }
  if (problem.empty()) return true;
  std::string text(1, '\x03');  // appended: g++ 12 at -O3 warns falsely on "..." + string
  text.append(what).append("\r\r%s");
  // The problem goes in as a parameter and not as part of the format, so a percent sign in a path
  // is not taken for a placeholder.
  MessageBox(text, {sys::Utf8ToCp437(problem)}, mfError | mfOKButton);
  return false;
}

void ShowRowsNotice(std::string_view title, std::string_view heading,
                    std::vector<std::string> rows) {
  auto dialog = std::make_unique<TDialog>(TRect(1, 2, 79, 20), title);
  dialog->Flags &= static_cast<uint8_t>(~(wfClose | wfZoom));
  dialog->Insert(new TStaticText(TRect(3, 1, 75, 2), heading));
  dialog->Insert(new TButton(TRect(33, 15, 45, 17), "~O~K", cmOK, bfDefault));
  auto* list = new TRowListWindow(TRect(2, 2, 76, 14));
  dialog->Insert(list);
  list->List->SetRows(std::move(rows));
  // Returns once the notice is closed; the reply is ignored, as there is nothing to choose.
  TProgram::DeskTop->ExecView(dialog.get());
}
