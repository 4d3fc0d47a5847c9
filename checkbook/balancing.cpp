// Balance Checkbook: the statement balance against the paid records, and the adjusting
// record that makes them agree.
#include <memory>
#include <string>

#include "checkbook/balancing_rules.h"
#include "checkbook/check_register_view.h"
#include "common/convert.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/dialog_fields.h"

namespace {

std::unique_ptr<TDialog> MakeBalanceDialog() {
  auto d = std::make_unique<TDialog>(TRect(25, 5, 55, 13), "Balance Checkbook");
  d->Insert(new TButton(TRect(10, 5, 20, 7), "~O~K", cmOK, bfDefault));
  InsertField(*d, TRect(10, 3, 20, 4), kStatementLen, TRect(3, 2, 27, 3), "Balance From Statement");
  return d;
}

// The statement balance typed; the way the dialog was closed does not matter.
std::string AskStatementBalance() {
  auto dialog = MakeBalanceDialog();
  TTransferRecord data{std::string()};
  std::size_t pos = 0;
  dialog->SetData(data, pos);
  TProgram::DeskTop->ExecView(dialog.get());
  TTransferRecord out;
  dialog->GetData(out);
  const auto* text = out.empty() ? nullptr : std::get_if<std::string>(&out[0]);
  return text ? *text : std::string();
}

}  // namespace

void TCheckRegisterView::BalanceCheckbook() {
  Real48 statement;
  if (!ValReal(AskStatementBalance(), statement)) return;
  const Real48 difference = StatementDifference(statement, CheckFile);
  if (difference.IsZero()) {
    MessageBox(
        "\x03"
        "CheckBook Balanced with no errors!",
        {}, mfInformation | mfOKButton);
    return;
  }
  if (MessageBox(BalanceOffQuestion(difference), {},
                 mfConfirmation | mfYesButton | mfNoButton | mfCancelButton) != cmYes) {
    return;
  }
  AppendAdjustment(CheckFile, difference, Today());
  RedrawAll();
}
