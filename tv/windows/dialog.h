#pragma once
// A grey window for modal dialogs: Esc cancels, Enter presses the default button.
#include "tv/windows/window.h"

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string_view title);
  void HandleEvent(TEvent& event) override;  // Esc, Enter, cmOK/cmCancel/cmYes/cmNo end modal
  TPalette GetPalette() const override;
  bool Valid(uint16_t command) override;
};
