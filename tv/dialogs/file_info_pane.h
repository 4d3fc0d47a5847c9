#pragma once
// Two lines under the file list: the directory with the wildcard, and the focused entry
// with its size and time.
#include <string>

#include "tv/core/view.h"
#include "tv/dialogs/directory_scan.h"

class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& bounds);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;

  std::string Directory;  // operating system bytes
  std::string WildCard;
  TFileEntry Entry;
  bool HasEntry = false;
};

// "Mon dd, yyyy  hh:mm" in local time.
std::string FormatFileTime(std::time_t t);
