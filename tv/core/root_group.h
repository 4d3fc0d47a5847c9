#pragma once
// The top of the view tree as the views see it: the one group drawn on the screen, the event
// queue behind GetEvent/PutEvent, the screen's cells, the terminal and the count of modal
// loops. The program derives from it, so views reach it without knowing the program.
#include "tv/core/driver.h"
#include "tv/core/group.h"

class TRootGroup : public TGroup {
 public:
  explicit TRootGroup(const TRect& bounds) : TGroup(bounds) {}
  ~TRootGroup() override;

  virtual void GetEvent(TEvent& event) = 0;
  virtual void PutEvent(const TEvent& event) = 0;

  // The root on the screen now, or nullptr while no program runs.
  static TRootGroup* Root();
  static TScreenBuffer& Screen();
  static TDriver* Driver();  // nullptr when none
  // Number of modal loops running (the main event loop counts as 1).
  static int ModalDepth();
  static void ModalEntered();
  static void ModalLeft();

 protected:
  // The most-derived root announces itself and its terminal once built.
  void BecomeRoot(TDriver* driver);
  // Leaves the screen: no root and no terminal until another root is built.
  void ResignRoot();
};
