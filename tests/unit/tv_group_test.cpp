// Routing of events through a group, focus order, and modal execution.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/tv_harness.h"
#include "tv/core/group.h"

namespace {

// Records the events it sees (with the owner's phase) and clears the ones it is told to.
class Recorder : public TView {
 public:
  Recorder(const TRect& r, std::string name, std::vector<std::string>& log, uint16_t options)
      : TView(r), name_(std::move(name)), log_(log) {
    Options |= options;
    EventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& event) override {
    TView::HandleEvent(event);
    if (event.What == evNothing) return;
    const char* phase[] = {"focused", "pre", "post"};
    log_.push_back(name_ + ":" + phase[Owner->Phase]);
    if (clears) ClearEvent(event);
  }
  bool clears = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A group of recorders that share one log.
struct RecordingGroup {
  explicit RecordingGroup(const TRect& bounds) : g(bounds) {}
  Recorder* Add(const TRect& r, std::string name, uint16_t options) {
    auto* v = new Recorder(r, std::move(name), log, options);
    g.Insert(v);
    return v;
  }
  std::vector<std::string> log;
  TGroup g;  // after the log: its recorders go first
};

struct RoutingCase {
  const char* clearer;  // the view that consumes the event, or ""
  std::vector<std::string> expected;
  friend void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << "consumed by " << testing::PrintToString(std::string(c.clearer));
  }
};

class GroupRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(GroupRouting, KeysGoPreThenFocusedThenPost) {
  RecordingGroup rg(TRect(0, 0, 20, 5));
  auto* pre = rg.Add(TRect(0, 0, 5, 1), "pre", ofPreProcess);
  auto* post = rg.Add(TRect(5, 0, 10, 1), "post", ofPostProcess);
  auto* focused = rg.Add(TRect(10, 0, 15, 1), "focused", ofSelectable);
  ASSERT_EQ(rg.g.Current, focused);
  pre->clears = GetParam().clearer == std::string("pre");
  focused->clears = GetParam().clearer == std::string("focused");
  post->clears = GetParam().clearer == std::string("post");

  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.KeyCode = kbDown;
  rg.g.HandleEvent(e);
  EXPECT_EQ(rg.log, GetParam().expected);
  EXPECT_EQ(e.What == evNothing, GetParam().clearer[0] != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, GroupRouting,
    ::testing::Values(RoutingCase{"", {"pre:pre", "focused:focused", "post:post"}},
                      RoutingCase{"pre", {"pre:pre"}},
                      RoutingCase{"focused", {"pre:pre", "focused:focused"}},
                      RoutingCase{"post", {"pre:pre", "focused:focused", "post:post"}}));

TEST(GroupEvents, MouseGoesToFrontmostVisibleViewUnderPointer) {
  RecordingGroup rg(TRect(0, 0, 20, 5));
  rg.g.SetState(sfSelected, true);  // a click on an unselected group only selects it
  rg.Add(TRect(0, 0, 10, 3), "back", 0);
  auto* front = rg.Add(TRect(5, 0, 15, 3), "front", 0);
  auto click = [&](int x) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Where = {x, 1};
    rg.g.HandleEvent(e);
  };
  click(7);   // both under the pointer
  click(2);   // only the back one
  click(18);  // nobody
  front->Hide();
  click(7);
  EXPECT_EQ(rg.log, (std::vector<std::string>{"front:focused", "back:focused", "back:focused"}));
}

TEST(GroupEvents, BroadcastReachesEveryChildAndMessageReportsTheHandler) {
  RecordingGroup rg(TRect(0, 0, 20, 5));
  rg.Add(TRect(0, 0, 5, 1), "a", 0);
  auto* b = rg.Add(TRect(5, 0, 10, 1), "b", 0);
  EXPECT_EQ(Message(&rg.g, evBroadcast, 999, nullptr), nullptr);
  EXPECT_EQ(rg.log, (std::vector<std::string>{"a:focused", "b:focused"}));  // insertion order
  b->clears = true;
  EXPECT_EQ(Message(&rg.g, evBroadcast, 999, nullptr), b);
}

TEST(GroupOwnership, InsertTakesRemoveGivesBackDestructorDeletes) {
  std::vector<std::string> log;
  auto* g = new TGroup(TRect(0, 0, 20, 5));
  auto* v = new Recorder(TRect(0, 0, 5, 1), "v", log, ofSelectable);
  g->Insert(v);
  EXPECT_EQ(v->Owner, g);
  g->Remove(v);
  EXPECT_EQ(v->Owner, nullptr);
  EXPECT_EQ(g->Current, nullptr);
  EXPECT_EQ(g->IndexOf(v), -1);
  g->Insert(v);
  delete g;  // deletes v too; the sanitizer reports a leak otherwise
}

TEST(GroupOwnership, TabOrderIsInsertionOrderAndDataTooFollowsIt) {
  RecordingGroup rg(TRect(0, 0, 30, 5));
  TGroup& g = rg.g;
  g.SetState(sfSelected | sfFocused, true);
  auto* a = rg.Add(TRect(0, 0, 5, 1), "a", ofSelectable);
  auto* b = rg.Add(TRect(5, 0, 10, 1), "b", ofSelectable);
  auto* c = rg.Add(TRect(10, 0, 15, 1), "c", ofSelectable);
  EXPECT_EQ(g.Current, c);  // the last inserted
  g.FocusNext(false);
  EXPECT_EQ(g.Current, a);  // Tab wraps to the first inserted
  g.FocusNext(false);
  EXPECT_EQ(g.Current, b);
  g.FocusNext(true);
  EXPECT_EQ(g.Current, a);
  EXPECT_TRUE(a->GetState(sfFocused));
  EXPECT_FALSE(b->GetState(sfFocused | sfSelected));
}

// Records SetState calls of sfActive and sfFocused, in order.
class StateRecorder : public TView {
 public:
  StateRecorder(const TRect& r, std::vector<std::string>& log) : TView(r), log_(log) {
    Options |= ofSelectable;
  }
  void SetState(uint16_t aState, bool enable) override {
    TView::SetState(aState, enable);
    if (aState & sfActive) log_.push_back(enable ? "+active" : "-active");
    if (aState & sfFocused) log_.push_back(enable ? "+focused" : "-focused");
  }

