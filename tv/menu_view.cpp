// What menu bar and menu boxes share: choosing an item with keys and mouse.
#include <cctype>

#include "tv/group.h"
#include "tv/menus.h"

using namespace std::string_view_literals;

namespace {

// The upper-cased character after the first tilde, so "~F~ile" gives 'F'. Without a tilde, or with
// nothing after it, the result is 0.
char HotLetter(const std::string& name) {
  const auto i = name.find('~');
  if (i == std::string::npos || i + 1 >= name.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(name[i + 1])));
}

// Separators are entries with an empty name; they can't become current or be chosen.
bool IsItem(const TMenuItem* p) {
  return p && !p->Name.empty();
}

TMenuItem* FirstItem(TMenu* menu) {
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get())
    if (IsItem(p)) return p;
  return nullptr;
}

// The item before or after `from`, skipping separators, wrapping around.
TMenuItem* Step(TMenu* menu, TMenuItem* from, bool forwards) {
  // Only selectable items are collected, so wrapping is plain modulo arithmetic: with three items,
  // one step back from index 0 is (0 + 3 - 1) % 3 = 2.
  std::vector<TMenuItem*> items;
  for (TMenuItem* p = menu->Items.get(); p; p = p->Next.get())
    if (IsItem(p)) items.push_back(p);
  if (items.empty()) return nullptr;
  size_t i = 0;
  while (i < items.size() && items[i] != from) ++i;
  // A null or unlisted start gives the first item in either direction.
  if (i == items.size()) return items.front();
  return forwards ? items[(i + 1) % items.size()] : items[(i + items.size() - 1) % items.size()];
}

// Depth-first search in menu order, where the first match wins. The key code of an entry with a
// submenu is not compared. A disabled item can be returned, so callers check ItemEnabled before
// using its command.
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

