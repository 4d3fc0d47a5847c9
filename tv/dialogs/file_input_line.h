#pragma once
// The name input of the file dialog: follows the list's focused entry while the user is
// elsewhere in the dialog. A name with characters CP437 lacks (or bytes that are not UTF-8)
// keeps them: each stands in the text as one '?' that is drawn as the character itself and
// opens the file by its own name, so only a '?' the user typed is a wildcard.
#include <string>
#include <vector>

#include "tv/controls/controls.h"

class TFileInputLine : public TInputLine {
 public:
  TFileInputLine(const TRect& bounds, int maxLen);
  void HandleEvent(TEvent& event) override;
  void Draw() override;

  // The text as a Linux name (UTF-8): typed characters converted from CP437, the kept ones
  // as they were.
  std::string Utf8Text();
  // Whether the text holds such a kept character.
  bool KeepsCharacters() {
    Follow();
    return !pieces_.empty();
  }

 private:
  // Carries the kept characters over a change of Data made by editing or from outside: those
  // before and after the changed stretch stay, those inside it go.
  void Follow();
  // Data shows `name`, an entry of the list (UTF-8; `shown` its CP437 text).
  void ShowEntry(const std::string& name, const std::string& shown);

  std::string followed_;             // Data as last followed
  std::vector<bool> kept_;           // per byte of Data: a '?' that stands for a kept character
  std::vector<std::string> pieces_;  // the kept characters' bytes, in order
};
