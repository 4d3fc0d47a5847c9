#pragma once
// A bare application on the headless driver for testing framework views: the desktop
// between menu bar and status line, no windows. Dialogs are run with Exec.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tv/desktop.h"
#include "tv/headless_driver.h"
#include "tv/program.h"

namespace tw_test {

class BareApp : public TApplication {
 public:
  explicit BareApp(std::unique_ptr<TDriver> driver) : TApplication(std::move(driver)) {
    InitProgram();
  }
};

class TvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THeadlessDriver::FailureHook = [](const std::string& what) { ADD_FAILURE() << what; };
    auto driver = std::make_unique<THeadlessDriver>(80, 25);
    driver_ = driver.get();
    app_ = std::make_unique<BareApp>(std::move(driver));
  }
  void TearDown() override {
    app_.reset();
    THeadlessDriver::FailureHook = nullptr;
  }

  THeadlessDriver& Script() { return *driver_; }
  const THeadlessDriver& Screen() const { return *driver_; }
  // Runs `view` modally on the desktop; the caller keeps ownership.
  uint16_t Exec(TView* view) { return TProgram::DeskTop->ExecView(view); }
  // Screen coordinates of a point given relative to `view`.
  static TPoint At(const TView* view, int x, int y) { return view->MakeGlobal({x, y}); }

 private:
  THeadlessDriver* driver_ = nullptr;
  std::unique_ptr<BareApp> app_;
};

}  // namespace tw_test
