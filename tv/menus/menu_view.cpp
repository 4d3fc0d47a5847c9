// What menu bar and menu boxes share: choosing an item with keys and mouse.
#include <cctype>

#include "tv/core/group.h"
#include "tv/menus/menus.h"

using namespace std::string_view_literals;

namespace {

// Takes the character after the first '~', in upper case: "E~x~it" gives 'X'. A name without '~',
// or with it as the last character, gives 0, which FindItem never searches for.
char HotLetter(const std::string& name) {
  const auto i = name.find('~');
  if (i == std::string::npos || i + 1 >= name.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(name[i + 1])));
}

// Separators are entries with an empty name. Null is accepted too, so callers can pass Current or
// Default unchecked.
bool IsItem(const TMenuItem* p) {
  return p && !p->Name.empty();
}

TMenuItem* FirstItem(TMenu* menu) {
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get())
    if (IsItem(p)) return p;
  return nullptr;
}

TMenuItem* LastItem(TMenu* menu) {
  TMenuItem* last = nullptr;
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get())
    if (IsItem(p)) last = p;
  return last;
}

// The item before or after `from`, skipping separators, wrapping around.
TMenuItem* Step(TMenu* menu, TMenuItem* from, bool forwards) {
  std::vector<TMenuItem*> items;
  for (TMenuItem* p = menu->Items.get(); p; p = p->Next.get())
    if (IsItem(p)) items.push_back(p);
  if (items.empty()) return nullptr;
  size_t i = 0;
  while (i < items.size() && items[i] != from) ++i;
  // A null or unlisted `from` starts at the first item, whichever the direction.
  if (i == items.size()) return items.front();
  // Adding the size before subtracting keeps the unsigned index from wrapping below zero: with 3
  // items, going back from 0 gives (0 + 3 - 1) % 3 = 2.
  return forwards ? items[(i + 1) % items.size()] : items[(i + items.size() - 1) % items.size()];
}

// Searches depth first and returns the first match. An entry with a submenu is only descended
// into, its own KeyCode is not compared. Disabled items are returned as well, so callers must
// check ItemEnabled before using the command.
TMenuItem* FindHotKey(TMenu* menu, uint16_t keyCode) {
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get()) {
    if (p->SubMenu) {
      if (TMenuItem* q = FindHotKey(p->SubMenu.get(), keyCode)) return q;
    } else if (IsItem(p) && p->KeyCode != kbNoKey && p->KeyCode == keyCode) {
      return p;
    }
  }
  return nullptr;
}

// Refreshes the Disabled flags of the whole tree and tells whether one changed. `|=` does not
// short-circuit, so the items after the first change are still updated.
bool UpdateMenu(TMenu* menu) {
  bool changed = false;
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get()) {
    if (p->SubMenu) {
      changed |= UpdateMenu(p->SubMenu.get());
    } else if (IsItem(p)) {
      const bool disabled = !TView::CommandEnabled(p->Command);
      changed |= disabled != p->Disabled;
      p->Disabled = disabled;
    }
  }
  return changed;
}

}  // namespace

TMenuView::TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parent)
    : TView(bounds), ParentMenu(parent), Menu(menu) {
  EventMask |= evBroadcast;
}

TPalette TMenuView::GetPalette() const {
  return "\x02\x03\x04\x05\x06\x07"sv;
}

// A submenu title counts as enabled even when everything below it is disabled. For other items
// both the stored flag and the current command set must agree, so a command disabled since the
// last UpdateMenu is refused.
bool TMenuView::ItemEnabled(const TMenuItem* item) {
  if (!IsItem(item)) return false;
  if (item->SubMenu) return true;
  return !item->Disabled && CommandEnabled(item->Command);
}

TMenuItem* TMenuView::FindItem(char ch) {
  // HotLetter gives 0 for names without a marked letter, so searching for 0 would match the first
  // of those.
  if (ch == 0 || !Menu) return nullptr;
  ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (TMenuItem* p = Menu->Items.get(); p; p = p->Next.get())
    if (ItemEnabled(p) && HotLetter(p->Name) == ch) return p;
  return nullptr;
}

