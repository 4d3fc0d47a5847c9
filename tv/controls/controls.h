#pragma once
// Dialog controls.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tv/core/view.h"

enum : uint8_t { bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04 };

// Broadcasts between the buttons of a dialog: a focused normal button takes over the
// default role (Enter presses it) and gives it back when it loses the focus.
enum : uint16_t { cmGrabDefault = 61, cmReleaseDefault = 62 };

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string_view title, uint16_t command, uint8_t flags);
  void Draw() override;  // with shadow; greyed when its command is disabled
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;
  virtual void Press();  // issues Command unless it is disabled
  void MakeDefault(bool enable);
  void DrawState(bool down);
  bool Enabled() const;

  std::string Title;
  uint16_t Command;
  uint8_t Flags;
  bool AmDefault;

 private:
  void TrackMouse(TEvent& event);
  bool IsPressKey(uint16_t key) const;
  void HandleBroadcast(TEvent& event);
  uint16_t FaceColors() const;
  void DrawFaceLine(int y, bool down, uint16_t face);
};

// One line of text input of a fixed capacity, scrolled sideways when longer than the view.
// Gaining the focus selects the whole text, so typing replaces it.
class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;
  void GetData(TTransferRecord& rec) override;                     // one string
  void SetData(const TTransferRecord& rec, size_t& pos) override;  // cut to MaxLen
  void SelectAll(bool enable);
  bool CanScroll(int delta) const;  // delta < 0: text hidden on the left; > 0: on the right

  std::string Data;  // CP437 bytes
  int MaxLen;
  int CurPos = 0;
  int FirstPos = 0;
  int SelStart = 0;
  int SelEnd = 0;

  // Completes what is typed at the end of the line: given the text so far, a longer text to
  // show, or an empty one. The added part is shown selected with the cursor before it:
  // typing on replaces it (and asks again), Backspace takes it back to the text as typed,
  // and any other key, leaving the line or reading its data keeps it.
  std::function<std::string(std::string_view typed)> Completion;

 private:
  int TextWidth() const;
  void AdjustFirstPos();
  bool HasSelection() const;
  void DeleteSelection();
  void InsertChar(char c);
  int MouseDelta(const TEvent& event) const;
  void TrackSelection(TEvent& event);
  bool HandleKey(uint16_t key);
  std::optional<int> CursorTarget(uint16_t key) const;  // for a key that moves the cursor
  bool EditKey(uint16_t key, bool offered);
  void TypeChar(char c, bool offered);
  void OfferCompletion();

  // While a completion is offered: the text as the user typed it.
  std::string typed_;
  bool offering_ = false;
};

// Text that names a control; its hot letter (and a click) focuses the linked control.
class TLabel : public TView {
 public:
  TLabel(const TRect& bounds, std::string_view text, TView* link);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  std::string Text;
  TView* Link;  // not owned: a sibling in the same dialog
  bool Light = false;

 private:
  void FocusLink(TEvent& event);
};

// Fixed text: character 3 at the start of a line centres it, character 13 breaks the
// line, long lines wrap at word boundaries.
class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string_view text);
  void Draw() override;
  TPalette GetPalette() const override;
  std::string Text;
};

class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::string> items);
  void HandleEvent(TEvent& event) override;  // arrows, hot letters, Space, mouse
  void SetState(uint16_t aState, bool enable) override;
  TPalette GetPalette() const override;
  void GetData(TTransferRecord& rec) override;  // one uint16_t
  void SetData(const TTransferRecord& rec, size_t& pos) override;
  virtual bool Mark(int item) = 0;
  virtual void Press(int item) = 0;
  virtual void MovedTo(int item) = 0;

  std::vector<std::string> Strings;
  uint16_t Value = 0;
  int Sel = 0;

 protected:
  void DrawBox(std::string_view icon, char marker);
  int Count() const;
  int Rows() const;
  int Column(int item) const;  // first column of an item
  int Row(int item) const;
  int FindSel(TPoint local) const;  // item under a point, -1 when none
  void MoveSel(int item);

 private:
  void TrackMouse(TEvent& event);
  int ArrowTarget(uint16_t key) const;
  bool PressHotKey(uint16_t key);
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;
  void Draw() override;
  bool Mark(int item) override;
  void Press(int item) override;
  void MovedTo(int item) override;
};