 private:
  std::vector<std::string>& log_;
};

TEST(WindowSelection, ActiveComesBeforeFocusAndFocusGoesBeforeActive) {
  TvHarness h;
  std::vector<std::string> log;
  TWindow* w1 = h.OpenWindow(TRect(0, 0, 40, 10), "One", 1);
  w1->Insert(new StateRecorder(TRect(1, 1, 39, 9), log));
  h.OpenWindow(TRect(10, 5, 50, 15), "Two", 2);
  EXPECT_EQ(log, (std::vector<std::string>{"+active", "+focused", "-focused", "-active"}));
  log.clear();
  w1->Select();
  EXPECT_EQ(log, (std::vector<std::string>{"+active", "+focused"}));
  EXPECT_EQ(TProgram::DeskTop->First(), w1);  // ofTopSelect brings it to the front
}

// A window that ends its modal run with cmOK on "o", disables a command on "d", and
// records the clicks it gets.
class ModalWindow : public TWindow {
 public:
  ModalWindow() : TWindow(TRect(20, 5, 60, 15), "Modal", wnNoNumber) {}
  void HandleEvent(TEvent& event) override {
    if (event.What == evMouseDown) ++clicks;
    TWindow::HandleEvent(event);
    if (event.What == evKeyDown && event.KeyDown.CharCode() == 'o') EndModal(cmOK);
    if (event.What == evKeyDown && event.KeyDown.CharCode() == 'd') DisableCommand(200);
  }
  int clicks = 0;
};

TEST(ExecView, ReturnsTheEndingCommandAndRestoresFocusAndCommands) {
  TvHarness h;
  std::vector<std::string> log;
  TWindow* w1 = h.OpenWindow(TRect(0, 0, 80, 23), "One", 1);
  auto* inner = new StateRecorder(TRect(1, 1, 79, 22), log);
  w1->Insert(inner);
  log.clear();
  ModalWindow modal;
  int depthInside = 0;
  // A click on the window behind is not for it while the modal view runs.
  h.driver->Click(5, 20).Type("d").Then([&] { depthInside = TProgram::ModalDepth(); }).Type("o");
  EXPECT_EQ(TProgram::DeskTop->ExecView(&modal), cmOK);
  EXPECT_EQ(depthInside, 1);
  EXPECT_EQ(TProgram::ModalDepth(), 0);
  EXPECT_EQ(modal.Owner, nullptr);
  EXPECT_FALSE(modal.GetState(sfModal));
  EXPECT_EQ(modal.clicks, 1);
  EXPECT_EQ(TProgram::DeskTop->Current, w1);
  EXPECT_TRUE(inner->GetState(sfFocused));
  EXPECT_TRUE(TView::CommandEnabled(200));  // the command set is as before
  // The window behind kept its selection: it only lost and regained the focus.
  EXPECT_EQ(log, (std::vector<std::string>{"-focused", "+focused"}));
}

TEST(ExecView, ANoticeShownAndHiddenWhileAModalViewRunsHandsTheSelectionBack) {
  TvHarness h;
  h.OpenWindow(TRect(0, 0, 80, 23), "One", 1);
  ModalWindow modal;
  auto notice = std::make_unique<TWindow>(TRect(25, 9, 55, 14), "Notice", wnNoNumber);
  bool noticeSelected = false;
  h.driver
      ->Then([&] {
        TProgram::DeskTop->Insert(notice.get());  // in front, as the printing notice is
        noticeSelected = TProgram::DeskTop->Current == notice.get();
        TProgram::DeskTop->Remove(notice.get());
      })
      .Then([&] {
        EXPECT_EQ(TProgram::DeskTop->Current, &modal);
        EXPECT_TRUE(modal.GetState(sfActive));
        EXPECT_TRUE(modal.GetState(sfFocused));
      })
      .Type("o");
  EXPECT_EQ(TProgram::DeskTop->ExecView(&modal), cmOK);
  EXPECT_TRUE(noticeSelected);
}

}  // namespace