TMenuView* TMenuView::TopMenu() {
  TMenuView* p = this;
  while (p->ParentMenu) p = p->ParentMenu;
  return p;
}

// Searches from the topmost menu, so a shortcut works from whichever box is open.
TMenuItem* TMenuView::HotKey(uint16_t keyCode) {
  if (keyCode == kbNoKey) return nullptr;
  return FindHotKey(TopMenu()->Menu, keyCode);
}

TRect TMenuView::GetItemRect(TMenuItem*) {
  return TRect();
}

// `where` is in the coordinates events carry and is made local before the test. A separator under
// the mouse gives null, like empty space.
TMenuItem* TMenuView::ItemAt(TPoint where) {
  if (!Menu || !MouseInView(where)) return nullptr;
  const TPoint m = MakeLocal(where);
  for (TMenuItem* p = Menu->Items.get(); p; p = p->Next.get())
    if (GetItemRect(p).Contains(m)) return IsItem(p) ? p : nullptr;
  return nullptr;
}

void TMenuView::HandleEvent(TEvent& event) {
  if (!Menu) return;
  switch (event.What) {
    case evMouseDown:
      DoSelect(event);
      break;
    case evKeyDown:
      // GetAltChar gives 0 for a key that is not Alt with a character, and FindItem(0) finds
      // nothing, so such keys go on to the shortcut test. A title's Alt+letter wins over a
      // shortcut on the same key.
      if (FindItem(GetAltChar(event.KeyDown.KeyCode)) || event.KeyDown.KeyCode == kbF10) {
        DoSelect(event);
      } else if (TMenuItem* p = HotKey(event.KeyDown.KeyCode); p && ItemEnabled(p)) {
        // A shortcut key of an enabled item issues its command from anywhere.
        PostCommand(p->Command);
        ClearEvent(event);
      }
      break;
    case evCommand:
      if (event.Message.Command == cmMenu) DoSelect(event);
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged) {
        UpdateMenu(Menu);
        DrawView();
      }
      break;
    default:
      break;
  }
}

void TMenuView::DoSelect(TEvent& event) {
  if (!Owner) return;
  // The menu loop starts with the event that opened it (which item, which box).
  if (event.What != evCommand && event.KeyDown.KeyCode != kbF10) PutEvent(event);
  // Runs Execute modally; 0 means the menu was closed without a choice.
  const uint16_t command = Owner->ExecView(this);
  if (command != 0 && CommandEnabled(command)) PostCommand(command);
  ClearEvent(event);
}

// Runs the current item's box and returns the chosen command, or 0. `passed` has a meaning only
// when `passedOn` comes back true. The box lives on the stack, so both are copied out before it
// goes.
uint16_t TMenuView::OpenSubMenu(bool& passedOn, TEvent& passed) {
  passedOn = false;
  if (!Current || !Current->SubMenu || !Owner) return 0;
  TRect r = GetItemRect(Current);
  // GetItemRect is relative to this view, while the box is placed in the owner, hence the shift by
  // Origin.
  r.Move(Origin.x, Origin.y);
  const TPoint at = SubMenuOrigin(r);
  TMenuBox box(TRect(at, at), Current->SubMenu.get(), this);
  const uint16_t command = Owner->ExecView(&box);
  passedOn = box.passedOn_;
  passed = box.passedEvent_;
  return command;
}

TPoint TMenuView::SubMenuOrigin(const TRect& item) const {
  return {item.b.x, item.a.y};  // a box opens its submenus to the right
}

// The state of one run of the menu loop; each event handler changes it.
struct TMenuView::Loop {
  bool autoSelect = false;             // the bar opens the current item's box as soon as it changes
  TMenuItem* closedByClick = nullptr;  // a click on its own title closes the bar
  bool open = false;                   // open the current item's submenu after this event
  bool done = false;
  uint16_t result = 0;

