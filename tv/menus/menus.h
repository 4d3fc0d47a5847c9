#pragma once
// Menu bar, pull-down menu boxes and the builders that describe them.
#include <memory>
#include <string>
#include <string_view>

#include "tv/core/view.h"

class TMenu;

struct TMenuItem {
  std::string Name;  // "~" marks the hot letter; empty for a separator line
  uint16_t Command = 0;
  bool Disabled = false;
  uint16_t KeyCode = kbNoKey;
  uint16_t HelpCtx = hcNoContext;
  std::string Param;  // key text shown on the right
  std::unique_ptr<TMenu> SubMenu;
  std::unique_ptr<TMenuItem> Next;
};

class TMenu {
 public:
  explicit TMenu(std::unique_ptr<TMenuItem> items);
  std::unique_ptr<TMenuItem> Items;
  TMenuItem* Default = nullptr;
};

std::unique_ptr<TMenuItem> NewItem(std::string_view name, std::string_view param, uint16_t keyCode,
                                   uint16_t command, uint16_t helpCtx,
                                   std::unique_ptr<TMenuItem> next = nullptr);
std::unique_ptr<TMenuItem> NewLine(std::unique_ptr<TMenuItem> next = nullptr);
std::unique_ptr<TMenuItem> NewSubMenu(std::string_view name, uint16_t helpCtx,
                                      std::unique_ptr<TMenu> subMenu,
                                      std::unique_ptr<TMenuItem> next = nullptr);
std::unique_ptr<TMenu> NewMenu(std::unique_ptr<TMenuItem> items);

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parent);
  uint16_t Execute() override;  // tracks keys and mouse; returns the chosen command or 0
  void HandleEvent(TEvent& event) override;  // shortcut keys, Alt+hot letter, F10
  TPalette GetPalette() const override;
  TMenuItem* FindItem(char ch);
  TMenuItem* HotKey(uint16_t keyCode);
  virtual TRect GetItemRect(TMenuItem* item);
  TMenuView* ParentMenu;
  TMenu* Menu;
  TMenuItem* Current = nullptr;

 protected:
  // Whether an item can be chosen: a submenu, or a command item whose command is enabled.
  static bool ItemEnabled(const TMenuItem* item);
  // The item (not a separator) under a screen position, or nullptr.
  TMenuItem* ItemAt(TPoint where);
  // The bar keeps its row open and moves between titles; a box closes back into its parent.
  virtual bool IsBar() const { return false; }
  // Where the submenu of an item (its rect in the owner's coordinates) opens.
  virtual TPoint SubMenuOrigin(const TRect& item) const;

 private:
  // Runs the menu from an event that asked for it (a click, Alt+letter, cmMenu) and
  // posts the command chosen.
  void DoSelect(TEvent& event);
  // Opens the submenu of Current in a box; returns the command chosen there or 0.
  uint16_t OpenSubMenu(bool& passedOn, TEvent& passed);
  // One run of Execute: the loop's state and a handler for each kind of event.
  struct Loop;
  void Track(const TEvent& e, Loop& loop);
  void TrackMouseDown(const TEvent& e, Loop& loop);
  void TrackMouseMove(const TEvent& e, Loop& loop);
  void TrackMouseUp(const TEvent& e, Loop& loop);
  void TrackKey(const TEvent& e, Loop& loop);
  void TrackArrow(const TEvent& e, Loop& loop);
  void TrackLetter(const TEvent& e, Loop& loop);
  void ChooseHotKey(uint16_t key, Loop& loop);  // the enabled item with this shortcut
  void RunSubMenu(Loop& loop);
  // Closes this menu, leaving `e` for the menu above (or the program) to handle.
  void PassOn(const TEvent& e, Loop& loop);
  TMenuView* TopMenu();
  // Set when this (box) closed itself and put back the event that made it close.
  bool passedOn_ = false;
  TEvent passedEvent_;
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu);
  ~TMenuBar() override;
  void Draw() override;  // disabled items greyed
  TRect GetItemRect(TMenuItem* item) override;

 protected:
  bool IsBar() const override { return true; }
  TPoint SubMenuOrigin(const TRect& item) const override { return {item.a.x, item.b.y}; }

 private:
  std::unique_ptr<TMenu> owned_;
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parent);
  void Draw() override;
  TRect GetItemRect(TMenuItem* item) override;
};
