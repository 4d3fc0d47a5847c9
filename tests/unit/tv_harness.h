/*
 * Runs the framework on a headless driver. A TvHarness enables the commands, builds the driver and
 * hands it to a TvTestApp, keeping a plain pointer for scripting input and reading the screen.
 * Queue the input before calling Run.
 */
#pragma once
// A TApplication on the headless driver for the framework's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tv/drivers/headless_driver.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/window.h"

class TvTestApp : public TApplication {
 public:
  explicit TvTestApp(std::unique_ptr<THeadlessDriver> driver) : TApplication(std::move(driver)) {
    InitProgram();
  }
};

class TvHarness {
 public:
  explicit TvHarness(int width = 80, int height = 25) {
    THeadlessDriver::FailureHook = [](const std::string& m) { ADD_FAILURE() << m; };
    TCommandSet initial;
    initial.EnableAll();
    for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) initial.Disable(c);
    TView::SetCommands(initial);
    auto d = std::make_unique<THeadlessDriver>(width, height);
    // Taken before the move; the application then owns the driver, so this pointer is valid only
    // as long as app is.
    driver = d.get();
    app = std::make_unique<TvTestApp>(std::move(d));
  }
  ~TvHarness() {
    // The application goes first so that failures reported during its shutdown still reach the
    // hook.
    app.reset();
    THeadlessDriver::FailureHook = nullptr;
  }

  // Inserts a window into the desktop and returns it.
  TWindow* OpenWindow(const TRect& bounds, const std::string& title, int16_t number) {
    auto* w = new TWindow(bounds, title, number);
    TProgram::DeskTop->Insert(w);
    return w;
  }
  void Run() { app->Run(); }
  std::string Screen() const { return driver->Dump(); }

  THeadlessDriver* driver = nullptr;
  std::unique_ptr<TvTestApp> app;
};
