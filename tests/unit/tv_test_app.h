#pragma once
// A fixture for the dialog controls: the framework's bare application on the headless
// driver (80 x 25, desktop rows 1..23). Dialogs are run with Exec.
#include <gtest/gtest.h>

#include <memory>

#include "tv/drivers/headless_driver.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv_harness.h"

namespace tw_test {

class TvTest : public ::testing::Test {
 protected:
  void SetUp() override { harness_ = std::make_unique<TvHarness>(80, 25); }
  void TearDown() override { harness_.reset(); }

  THeadlessDriver& Script() { return *harness_->driver; }
  const THeadlessDriver& Screen() const { return *harness_->driver; }
  // Runs `view` modally on the desktop; the caller keeps ownership.
  uint16_t Exec(TView* view) { return TProgram::DeskTop->ExecView(view); }
  // Screen coordinates of a point given relative to `view`.
  static TPoint At(const TView* view, int x, int y) { return view->MakeGlobal({x, y}); }

 private:
  std::unique_ptr<TvHarness> harness_;
};

}  // namespace tw_test