  void Choose(uint16_t command) {
    result = command;
    done = true;
  }
  // `open` lasts for one event, but `autoSelect` stays set, so later moves along the bar open
  // boxes too.
  void OpenNow() { autoSelect = open = true; }
};

// Ends this loop with result 0 and queues the event again for the parent's loop to read. The copy
// lets the parent see beforehand why its box closed.
void TMenuView::PassOn(const TEvent& e, Loop& loop) {
  PutEvent(e);
  passedOn_ = true;
  passedEvent_ = e;
  loop.done = true;
}

uint16_t TMenuView::Execute() {
  if (!Menu) return 0;
  Loop loop;
  passedOn_ = false;
  Current = IsItem(Menu->Default) ? Menu->Default : FirstItem(Menu);
  DrawView();
  while (!loop.done) {
    TMenuItem* const before = Current;
    TEvent e;
    GetEvent(e);
    loop.open = false;
    Track(e, loop);
    // Cleared after one event and before RunSubMenu may set it again, so it covers just the click
    // that the closing box handed back.
    loop.closedByClick = nullptr;
    if (Current != before) DrawView();
    if (!loop.done && loop.open && Current && Current->SubMenu) RunSubMenu(loop);
  }
  // The menu reopens on the item it was left at, also after Esc.
  Menu->Default = Current;
  Current = nullptr;
  DrawView();
  return loop.result;
}

void TMenuView::Track(const TEvent& e, Loop& loop) {
  switch (e.What) {
    case evMouseDown:
      TrackMouseDown(e, loop);
      break;
    case evMouseMove:
      // Moves count only while a button is held, so hovering changes nothing.
      if (e.Mouse.Buttons) TrackMouseMove(e, loop);
      break;
    case evMouseUp:
      TrackMouseUp(e, loop);
      break;
    case evKeyDown:
      TrackKey(e, loop);
      break;
    case evCommand:
      // F10 again closes the menus; any other command closes them and runs afterwards.
      if (e.Message.Command != cmMenu || !IsBar())
        PassOn(e, loop);
      else
        loop.done = true;
      break;
    default:
      break;
  }
}

// A command chosen below ends this loop with the same command, level by level up to DoSelect. When
// the box passed an event on, `autoSelect` stays set: Right in a box reaches the bar, which steps
// to the next title and opens it.
void TMenuView::RunSubMenu(Loop& loop) {
  bool passedOn = false;
  TEvent passed;
  const uint16_t command = OpenSubMenu(passedOn, passed);
  if (command != 0) {
    loop.Choose(command);
  } else if (!passedOn) {
    loop.autoSelect = false;  // Esc: back to the bar, no box open
  } else if (passed.What == evMouseDown && ItemAt(passed.Mouse.Where) == Current) {
    loop.closedByClick = Current;
  }
}

// A press outside a box is handed up one menu at a time until a menu contains it or the bar
// closes. Inside a box a press only highlights; the choice is made on release.
void TMenuView::TrackMouseDown(const TEvent& e, Loop& loop) {
  if (!MouseInView(e.Mouse.Where)) {
    if (IsBar())
      loop.done = true;
    else
      PassOn(e, loop);
    return;
  }
  TMenuItem* p = ItemAt(e.Mouse.Where);
  if (!p) return;
  if (IsBar() && p == loop.closedByClick) {
    loop.done = true;
    return;
  }
  Current = p;
  if (IsBar()) loop.OpenNow();
}

void TMenuView::TrackMouseMove(const TEvent& e, Loop& loop) {
  if (MouseInView(e.Mouse.Where)) {
    if (TMenuItem* p = ItemAt(e.Mouse.Where); p && p != Current) {
      Current = p;
      if (IsBar() && loop.autoSelect) loop.open = true;
    }
    return;
  }
  // Dragging onto another item of the menu above closes this box and moves there.
  if (!ParentMenu) return;
  TMenuItem* const above = ParentMenu->ItemAt(e.Mouse.Where);
  // The parent's current item is the one this box belongs to; without that test, dragging back
  // over it would close the box.
  if (above && above != ParentMenu->Current) PassOn(e, loop);
}

