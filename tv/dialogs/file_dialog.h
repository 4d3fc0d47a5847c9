#pragma once
// Choosing a file: a name input with the history of the names accepted under its history
// id, a list of the files matching a wildcard (without regard to case) in the current
// directory plus its subdirectories, and Open/OK/Cancel buttons.
#include <string>
#include <string_view>

#include "tv/windows/dialog.h"

class TFileInputLine;
class TFileList;
class TFileInfoPane;
class THistory;

enum : uint16_t {
  fdOKButton = 0x0001,
  fdOpenButton = 0x0002,
  fdReplaceButton = 0x0004,
  fdClearButton = 0x0008,
  fdHelpButton = 0x0010,
  fdNoLoadDir = 0x0100,
};

class TFileDialog : public TDialog {
 public:
  TFileDialog(std::string_view wildCard, std::string_view title, std::string_view inputName,
              uint16_t options, uint8_t histId);
  ~TFileDialog() override;
  void HandleEvent(TEvent& event) override;
  bool Valid(uint16_t command) override;  // entering a directory changes into it
  // The chosen name as a full path: a relative name is expanded against the dialog's
  // directory and a name without extension gets the wildcard's extension. Case is kept.
  std::string GetFileName() const;

  std::string WildCard;
  std::string Directory;  // full path, operating system bytes

  TFileInputLine* FileName = nullptr;
  TFileList* FileList = nullptr;
  TFileInfoPane* Info = nullptr;
  THistory* History = nullptr;

 private:
  void ReadDirectory();
  void ChangeTo(const std::string& dir, const std::string& wildCard);
  std::string OsName(const std::string& typed) const;
};