bool UpdateMenu(TMenu* menu) {
  bool changed = false;
  for (TMenuItem* p = menu ? menu->Items.get() : nullptr; p; p = p->Next.get()) {
    if (p->SubMenu) {
      // The compound assignment doesn't short-circuit, so later submenus are still refreshed after
      // a change has been found.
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

// A submenu title counts as enabled whatever its contents. Other items need both a clear Disabled
// flag and a command that is enabled now; null and separators give false.
bool TMenuView::ItemEnabled(const TMenuItem* item) {
  if (!IsItem(item)) return false;
  if (item->SubMenu) return true;
  return !item->Disabled && CommandEnabled(item->Command);
}

TMenuItem* TMenuView::FindItem(char ch) {
  // Zero must be refused here: HotLetter returns 0 for names without a marked letter, and those
  // would otherwise match.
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

// Searches from the topmost menu, so a shortcut is found even when the box that has the focus
// doesn't contain it.
TMenuItem* TMenuView::HotKey(uint16_t keyCode) {
  if (keyCode == kbNoKey) return nullptr;
  return FindHotKey(TopMenu()->Menu, keyCode);
}

// There is no layout at this level; the bar and the box compute their own rectangles.
TRect TMenuView::GetItemRect(TMenuItem*) {
  return TRect();
}

TMenuItem* TMenuView::ItemAt(TPoint where) {
  if (!Menu || !MouseInView(where)) return nullptr;
  const TPoint m = MakeLocal(where);
  // The first rectangle containing the point decides. A hit on a separator therefore gives null,
  // just like a miss.
  for (TMenuItem* p = Menu->Items.get(); p; p = p->Next.get())
    if (GetItemRect(p).Contains(m)) return IsItem(p) ? p : nullptr;
  return nullptr;
}

bool TMenuView::MouseInParents(TPoint where) const {
  for (const TMenuView* p = ParentMenu; p; p = p->ParentMenu)
    if (p->MouseInView(where)) return true;
  return false;
}

void TMenuView::HandleEvent(TEvent& event) {
  if (!Menu) return;
  switch (event.What) {
    case evMouseDown:
      DoSelect(event);
      break;
    case evKeyDown:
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
        // Items hold a copy of their command's state, which has to be refreshed before redrawing.
        UpdateMenu(Menu);
        DrawView();
      }
      break;
    default:
      break;
  }
}

// Runs the menu modally and posts the chosen command. The opening event is put back so that the
// first GetEvent in Execute acts on it. F10 and commands are not put back, because Execute would
// take them as a request to close.
void TMenuView::DoSelect(TEvent& event) {
  if (!Owner) return;
  // The menu loop starts with the event that opened it (which item, which box).
  if (event.What != evCommand && event.KeyDown.KeyCode != kbF10) PutEvent(event);
  const uint16_t command = Owner->ExecView(this);
  if (command != 0 && CommandEnabled(command)) PostCommand(command);
  ClearEvent(event);
}

// Runs the current item's box modally and returns its command, or 0 if none was chosen. The box is
// local, so its passed-on state is copied out before it is destroyed.
uint16_t TMenuView::OpenSubMenu(bool& passedOn, TEvent& passed) {
  passedOn = false;
  if (!Current || !Current->SubMenu || !Owner) return 0;
  TRect r = GetItemRect(Current);
  // Item rectangles are relative to this view, while the box is placed in the owner's coordinates.
  r.Move(Origin.x, Origin.y);
  const bool isBar = dynamic_cast<TMenuBar*>(this) != nullptr;
  // A bar drops the box below the title's left edge; a box opens the next one at its right edge,
  // level with the item. For a bar at the origin, a title at x = 1 gives (1, 1).
  const TPoint at = isBar ? TPoint{r.a.x, r.b.y} : TPoint{r.b.x, r.a.y};
  TMenuBox box(TRect(at, at), Current->SubMenu.get(), this);
  const uint16_t command = Owner->ExecView(&box);
  passedOn = box.passedOn_;
  passed = box.passedEvent_;
  return command;
}

// Modal loop that returns the chosen command, or 0. Each round takes one event, which may move
// Current, set a result or ask for a submenu; the submenu is opened after the switch. Nested boxes
// run this same loop and hand events they can't handle to the menu above through the event queue.
uint16_t TMenuView::Execute() {
  if (!Menu) return 0;
  const bool isBar = dynamic_cast<TMenuBar*>(this) != nullptr;
  bool autoSelect = false;             // the bar opens the current item's box as soon as it changes
  TMenuItem* closedByClick = nullptr;  // a click on its own title closes the bar
  uint16_t result = 0;
  passedOn_ = false;
  // Resumes at the item remembered from the last run, unless that entry is a separator or null.
  Current = IsItem(Menu->Default) ? Menu->Default : FirstItem(Menu);
  DrawView();

  // Closes this box, leaving `e` for the menu above (or the program) to handle.
  auto passOn = [&](const TEvent& e) {
    // The queued event is read by the next loop up, while the stored copy lets that loop tell a
    // hand-over from a plain close.
    PutEvent(e);
    passedOn_ = true;
    passedEvent_ = e;
  };

  for (bool done = false; !done;) {
    bool open = false;
    TMenuItem* const before = Current;
    TEvent e;
    GetEvent(e);
    switch (e.What) {
      case evMouseDown:
        if (MouseInView(e.Mouse.Where)) {
          if (TMenuItem* p = ItemAt(e.Mouse.Where)) {
            // The box has just closed on this same click and queued it again; without this test
            // the title would open its box once more.
            if (isBar && p == closedByClick) {
              done = true;
              break;
            }
            // In a box, pressing only highlights; the choice is made on release.
            Current = p;
            if (isBar) autoSelect = open = true;
          }
        } else {
          if (!isBar) passOn(e);
          done = true;
        }
        break;
      case evMouseMove:
        // Movement counts only while a button is held.
        if (!e.Mouse.Buttons) break;
        if (MouseInView(e.Mouse.Where)) {
          if (TMenuItem* p = ItemAt(e.Mouse.Where); p && p != Current) {
            Current = p;
            if (isBar && autoSelect) open = true;
          }
        } else if (ParentMenu && ParentMenu->ItemAt(e.Mouse.Where) &&
                   ParentMenu->ItemAt(e.Mouse.Where) != ParentMenu->Current) {
          // Dragging onto another item of the parent closes this box. A bar still has autoSelect
          // set, so it opens the new title's box when it reads the event.
          passOn(e);
          done = true;
        }
        break;
      case evMouseUp:
        if (TMenuItem* p = ItemAt(e.Mouse.Where); p && p == Current) {
          if (p->SubMenu) {
            // On a bar the press has already opened the box.
            if (!isBar) open = true;
          } else if (ItemEnabled(p)) {
            result = p->Command;
            done = true;
          }
        }
        break;
      case evKeyDown: {
        const uint16_t key = e.KeyDown.KeyCode;
        switch (key) {
          case kbUp:
          case kbDown:
            if (!isBar)
              Current = Step(Menu, Current, key == kbDown);
            else if (key == kbDown && Current && Current->SubMenu)
              autoSelect = open = true;
            break;
          case kbLeft:
          case kbRight:
            if (isBar) {
              Current = Step(Menu, Current, key == kbRight);
              // After Esc has closed a box, the arrows only move the highlight; while boxes are
              // open, the neighbouring one opens.
              open = autoSelect;
            } else {
              // Left and right climb through the nested boxes, each closing in turn, until the bar
              // moves to the next title.
              if (ParentMenu) passOn(e);
              done = true;
            }
            break;
          case kbHome:
            Current = FirstItem(Menu);
            open = isBar && autoSelect;
            break;
          case kbEnd:
            for (TMenuItem* p = Menu->Items.get(); p; p = p->Next.get())
              if (IsItem(p)) Current = p;
            open = isBar && autoSelect;
            break;
          case kbEnter:
            if (Current && Current->SubMenu) {
              autoSelect = open = true;
            } else if (ItemEnabled(Current)) {
              result = Current->Command;
              done = true;
            }
            break;
          case kbEsc:
            // Nothing is passed on, so Esc closes one level only.
            done = true;
            break;
          case kbF10:
            if (!isBar) passOn(e);
            done = true;
            break;
          default: {
            const char alt = GetAltChar(key);
            const char plain = static_cast<char>(e.KeyDown.CharCode());
            if (alt != 0) {
              if (!isBar) {
                if (ParentMenu && ParentMenu->FindItem(alt)) {
                  passOn(e);
                  done = true;
                }
              } else if (TMenuItem* p = FindItem(alt)) {
                Current = p;
                autoSelect = open = true;
              }
            } else if (TMenuItem* p = plain > ' ' ? FindItem(plain) : nullptr) {
              Current = p;
              if (p->SubMenu) {
                autoSelect = open = true;
              } else {
                // FindItem returns enabled items only, so no further check is needed.
                result = p->Command;
                done = true;
              }
            } else if (TMenuItem* q = HotKey(key); q && ItemEnabled(q)) {
              result = q->Command;
              done = true;
            }
            break;
          }
        }
        break;
      }
      case evCommand:
        // F10 again closes the menus; any other command closes them and runs afterwards.
        if (e.Message.Command != cmMenu || !isBar) passOn(e);
        done = true;
        break;
      default:
        break;
    }
    // The mark holds for one event; a later click on the title opens it again.
    closedByClick = nullptr;
    // The new highlight is drawn before the box opens, since OpenSubMenu returns only once the box
    // has closed.
    if (Current != before) DrawView();
    if (!done && open && Current && Current->SubMenu) {
      bool passedOn = false;
      TEvent passed;
      const uint16_t command = OpenSubMenu(passedOn, passed);
      if (command != 0) {
        // A command chosen in a nested box closes each level on its way up.
        result = command;
        done = true;
      } else if (!passedOn) {
        autoSelect = false;  // Esc: back to the bar, no box open
      } else if (passed.What == evMouseDown && ItemAt(passed.Mouse.Where) == Current) {
        // The click is still queued, so the next round reads it and closes the bar.
        closedByClick = Current;
      }
    }
  }
  // Remembered for the next run; clearing Current then removes the highlight.
  Menu->Default = Current;
  Current = nullptr;
  DrawView();
  return result;
}
