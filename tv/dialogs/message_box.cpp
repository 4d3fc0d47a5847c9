/*
 * Builds a modal dialog from a packed options word, runs it and returns the command that ended it.
 * MessageBox picks the bounds and hands over to MessageBoxRect, which inserts the text, then the
 * buttons, then sets the focus before the dialog is executed. The dialog is owned here and
 * destroyed on return.
 */
#include "tv/dialogs/message_box.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include "tv/controls/button_row.h"
#include "tv/controls/controls.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"

namespace {

constexpr const char* kTitles[] = {"Warning", "Error", "Information", "Confirm"};

// Yes must stay first: MessageBoxRect clears CanDefault on entry 0 for mfDefaultNo.
constexpr TButtonKind kButtons[] = {
    {mfYesButton, "~Y~es", cmYes},
    {mfNoButton, "~N~o", cmNo},
    {mfOKButton, "O~K~", cmOK},
    {mfCancelButton, "Cancel", cmCancel},
};
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;

}  // namespace

uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const std::vector<TFormatArg>& params,
                        uint16_t options) {
  auto dialog = std::make_unique<TDialog>(r, kTitles[options & 0x3]);
  const TPoint size = dialog->Size;
  dialog->Insert(new TStaticText(TRect(3, 2, size.x - 2, size.y - 3), FormatStr(msg, params)));

  std::array<TButtonKind, std::size(kButtons)> kinds{};
  std::copy(std::begin(kButtons), std::end(kButtons), kinds.begin());
  if (options & mfDefaultNo) kinds[0].CanDefault = false;
  const int count = CountButtons(kinds, options);
  // The last button has no gap after it: two buttons take 2 * 12 - 2 = 22 columns, so in a 40-wide
  // box they start at column 9.
  const int x = (size.x - (count * (kButtonWidth + kButtonGap) - kButtonGap)) / 2;
  const std::vector<TButton*> buttons = InsertButtons(
      *dialog, kinds, options, {x, size.y - 3}, {kButtonWidth, 2}, {kButtonWidth + kButtonGap, 0});
  if (!buttons.empty()) {
    const bool noFirst = (options & mfDefaultNo) && (options & mfYesButton) && buttons.size() > 1;
    buttons[noFirst ? 1 : 0]->Select();
  }

  TGroup* host = TProgram::DeskTop;
  if (!host) host = TProgram::Application;
  return host ? host->ExecView(dialog.get()) : static_cast<uint16_t>(cmCancel);
}

uint16_t MessageBox(std::string_view msg, const std::vector<TFormatArg>& params, uint16_t options) {
  TRect r(0, 0, 40, 9);
  if (TProgram::DeskTop) {
    const TPoint d = TProgram::DeskTop->Size;
    // A desktop smaller than the box would give a negative offset; 30 columns give -5, raised to
    // 0.
    r.Move(std::max((d.x - r.b.x) / 2, 0), std::max((d.y - r.b.y) / 2, 0));
  }
  return MessageBoxRect(r, msg, params, options);
}
