/*
 * Runs two modal dialogs around a list of lines: one picks a name while the user types a part of
 * it, the other edits a list through the caller's functions. Both use TDialogList, which turns
 * Enter or a double click into a command that comes back through the event queue to the dialog.
 * The chooser keeps text, list and highlight in step after each event and works out its result
 * only when it is closed with OK. The keeper holds no data of its own: it calls the TListKeeper
 * and then fetches all lines again.
 */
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

// Only a to z are folded; accented letters have to match exactly.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// An empty part is found in every name except an empty one, so an empty name never gets into the
// chooser's list.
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
      // The second click may be on another line than the highlighted one, so the line under the
      // mouse is focused before the command is sent.
      if (twice) FocusItem(TopItem + MakeLocal(event.Mouse.Where).y);
      // On an empty list the key or click is still used up, but no command follows.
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
  TChooseDialog(const std::string& title, const std::string& label, std::vector<std::string> names,
                const TChooseOptions& options)
      : TDialog(Bounds(options.width), title),
        names_(std::move(names)),
        emptyIsNone_(options.emptyIsNone) {
    const int w = Size.x;
    line_ = new TInputLine(TRect(3, 3, w - 3, 4), 40);
    auto* bar = new TScrollBar(TRect(w - 4, 5, w - 3, 13));
    list_ = new TDialogList(TRect(3, 5, w - 4, 13), bar, cmOK);
    Insert(bar);
    Insert(list_);
    Insert(new TButton(TRect(w / 2 - 14, 14, w / 2 - 4, 16), "~O~K", cmOK, bfDefault));
    Insert(new TButton(TRect(w / 2 + 2, 14, w / 2 + 12, 16), "Cancel", cmCancel, bfNormal));
    Insert(line_);
    Insert(new TLabel(TRect(2, 2, w - 4, 3), label, line_));
    // Needs line_ and list_ to exist. The line is still empty here, so this fills the list with
    // all names.
    Narrow();
    // The current choice stands in the line, selected so that typing replaces it, and is
    // highlighted in the whole list.
    if (!options.current.empty()) {
      line_->Data = options.current;
      line_->SelectAll(true);
      // Marks the text as already handled. Otherwise the next event would see a change in
      // HandleEvent and narrow the list to the current choice.
      typed_ = options.current;
      for (std::size_t k = 0; k < list_->Items.size(); ++k) {
        if (SameName(list_->Items[k], options.current)) list_->FocusItem(static_cast<int>(k));
      }
    }
  }
  void HandleEvent(TEvent& event) override {
    const int focused = list_->Focused;
    // Up and Down move in the list while the text is typed.
    if (event.What == evKeyDown && line_->GetState(sfFocused) &&
        (event.KeyDown.KeyCode == kbUp || event.KeyDown.KeyCode == kbDown)) {
      // The new index may be -1 or one past the end; keeping it within the list is left to
      // FocusItem.
      list_->FocusItem(list_->Focused + (event.KeyDown.KeyCode == kbUp ? -1 : 1));
      picked_ = picked_ || list_->Focused != focused;
      ClearEvent(event);
      return;
    }
    TDialog::HandleEvent(event);
    // Compared after the base class has handled the event, so any kind of edit is noticed. The
    // text goes first: Narrow moves the highlight itself, and that must not count as a pick.
    if (line_->Data != typed_) {
      Narrow();
    } else if (list_->Focused != focused) {
      picked_ = true;  // by the list's own keys or a click
    }
  }
  // A name picked in the list wins over the text. Otherwise, with "Auto Repair" and "Rent" in the
  // list, typing "rep" gives "Auto Repair", while "Gifts" matches nothing and is returned as
  // typed. An empty line means no name or the highlighted one, as emptyIsNone says.
  std::string Choice() const {
    const bool any = !list_->Items.empty();
    const std::string& highlighted =
        any ? list_->Items[static_cast<std::size_t>(list_->Focused)] : line_->Data;
    if (any && picked_) return highlighted;
    if (typed_.empty()) return emptyIsNone_ ? std::string() : highlighted;
    // The text typed is a part of the highlighted name, or a name of its own.
    return any && Holds(highlighted, typed_) ? highlighted : line_->Data;
  }
  TInputLine* line_;

 private:
  static TRect Bounds(int width) {
    // Centred on a screen of 80 columns: a width of 60 gives columns 10 to 70. The lower bound
    // leaves room for both buttons.
    width = std::clamp(width, 48, 76);
    const int x = (80 - width) / 2;
    return {x, 3, x + width, 20};
  }
  static bool SameName(const std::string& a, const std::string& b) {
    // Equal length and containment together mean equality apart from case.
    return a.size() == b.size() && Holds(a, b);
  }
  void Narrow() {
    typed_ = line_->Data;
    // New text cancels an earlier pick, since the highlight goes back to the first match.
    picked_ = false;
    list_->Items.clear();
    for (const std::string& n : names_) {
      if (Holds(n, typed_)) list_->Items.push_back(n);
    }
    list_->TopItem = 0;
    list_->FocusItem(0);
  }
  std::vector<std::string> names_;
  // The text the list was last narrowed by, or the current choice the dialog opened on.
  std::string typed_;
  bool emptyIsNone_;
  bool picked_ = false;  // a name was chosen in the list since the text last changed
  TDialogList* list_;
};

}  // namespace

