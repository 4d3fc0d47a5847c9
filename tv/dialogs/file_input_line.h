#pragma once
// The name input of the file dialog: follows the list's focused entry while the user is
// elsewhere in the dialog.
#include "tv/controls/controls.h"

class TFileInputLine : public TInputLine {
 public:
  TFileInputLine(const TRect& bounds, int maxLen);
  void HandleEvent(TEvent& event) override;
};
