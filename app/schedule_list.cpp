// Money > Scheduled Transactions: the list of schedules with Add, Edit and Delete; each
// change is written at once, as one operation and one undo step.
#include <memory>
#include <string>
#include <vector>

#include "app/due_dialog.h"
#include "app/ledger_app.h"
#include "app/money_commands.h"
#include "app/row_list.h"
#include "app/schedule_form.h"
#include "app/schedule_post.h"
#include "app/schedule_text.h"
#include "app/upcoming_rules.h"
#include "cards/card_dialog.h"
#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/recurrence.h"
#include "data/schedule_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "tv/dialogs/message_box.h"
#include "tv/windows/desktop.h"
#include "ui/dialog_fields.h"
#include "ui/error_text.h"

namespace {

// Builds the dialog for either register. The order of insertion is the order of the data:
// ToTransfer and FromTransfer rely on it, and Fields counts the input lines in the same order. A
// control that carries data cannot be added or moved here without changing all three. Labels,
// static text and buttons carry none.
std::unique_ptr<TDialog> MakeScheduleDialog(bool card, std::string_view title) {
  auto d = std::make_unique<TDialog>(TRect(2, 0, 78, 22), title);
  if (card) {
    InsertField(*d, TRect(28, 2, 34, 3), 3, TRect(27, 1, 40, 2), "~C~ard number");
  } else {
    InsertField(*d, TRect(28, 2, 70, 3), static_cast<int>(kScheduleNameLen), TRect(27, 1, 40, 2),
                "Chec~k~book");
  }
  InsertField(*d, TRect(28, 5, 50, 6), 20, TRect(27, 4, 50, 5), "Desc~r~iption");
  InsertField(*d, TRect(52, 5, 63, 6), 9, TRect(51, 4, 63, 5), "Amo~u~nt");
  if (!card) InsertField(*d, TRect(65, 5, 71, 6), 4, TRect(64, 4, 72, 5), "~N~umber");
  InsertField(*d, TRect(28, 8, 33, 9), kFormEveryLen, TRect(27, 7, 33, 8), "E~v~ery");
  auto* unit = new TRadioButtons(TRect(35, 8, 49, 11), {"~W~eeks", "~M~onths", "~Y~ears"});
  d->Insert(unit);
  InsertField(*d, TRect(51, 8, 63, 9), kFormDateLen, TRect(50, 7, 63, 8), "~F~irst date");
  InsertField(*d, TRect(65, 8, 71, 9), kFormDayLen, TRect(64, 7, 71, 8), "D~a~y");
  // The place of a choice is the number stored in the form, so the order here must stay that of
  // the `se` values; the same holds for the unit and mode groups.
  auto* end = new TRadioButtons(TRect(2, 13, 22, 16), {"Never", "After N times", "On a date"});
  d->Insert(end);
  d->Insert(new TLabel(TRect(2, 12, 22, 13), "~E~nds", end));
  InsertField(*d, TRect(24, 13, 36, 14), kFormDateLen, TRect(23, 12, 40, 13), "Times or dat~e~");
  auto* mode = new TRadioButtons(TRect(42, 13, 64, 15), {"Remind", "Enter by itself"});
  d->Insert(mode);
  d->Insert(new TLabel(TRect(42, 12, 64, 13), "M~o~de", mode));
  d->Insert(new TStaticText(TRect(2, 17, 74, 18),
                            "Day: of the month, or last; weeks come on the first date's weekday."));
  d->Insert(new TButton(TRect(40, 19, 50, 21), "Cancel", cmCancel, bfNormal));
  d->Insert(new TButton(TRect(25, 19, 35, 21), "~O~K", cmOK, bfDefault));
  // The place in the list becomes the schedule's TransType. Void is 0 in both lists, which
  // ReadScheduleForm counts on when it reads the amount; the later numbers mean different things
  // for a card and a checkbook.
  std::vector<std::string> types =
      card ? std::vector<std::string>{"Void",           "Purchase",       "Payment",
                                      "Finance Charge", "Service Charge", "Credit"}
           : std::vector<std::string>{"Void",           "Write Check",    "Credit Card Payment",
                                      "ATM Withdrawal", "Service Charge", "Withdrawal",
                                      "Deposit"};
  // The height follows the list: rows 2 to 8 hold the six types of a card, rows 2 to 9 the seven
  // of a checkbook.
  auto* type = new TRadioButtons(TRect(2, 2, 26, card ? 8 : 9), std::move(types));
  d->Insert(type);
  d->Insert(new TLabel(TRect(2, 1, 26, 2), "~T~ype", type));
  return d;
}

bool CheckbookExists(const std::string& name) {
  struct stat st {};
  // LStat looks at the entry itself, as in POSIX, so a symbolic link to a checkbook does not count
  // as one; neither does a directory.
  return sys::Os().LStat((DataDir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t CardCount() {
  // Counted anew at each call, so AskSchedule checks a card number against the cards as they are
  // at that moment.
  return static_cast<int32_t>(ReadBalances({}).Cards.size());
}

// The card a card payment by check pays, from the card list; false when none was chosen.
bool ChooseCard(TScheduleRec& rec) {
  // Selected is shared with the card dialog: the record's present card goes in before the dialog
  // opens, and the choice is read from it afterwards.
  Selected = rec.CardNo;
  {
    auto cards = std::make_unique<TCardDialog>();
    if (TProgram::DeskTop->ExecView(cards.get()) == cmCancel) return false;
  }
  // Covers a dialog that ended without a usable choice, such as an empty card list. AskSchedule
  // then shows the form again instead of giving up the schedule.
  if (Selected < 0 || Selected >= CardCount()) return false;
  rec.CardNo = static_cast<int16_t>(Selected);
  return true;
}

// Runs the schedule dialog over `rec` until it is filled in right or cancelled.
bool AskSchedule(uint8_t reg, std::string_view title, TScheduleRec& rec, TScheduleForm form) {
  const bool card = reg == skCard;
  auto dialog = MakeScheduleDialog(card, title);
  TTransferRecord in = form.ToTransfer(card);
  for (;;) {
    std::size_t pos = 0;
    dialog->SetData(in, pos);
    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel) return false;
    TTransferRecord out;
    dialog->GetData(out);
    in = out;
    form = TScheduleForm::FromTransfer(out, card);
    // Each pass starts again from the caller's schedule, so nothing of a refused attempt is
    // carried over except the typed texts, which return to the dialog through `in`.
    TScheduleRec read = rec;
    TFieldCheck refused = ReadScheduleForm(form, reg, CardCount(), read);
    // The file is looked for only once the form has been accepted. After a refusal `read` is
    // unchanged, and its name would be the old one, not the one typed.
    if (!refused && !card && !CheckbookExists(read.Checkbook.Str()))
      refused = TRefusal{0, "Checkbook: " + read.Checkbook.Str() + " is not in the data folder"};
    if (refused) {
      RefuseField(*dialog, *refused);
      continue;
    }
    // A card payment by check pays the card chosen as Add Check chooses it.
    if (!card && read.TransType == ctCardPayment && !ChooseCard(read)) continue;
    // The caller's schedule changes only here, so Cancel leaves it as it was, even after several
    // refused attempts.
    rec = read;
    return true;
  }
}

// The register of a new schedule: a checkbook or the card register; false on Cancel.
bool AskRegister(uint8_t& reg) {
  auto d = std::make_unique<TDialog>(TRect(25, 6, 55, 16), "Add Schedule");
  d->Insert(new TButton(TRect(4, 7, 14, 9), "~O~K", cmOK, bfDefault));
  d->Insert(new TButton(TRect(16, 7, 26, 9), "Cancel", cmCancel, bfNormal));
  auto* kind = new TRadioButtons(TRect(3, 3, 27, 5), {"~C~heckbook", "Credit c~a~rd"});
  d->Insert(kind);
  d->Insert(new TLabel(TRect(3, 2, 27, 3), "~R~egister", kind));
  std::size_t pos = 0;
  d->SetData({uint16_t{0}}, pos);
  if (TProgram::DeskTop->ExecView(d.get()) == cmCancel) return false;
  TTransferRecord out;
  d->GetData(out);
  // The radio group is the only control with data, so its value is the first element. Anything but
  // a 1 there, or no value at all, means a checkbook.
  const auto* v = out.empty() ? nullptr : std::get_if<uint16_t>(&out[0]);
  reg = v != nullptr && *v == 1 ? skCard : skCheckbook;
  return true;
}

std::string ListRow(const TScheduleRec& s, const std::vector<TCardRec>& cards) {
  // With the date part ten wide, the register starts at column 11 and the description at 22, as in
  // the heading of TScheduleListDialog; a changed width here needs the heading changed too.
  const std::optional<TDate> next = NextOccurrence(s);
  return (next ? ScheduleDateText(*next) : std::string("     ended")) + " " +
         FitWidth(RegisterLabel(s, cards), 10) + " " + FitWidth(s.Description.View(), 14) +
         BookedAmountText(s, cards, 10) + " " + RecurrenceText(s);
}

// Shows the schedules and changes them. Add, Edit and Delete each prepare a changed copy of the
// list and hand it to Store, which writes it and takes it over only if the write went through. The
// file and the list belong to EditSchedules and are held by reference, so both must outlive the
// dialog.
class TScheduleListDialog : public TDialog {
 public:
  TScheduleListDialog(TScheduleFile& file, std::vector<TScheduleRec>& recs)
      : TDialog(TRect(0, 1, 80, 21), "Scheduled Transactions"), file_(file), recs_(recs) {
    Flags &= static_cast<uint8_t>(~(wfClose | wfZoom));
    Insert(new TStaticText(TRect(2, 1, 67, 2),
                           "Next       Register   Description        Amount How often"));
    Insert(new TButton(TRect(68, 2, 78, 4), "~O~K", cmOK, bfDefault));
    Insert(new TButton(TRect(68, 5, 78, 7), "~A~dd", cmListAdd, bfNormal));
    Insert(new TButton(TRect(68, 8, 78, 10), "~E~dit", cmListEdit, bfNormal));
    Insert(new TButton(TRect(68, 11, 78, 13), "~D~elete", cmListDelete, bfNormal));
    list_ = new TRowListWindow(TRect(1, 2, 67, 19));
    Insert(list_);
    // Comes last because Show fills list_, which must exist by then.
    Show();
  }

  void HandleEvent(TEvent& event) override {
    TDialog::HandleEvent(event);
    if (event.What != evCommand) return;
    switch (event.Message.Command) {
      case cmListAdd:
        Add();
        break;
      case cmListEdit:
        Edit();
        break;
      case cmListDelete:
        Delete();
        break;
      default:
        // Leaves a command that is not one of the three uncleared, so that others can still handle
        // it.
        return;
    }
    ClearEvent(event);
  }

 private:
  void Show() {
    // The cards are read again for each showing, since the register labels and amounts are made
    // with them.
    const std::vector<TCardRec> cards = ReadBalances({}).Cards;
    std::vector<std::string> rows;
    for (const TScheduleRec& s : recs_) rows.push_back(ListRow(s, cards));
    list_->List->SetRows(std::move(rows));
  }
  // Writes `next` as one step named `label`; the list shows it when it was written.
  void Store(std::vector<TScheduleRec> next, const std::string& label) {
    {
      // The inner block matters: `op` is destroyed first, while the label still stands, and both
      // are gone before GivenUp is asked below.
      const store::StepLabel step(label);
      store::Transaction op;
      file_.Write(next);
    }
    // When the write was given up, recs_ keeps the old schedules and Show displays those, so the
    // screen does not claim a change that was not stored.
    if (!store::Transaction::GivenUp()) recs_ = std::move(next);
    Show();
  }
  void Add() {
    uint8_t reg = skCheckbook;
    if (!AskRegister(reg) || recs_.size() >= kMaxSchedules) return;
    TScheduleRec rec;
    if (!AskSchedule(reg, "Add Schedule", rec, NewScheduleForm(reg, Today()))) return;
    std::vector<TScheduleRec> next = recs_;
    next.push_back(rec);
    Store(std::move(next), "Add schedule " + rec.Description.Str());
    // Highlights the schedule just appended. If the write was given up on an empty list this
    // passes -1, which SetCurrent turns into 0.
    list_->List->SetCurrent(static_cast<int>(recs_.size()) - 1);
  }
  void Edit() {
    const auto at = static_cast<std::size_t>(list_->List->Current());
    // Current is 0 for an empty list too, so this test is what stops Edit from reading a schedule
    // that does not exist; Delete has the same one.
    if (at >= recs_.size()) return;
    TScheduleRec rec = recs_[at];
    // The register comes from the schedule and is not asked for, so editing cannot turn a
    // checkbook's schedule into a card's.
    if (!AskSchedule(rec.Register, "Edit Schedule", rec, ScheduleFormOf(rec))) return;
    std::vector<TScheduleRec> next = recs_;
    next[at] = rec;
    Store(std::move(next), "Edit schedule " + rec.Description.Str());
  }
  void Delete() {
    const auto at = static_cast<std::size_t>(list_->List->Current());
    if (at >= recs_.size()) return;
    const std::vector<TFormatArg> args{recs_[at].Description.Str()};
    if (MessageBox("\x03"
                   "Delete the schedule %s?",
                   args, mfConfirmation | mfYesNoCancel) != cmYes)
      return;
    std::vector<TScheduleRec> next = recs_;
    // Taken before the erase, after which next[at] would be the following schedule or lie past the
    // end.
    const std::string label = "Delete schedule " + next[at].Description.Str();
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(at));
    Store(std::move(next), label);
  }

  TScheduleFile& file_;
  std::vector<TScheduleRec>& recs_;
  TRowListWindow* list_ = nullptr;
};

}  // namespace

void TLedgerApp::EditSchedules() {
  TScheduleFile file;
  // Opened for a change, since the dialog writes through this same file object; when the file
  // cannot be used, the dialog is not shown.
  TScheduleList list = file.Open(DataDir, true);
  if (!SideFileUsable("The schedules cannot be changed:", kSchedulesName, list.Code, list.Problems))
    return;
  auto dialog = std::make_unique<TScheduleListDialog>(file, list.Recs);
  DeskTop->ExecView(dialog.get());
  // Destroyed before the desktop is drawn, so that the dialog is gone from the picture, and before
  // the file and list it refers to.
  dialog.reset();
  DeskTop->DrawView();
  // Each stored change is an undo step, so the undo items have to be brought up to date on the way
  // out.
  UpdateUndoItems();
}
