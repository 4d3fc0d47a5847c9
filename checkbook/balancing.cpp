// Balance Checkbook: the statement balance against the paid records, and the adjusting
// record that makes them agree.
#include <memory>
#include <optional>
#include <string>

#include "checkbook/balancing_rules.h"
#include "checkbook/check_register_view.h"
#include "common/convert.h"
#include "common/money_text.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "sys/path_names.h"
#include "tv/controls/controls.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/dialog_fields.h"
#include "ui/message_boxes.h"
#include "ui/step_labels.h"
#include "ui/transfer_text.h"

namespace {

std::unique_ptr<TDialog> MakeBalanceDialog() {
  auto d = std::make_unique<TDialog>(TRect(25, 5, 55, 13), "Balance Checkbook");
  d->Insert(new TButton(TRect(10, 5, 20, 7), "~O~K", cmOK, bfDefault));
  InsertField(*d, TRect(10, 3, 20, 4), kStatementLen, TRect(3, 2, 27, 3), "Balance From Statement");
  return d;
}

// Runs the dialog on `text` and leaves in it the text as the dialog was closed; returns
// the reply.
uint16_t AskStatementBalance(TDialog& dialog, std::string& text) {
  TTransferRecord data{text};
  std::size_t pos = 0;
  dialog.SetData(data, pos);
  const uint16_t reply = TProgram::DeskTop->ExecView(&dialog);
  TTransferRecord out;
  dialog.GetData(out);
  text = TextAt(out, 0);
  return reply;
}

}  // namespace

void TCheckRegisterView::BalanceCheckbook() {
  std::string text;
  auto dialog = MakeBalanceDialog();
  for (bool again = false;; again = true) {
    // The way the dialog was closed does not matter, the text decides; but once a balance
    // has been refused, Esc is the way out of it.
    if (AskStatementBalance(*dialog, text) == cmCancel && again) return;
    Real48 statement;
    if (ReadMoney(text, statement) == TMoneyRead::Empty) return;  // nothing to balance
    if (const TFieldCheck refused =
            ReadAmountField("Balance From Statement", text, 0, false, statement)) {
      RefuseField(*dialog, *refused);
      continue;
    }
    const std::optional<Real48> difference = StatementDifference(statement, CheckFile);
    if (!difference) {
      ReportOutOfRange(*dialog);
      continue;
    }
    if (difference->IsZero()) {
      MessageBox(
          "\x03"
          "CheckBook Balanced with no errors!",
          {}, mfInformation | mfOKButton);
      return;
    }
    if (MessageBox(BalanceOffQuestion(*difference), {},
                   mfConfirmation | mfYesButton | mfNoButton | mfCancelButton) != cmYes) {
      return;
    }
    if (!CheckAdjustmentFits(CheckFile, *difference)) {
      ReportOutOfRange(*dialog);
      continue;
    }
    const store::StepLabel step("Balancing adjustment " + StepAmount(*difference) + " in " +
                                sys::BaseName(FileName));
    AppendAdjustment(CheckFile, *difference, Today());
    RedrawAll();
    return;
  }
}
