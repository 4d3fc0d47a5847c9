#include "ui/list_dialogs.h"

#include <algorithm>
#include <memory>

#include "tv/controls/controls.h"
#include "tv/controls/scroll_bar.h"
#include "tv/dialogs/history_window.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Holds(const std::string& name, const std::string& part) {
  return std::search(name.begin(), name.end(), part.begin(), part.end(),
                     [](char a, char b) { return Upper(a) == Upper(b); }) != name.end();
}

// A list in a dialog: Enter is the dialog's default, not the list's own end.
class TDialogList : public THistoryViewer {
 public:
  TDialogList(const TRect& bounds, TScrollBar* bar, uint16_t enterCommand)
      : THistoryViewer(bounds, bar, {}), enterCommand_(enterCommand) {}
  void HandleEvent(TEvent& event) override {
    const bool enter = event.What == evKeyDown && event.KeyDown.KeyCode == kbEnter;
    const bool twice = event.What == evMouseDown && event.Mouse.Double;
    if (enter || twice) {
      if (twice) FocusItem(TopItem + MakeLocal(event.Mouse.Where).y);
      if (!Items.empty()) {
        TEvent command{};
        command.What = evCommand;
        command.Message.Command = enterCommand_;
        PutEvent(command);
      }
      ClearEvent(event);
      return;
    }
    THistoryViewer::HandleEvent(event);
  }

 private:
  uint16_t enterCommand_;
};

class TChooseDialog : public TDialog {
 public:
  TChooseDialog(const std::string& title, const std::string& label, std::vector<std::string> names)
      : TDialog(TRect(16, 3, 64, 20), title), names_(std::move(names)) {
    line_ = new TInputLine(TRect(3, 3, 45, 4), 40);
    auto* bar = new TScrollBar(TRect(44, 5, 45, 13));
    list_ = new TDialogList(TRect(3, 5, 44, 13), bar, cmOK);
    Insert(bar);
    Insert(list_);
    Insert(new TButton(TRect(10, 14, 20, 16), "~O~K", cmOK, bfDefault));
    Insert(new TButton(TRect(26, 14, 36, 16), "Cancel", cmCancel, bfNormal));
    Insert(line_);
    Insert(new TLabel(TRect(2, 2, 44, 3), label, line_));
    Narrow();
  }
  void HandleEvent(TEvent& event) override {
    // Up and Down move in the list while the text is typed.
    if (event.What == evKeyDown && line_->GetState(sfFocused) &&
        (event.KeyDown.KeyCode == kbUp || event.KeyDown.KeyCode == kbDown)) {
      list_->FocusItem(list_->Focused + (event.KeyDown.KeyCode == kbUp ? -1 : 1));
      ClearEvent(event);
      return;
    }
    TDialog::HandleEvent(event);
    if (line_->Data != typed_) Narrow();
  }
  std::string Choice() const {
    if (!list_->Items.empty() &&
        (typed_.empty() || Holds(list_->Items[static_cast<std::size_t>(list_->Focused)], typed_)))
      return list_->Items[static_cast<std::size_t>(list_->Focused)];
    return line_->Data;
  }
  TInputLine* line_;

 private:
  void Narrow() {
    typed_ = line_->Data;
    list_->Items.clear();
    for (const std::string& n : names_) {
      if (Holds(n, typed_)) list_->Items.push_back(n);
    }
    list_->TopItem = 0;
    list_->FocusItem(0);
  }
  std::vector<std::string> names_;
  std::string typed_;
  TDialogList* list_;
};

}  // namespace

std::optional<std::string> ChooseFromList(const std::string& title, const std::string& label,
                                          const std::vector<std::string>& names,
                                          const std::string& current) {
  TChooseDialog d(title, label, names);
  (void)current;
  if (TProgram::DeskTop->ExecView(&d) != cmOK) return std::nullopt;
  return d.Choice();
}

namespace {

class TKeeperDialog : public TDialog {
 public:
  TKeeperDialog(const std::string& title, const TListKeeper& keeper)
      : TDialog(TRect(2, 2, 78, 21), title), keeper_(keeper) {
    auto* bar = new TScrollBar(TRect(73, 2, 74, 15));
    list_ = new TDialogList(TRect(2, 2, 73, 15), bar, cmKeepEdit);
    Insert(bar);
    int x = 2;
    const auto button = [&](const char* text, uint16_t command, uint8_t flags) {
      Insert(new TButton(TRect(x, 16, x + 11, 18), text, command, flags));
      x += 12;
    };
    button("~A~dd", cmKeepAdd, bfNormal);
    button("~E~dit", cmKeepEdit, bfDefault);
    button("~D~elete", cmKeepDelete, bfNormal);
    if (keeper.move) {
      button("~U~p", cmKeepUp, bfNormal);
      button("Do~w~n", cmKeepDown, bfNormal);
    }
    button("~C~lose", cmCancel, bfNormal);
    Insert(list_);
    Refresh(0);
  }
  void HandleEvent(TEvent& event) override {
    TDialog::HandleEvent(event);
    if (event.What != evCommand) return;
    const int at = list_->Focused;
    const bool any = !list_->Items.empty();
    switch (event.Message.Command) {
      case cmKeepAdd:
        keeper_.add();
        Refresh(static_cast<int>(list_->Items.size()));
        break;
      case cmKeepEdit:
        if (any) keeper_.edit(at);
        Refresh(at);
        break;
      case cmKeepDelete:
        if (any) keeper_.remove(at);
        Refresh(at);
        break;
      case cmKeepUp:
      case cmKeepDown: {
        const int step = event.Message.Command == cmKeepUp ? -1 : 1;
        const int to = at + step;
        if (any && to >= 0 && to < static_cast<int>(list_->Items.size())) {
          keeper_.move(at, step);
          Refresh(to);
        }
        break;
      }
      default:
        return;
    }
    list_->Select();
    ClearEvent(event);
  }

 private:
  void Refresh(int focus) {
    list_->Items = keeper_.lines();
    list_->FocusItem(focus);
    if (TProgram::DeskTop != nullptr) TProgram::DeskTop->Redraw();
  }
  const TListKeeper& keeper_;
  TDialogList* list_;
};

}  // namespace

void RunListKeeper(const std::string& title, const TListKeeper& keeper) {
  TKeeperDialog d(title, keeper);
  TProgram::DeskTop->ExecView(&d);
}
