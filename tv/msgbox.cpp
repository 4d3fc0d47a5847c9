/*
 * Builds a dialog with a text and a row of buttons, runs it modally and returns the command that
 * ended it. The low two bits of the options choose the title, and separate flags choose the
 * buttons. MessageBox only works out a centred 40 by 9 rectangle and leaves the rest to
 * MessageBoxRect.
 */
#include "tv/msgbox.h"

#include <algorithm>
#include <memory>

#include "tv/controls.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"

namespace {

constexpr const char* kTitles[] = {"Warning", "Error", "Information", "Confirm"};

struct ButtonKind {
  uint16_t Flag;
  const char* Title;
  uint16_t Command;
};
constexpr ButtonKind kButtons[] = {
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

  int count = 0;
  for (const ButtonKind& k : kButtons) count += (options & k.Flag) ? 1 : 0;
  // Centres the row, with no gap after the last button: two buttons in a width of 40 take 2 * 12 -
  // 2 = 22 columns and start at 9 and 21.
  int x = (size.x - (count * (kButtonWidth + kButtonGap) - kButtonGap)) / 2;
  TButton* first = nullptr;
  for (const ButtonKind& k : kButtons) {
    if (!(options & k.Flag)) continue;
    auto* b = new TButton(TRect(x, size.y - 3, x + kButtonWidth, size.y - 1), k.Title, k.Command,
                          first ? bfNormal : bfDefault);
    dialog->Insert(b);
    if (!first) first = b;
    x += kButtonWidth + kButtonGap;
  }
  if (first) first->Select();

  TGroup* host = TProgram::DeskTop;
  if (!host) host = TProgram::Application;
  // With neither desktop nor application to run in, the answer is Cancel.
  return host ? host->ExecView(dialog.get()) : static_cast<uint16_t>(cmCancel);
}

uint16_t MessageBox(std::string_view msg, const std::vector<TFormatArg>& params, uint16_t options) {
  TRect r(0, 0, 40, 9);
  if (TProgram::DeskTop) {
    const TPoint d = TProgram::DeskTop->Size;
    r.Move(std::max((d.x - r.b.x) / 2, 0), std::max((d.y - r.b.y) / 2, 0));
  }
  return MessageBoxRect(r, msg, params, options);
}