void TMenuView::TrackMouseUp(const TEvent& e, Loop& loop) {
  TMenuItem* p = ItemAt(e.Mouse.Where);
  // Releasing elsewhere, as after the click that opened a box from the bar, leaves the menu open.
  if (!p || p != Current) return;
  if (p->SubMenu) {
    if (!IsBar()) loop.open = true;
  } else if (ItemEnabled(p)) {
    loop.Choose(p->Command);
  }
}

void TMenuView::TrackKey(const TEvent& e, Loop& loop) {
  const uint16_t key = e.KeyDown.KeyCode;
  switch (key) {
    case kbUp:
    case kbDown:
    case kbLeft:
    case kbRight:
      TrackArrow(e, loop);
      break;
    case kbHome:
      Current = FirstItem(Menu);
      loop.open = IsBar() && loop.autoSelect;
      break;
    case kbEnd:
      if (TMenuItem* last = LastItem(Menu)) Current = last;
      loop.open = IsBar() && loop.autoSelect;
      break;
    case kbEnter:
      if (Current && Current->SubMenu)
        loop.OpenNow();
      else if (ItemEnabled(Current))
        loop.Choose(Current->Command);
      break;
    case kbEsc:
      // Neither a result nor a passed event is left, which is how the parent's RunSubMenu
      // recognises Esc and stays open itself.
      loop.done = true;
      break;
    case kbF10:
      if (IsBar())
        loop.done = true;
      else
        PassOn(e, loop);
      break;
    default:
      TrackLetter(e, loop);
      break;
  }
}

// A box moves up and down its items and hands Left/Right to the bar, which moves along
// its titles and opens a box on Down.
void TMenuView::TrackArrow(const TEvent& e, Loop& loop) {
  const uint16_t key = e.KeyDown.KeyCode;
  const bool vertical = key == kbUp || key == kbDown;
  if (IsBar() && vertical) {
    if (key == kbDown && Current && Current->SubMenu) loop.OpenNow();
  } else if (IsBar()) {
    Current = Step(Menu, Current, key == kbRight);
    loop.open = loop.autoSelect;
  } else if (vertical) {
    Current = Step(Menu, Current, key == kbDown);
  } else if (ParentMenu) {
    PassOn(e, loop);
  } else {
    loop.done = true;
  }
}

void TMenuView::TrackLetter(const TEvent& e, Loop& loop) {
  const uint16_t key = e.KeyDown.KeyCode;
  if (const char alt = GetAltChar(key); alt != 0) {
    // Alt+letter belongs to the bar: a box hands it up when the bar has that item. One
    // that names no title is a shortcut (Alt-X), as it is with the menu closed.
    if (!IsBar() && ParentMenu && ParentMenu->FindItem(alt)) {
      PassOn(e, loop);
    } else if (TMenuItem* p = IsBar() ? FindItem(alt) : nullptr) {
      Current = p;
      loop.OpenNow();
    } else {
      ChooseHotKey(key, loop);
    }
    return;
  }
  const char plain = static_cast<char>(e.KeyDown.CharCode());
  // Space and control codes are not looked up as letters, but may still be shortcuts.
  if (TMenuItem* p = plain > ' ' ? FindItem(plain) : nullptr) {
    Current = p;
    if (p->SubMenu)
      loop.OpenNow();
    else
      loop.Choose(p->Command);
  } else {
    ChooseHotKey(key, loop);
  }
}

// The shortcut of a disabled item, or an unknown key, does nothing and the menu stays open.
void TMenuView::ChooseHotKey(uint16_t key, Loop& loop) {
  if (TMenuItem* q = HotKey(key); q && ItemEnabled(q)) loop.Choose(q->Command);
}
