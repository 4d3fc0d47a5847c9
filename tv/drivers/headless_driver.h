#pragma once
// A driver for tests: an in-memory screen and a scripted queue of input. When the script
// is used up, the event loop gets cmQuit; a modal loop waiting on an empty script reports
// a failure through the failure hook and is sent Esc until it ends, or is ended as if
// cancelled when Esc does not end it (so is any loop that
// waits before Run starts, such as a box shown by a constructor).
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "tv/core/driver.h"

class THeadlessDriver : public TDriver {
 public:
  THeadlessDriver(int width = 80, int height = 25);

  TPoint ScreenSize() override;
  void Flush(const TScreenBuffer& screen) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;
  void Restore() override {}

  // Script building; each returns *this for chaining.
  THeadlessDriver& Key(uint16_t keyCode);
  THeadlessDriver& Keys(std::initializer_list<uint16_t> keyCodes);
  THeadlessDriver& Type(std::string_view cp437Text);                     // one key per character
  THeadlessDriver& Click(int x, int y, uint8_t buttons = mbLeftButton);  // down + up
  THeadlessDriver& MouseDown(int x, int y, uint8_t buttons = mbLeftButton);
  THeadlessDriver& MouseMove(int x, int y, uint8_t buttons = mbLeftButton);
  THeadlessDriver& MouseUp(int x, int y);
  THeadlessDriver& DoubleClick(int x, int y);
  THeadlessDriver& Wheel(int x, int y, int delta);
  THeadlessDriver& Command(uint16_t command);
  THeadlessDriver& ResizeTo(int width, int height);
  THeadlessDriver& Event(const TEvent& event);  // any event, as given
  // Runs `check` when the script reaches it (the screen is flushed first).
  THeadlessDriver& Then(std::function<void()> check);
  bool ScriptEmpty() const { return script_.empty(); }

  // The screen as last flushed.
  std::string RowText(int y) const;  // CP437 bytes ('?' for a character CP437 lacks)
  // As the user reads it: characters CP437 lacks as themselves, a wide one once for its
  // two cells.
  std::string RowUtf8(int y) const;
  std::string Text(int x, int y, int width) const;
  TAttr AttrAt(int x, int y) const;
  uint8_t CharAt(int x, int y) const;
  TPoint CursorPos() const;
  bool CursorVisible() const;
  // Finds `text` on screen; {-1,-1} when absent.
  TPoint Find(std::string_view text) const;
  std::string Dump() const;  // whole screen as UTF-8 lines

  // Called when a modal loop waits on an empty script (tests install ADD_FAILURE).
  static std::function<void(const std::string&)> FailureHook;
  // Escape keys sent to modal loops after the script ran out, before giving up.
  static constexpr int kMaxEscapes = 32;

 private:
  struct Step {
    TEvent event;
    std::function<void()> check;
    TPoint resize{0, 0};
  };
  bool NextScripted(TEvent& event);
  bool EndModalLoop(TEvent& event);

  std::deque<Step> script_;
  TScreenBuffer shown_;
  int width_;
  int height_;
  int escapesSent_ = 0;
  int quitsSent_ = 0;
};
