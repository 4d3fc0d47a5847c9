#pragma once
// The application: menu bar (top row), desktop, status line (bottom row), the event loop.
#include <deque>
#include <memory>
#include <string_view>

#include "tv/core/root_group.h"

class TDesktop;
class TMenuBar;
class TStatusLine;

class TProgram : public TRootGroup {
 public:
  explicit TProgram(std::unique_ptr<TDriver> driver);
  ~TProgram()
      override;  // destroys desktop (and its windows), menu bar, status line; restores the terminal

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  // Lays out menu bar, desktop and status line for a new screen size.
  void ChangeBounds(const TRect& bounds) override;
  void GetEvent(TEvent& event)
      override;  // pending event, then the driver; feeds the status line and menu keys
  void PutEvent(const TEvent& event) override;
  virtual void Idle();
  virtual void Run();  // the event loop until cmQuit
  void EndModal(uint16_t command) override;

  // Builders called by InitProgram; a descendant overrides the first two.
  virtual void InitStatusLine();
  virtual void InitMenuBar();
  virtual void InitDesktop();

  // The framework's critical-error prompt: shows `message` on the status line with
  // "Retry" and "Cancel" and waits; true for Retry (Enter or R), false for Cancel (Esc or C).
  static bool CriticalErrorPrompt(std::string_view message);

  // Between the steps of a long task run inside a command (a report waiting for its
  // printer): shows `status` on the status line, follows a resize and reads what was typed
  // meanwhile, without waiting. True once Esc was pressed; other keys are dropped.
  static bool TaskCancelled(std::string_view status);
  // The status line's items again after such a task.
  static void TaskEnded();

  // Writes the screen to the driver now.
  static void FlushScreen();
  // Whether Run's event loop is running.
  static bool EventLoopRunning();

  static TProgram* Application;
  static TDesktop* DeskTop;
  static TStatusLine* StatusLine;
  static TMenuBar* MenuBar;

 protected:
  // Call first in the most-derived constructor: builds status line, menu bar and desktop
  // through the virtual builders, then draws the screen. Run calls it when nobody did.
  void InitProgram();

 private:
  // Reads the driver's new size and lays everything out again.
  void ResizeScreen();

  std::unique_ptr<TDriver> driver_;
  std::deque<TEvent> pending_;
  bool initialized_ = false;
  bool colors_ = true;
};

class TApplication : public TProgram {
 public:
  explicit TApplication(std::unique_ptr<TDriver> driver);
  ~TApplication() override;
  void HandleEvent(TEvent& event) override;  // Alt+1..9 selects a window by number
  void Tile();
  void Cascade();
};
