/*
 * Shows the list's focused entry in the name line, but only while the line is not selected, so
 * typing is never overwritten.
 */
#include "tv/dialogs/file_input_line.h"

#include <algorithm>

#include "tv/dialogs/directory_scan.h"

TFileInputLine::TFileInputLine(const TRect& bounds, int maxLen) : TInputLine(bounds, maxLen) {
  EventMask |= evBroadcast;
}

void TFileInputLine::HandleEvent(TEvent& event) {
  TInputLine::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmFileFocused &&
      event.Message.InfoPtr && !GetState(sfSelected)) {
    const auto* entry = static_cast<const TFileEntry*>(event.Message.InfoPtr);
    Data = entry->Shown.substr(0, static_cast<size_t>(MaxLen));
    CurPos = static_cast<int>(Data.size());
    SelStart = SelEnd = 0;
    FirstPos = std::max(CurPos - (Size.x - 2), 0);
    DrawView();
  }
}