// No value means the dialog was not confirmed; an empty string is a confirmed choice of no name.
std::optional<std::string> ChooseFromList(const std::string& title, const std::string& label,
                                          const std::vector<std::string>& names,
                                          const TChooseOptions& options) {
  TChooseDialog d(title, label, names, options);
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
      // Buttons are 11 wide, one every 12 columns, so six of them end at column 73, inside the
      // dialog's 76.
      Insert(new TButton(TRect(x, 16, x + 11, 18), text, command, flags));
      x += 12;
    };
    button("~A~dd", cmKeepAdd, bfNormal);
    button("~E~dit", cmKeepEdit, bfDefault);
    button("~D~elete", cmKeepDelete, bfNormal);
    // The command handler calls move without testing it, so Up and Down may be offered only when
    // it is set.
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
        // The list still holds the old lines here: with 5 of them the focus goes to index 5, where
        // a line added at the end will stand.
        Refresh(static_cast<int>(list_->Items.size()));
        break;
      case cmKeepEdit:
        if (any) keeper_.edit(at);
        Refresh(at);
        break;
      case cmKeepDelete:
        if (any) keeper_.remove(at);
        // The same index now holds the line after the removed one.
        Refresh(at);
        break;
      case cmKeepUp:
      case cmKeepDown: {
        const int step = event.Message.Command == cmKeepUp ? -1 : 1;
        const int to = at + step;
        // Up on the first line and Down on the last do nothing, so move is only given a step that
        // stays within the list.
        if (any && to >= 0 && to < static_cast<int>(list_->Items.size())) {
          keeper_.move(at, step);
          Refresh(to);
        }
        break;
      }
      default:
        // Other commands leave before ClearEvent and stay available to whoever handles them next.
        return;
    }
    // Clicking a button takes the focus from the list; this gives it back, so that the arrow keys
    // work on the lines again.
    list_->Select();
    ClearEvent(event);
  }

 private:
  void Refresh(int focus) {
    // The lines are fetched anew after each action, also when the user changed nothing, so the
    // list cannot drift from the caller's data.
    list_->Items = keeper_.lines();
    list_->FocusItem(focus);
    if (TProgram::DeskTop != nullptr) TProgram::DeskTop->Redraw();
  }
  // Only a reference: the keeper has to outlive the dialog, which it does in RunListKeeper because
  // ExecView returns after the dialog has closed.
  const TListKeeper& keeper_;
  TDialogList* list_;
};

}  // namespace

void RunListKeeper(const std::string& title, const TListKeeper& keeper) {
  TKeeperDialog d(title, keeper);
  TProgram::DeskTop->ExecView(&d);
}
