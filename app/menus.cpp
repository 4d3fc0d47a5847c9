// The menu bar and the status line: the user's vocabulary of the program.
#include "tv/menus/menus.h"

#include <vector>

#include "app/ledger_app.h"
#include "app/money_commands.h"
#include "tv/menus/status_line.h"
#include "ui/commands.h"

namespace {

// Redo's key: one that terminals pass through and no view of the program takes.
constexpr uint16_t kKbCtrlY = 0x0019;
// Set Category's key: free everywhere, and passed through by terminals.
constexpr uint16_t kKbCtrlT = 0x0014;

// Links the items front to back, as the nested builder calls would.
std::unique_ptr<TMenuItem> Chain(std::vector<std::unique_ptr<TMenuItem>> items) {
  // Built from the last item to the first, because each item owns its successor through Next and
  // must have it before it is moved into head itself. For A, B, C the head is C, then B with C
  // behind it, then A with both. An empty list gives null.
  std::unique_ptr<TMenuItem> head;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    (*it)->Next = std::move(head);
    head = std::move(*it);
  }
  return head;
}

// keyText is what the menu shows and keyCode is the key that acts. Nothing here checks that they
// agree, so change them together, along with the table in KeyLines.
std::unique_ptr<TMenuItem> Item(std::string_view name, std::string_view keyText, uint16_t keyCode,
                                uint16_t command) {
  return NewItem(name, keyText, keyCode, command, hcNoContext);
}

// The name appears in the menu above, while the chained items become the box that opens under it.
std::unique_ptr<TMenuItem> Sub(std::string_view name,
                               std::vector<std::unique_ptr<TMenuItem>> items) {
  return NewSubMenu(name, hcNoContext, NewMenu(Chain(std::move(items))));
}

// Stands in for a braced list, whose elements are const and so could not give up their
// unique_ptrs. The items are taken by value and moved, and the comma fold runs left to right, so
// the menu order is the argument order.
template <typename... T>
std::vector<std::unique_ptr<TMenuItem>> List(T... items) {
  std::vector<std::unique_ptr<TMenuItem>> v;
  (v.push_back(std::move(items)), ...);
  return v;
}

}  // namespace

// Each item only names a command. TLedgerApp::HandleEvent carries out the program-wide ones, such
// as opening a register, while others go to a view: the print commands, for instance, are taken by
// TGraphView in a graph window.
void TLedgerApp::InitMenuBar() {
  TRect r = GetExtent();
  // The bar is the top row only: on an 80 x 25 screen, row 0.
  r.b.y = r.a.y + 1;

  // A letter between tildes is the hot letter. Those of the bar itself, E, B, C, M and W, are also
  // named in the Alt-letter line of KeyLines.
  auto menus = List(
      // Character 240 of the PC character set: the ≡ menu, with no hot letter.
      Sub("\xF0",
          List(Item("~A~bout...", "", kbNoKey, cmAbout), Item("~K~eys...", "", kbNoKey, cmKeys))),
      Sub("~E~dit", List(Item("~U~ndo", "Alt-Bksp", kbAltBack, cmUndo),
                         Item("~R~edo", "Ctrl-Y", kKbCtrlY, cmRedo), NewLine(),
                         Item("~F~ind...", "Ctrl-F", kbCtrlF, cmFind),
                         Item("Find ~N~ext", "Shft-F4", kbShiftF4, cmFindNext),
                         Item("~G~o to Date...", "Ctrl-G", kbCtrlG, cmGoToDate),
                         Item("Sort by ~D~ate", "", kbNoKey, cmSortByDate))),
      Sub("Check~b~ook", List(Item("~O~pen", "F2", kbF2, cmOpenCheckbook),
                              Item("~N~ew", "Ctrl-F2", kbCtrlF2, cmNewCheckbook),
                              Item("~C~lose", "Alt-F3", kbAltF3, cmClose),
                              Item("~P~rint", "", kbNoKey, cmPrintCheckbook), NewLine(),
                              Item("~A~dd Record", "F7", kbF7, cmAddCheck),
                              Item("~E~dit/View Record", "Shft-F7", kbShiftF7, cmEditCheck),
                              Item("~D~elete Record", "", kbNoKey, cmDeleteCheck),
                              Item("~B~alance", "Ctrl-F7", kbCtrlF7, cmBalance),
                              Item("Toggle ~P~aid", "Alt-Space", kbAltSpace, cmTogglePaid),
                              NewLine(), Item("E~x~it", "Alt-X", kbAltX, cmQuit))),
      Sub("Credit ~C~ard", List(Item("~O~pen", "F3", kbF3, cmOpenCardTrans),
                                Item("~N~ew", "Ctrl-F3", kbCtrlF3, cmNewCardTrans),
                                Item("~C~lose", "Alt-F3", kbAltF3, cmClose),
                                Item("~P~rint", "", kbNoKey, cmPrintCardTrans), NewLine(),
                                Item("~A~dd Record", "F8", kbF8, cmAddCardTrans),
                                Item("~E~dit/View Record", "Shft-F8", kbShiftF8, cmEditCardTrans),
                                Item("~D~elete Record", "", kbNoKey, cmDeleteCardTrans), NewLine(),
                                Item("Add/Edit Ca~r~ds", "F9", kbF9, cmCards))),
      Sub("~M~oney", List(Item("~C~ategories...", "", kbNoKey, cmCategories),
                          Item("Set Cate~g~ory...", "Ctrl-T", kKbCtrlT, cmSetCategory),
                          Item("~S~pending by Category", "", kbNoKey, cmSpending),
                          Item("~B~udget...", "", kbNoKey, cmBudget),
                          Item("Sc~h~eduled Transactions...", "", kbNoKey, cmScheduled),
                          Item("~U~pcoming", "", kbNoKey, cmUpcoming),
                          Item("Card ~D~ue Dates...", "", kbNoKey, cmCardDueDates))),
      Sub("~W~indow",
          List(Item("~S~ize/Move", "Ctrl-F5", kbCtrlF5, cmResize),
               Item("~N~ext", "F6", kbF6, cmNext), Item("~P~revious", "Shft-F6", kbShiftF6, cmPrev),
               Item("~Z~oom", "F5", kbF5, cmZoom), Item("~C~ascade", "", kbNoKey, cmCascade),
               Item("~T~ile", "", kbNoKey, cmTile), Item("~G~raph", "", kbNoKey, cmGraph))));
  // The submenus are items too, so the same Chain that links the items of a box links the bar.
  MenuBar = new TMenuBar(r, NewMenu(Chain(std::move(menus))));

  // No register is open yet: its commands wait for a register view to enable them; Undo
  // and Redo wait for a step.
  DisableCommands(RegisterCommands());
  // Both act on an open register: OpenGraphWindow, for one, does nothing unless an account window
  // is current.
  DisableCommands({cmGraph, cmSetCategory});
  DisableCommands({cmUndo, cmRedo});
}

// A second way to commands that are mostly in the menus as well; a key must therefore carry the
// same command in both places.
void TLedgerApp::InitStatusLine() {
  TRect r = GetExtent();
  // The bottom row only: on an 80 x 25 screen, row 24.
  r.a.y = r.b.y - 1;
  std::vector<std::unique_ptr<TStatusItem>> keys;
  keys.push_back(NewStatusKey("~F1~ Help", kbF1, cmHelpNotice));
  keys.push_back(NewStatusKey("~F2~ Open CB", kbF2, cmOpenCheckbook));
  keys.push_back(NewStatusKey("~F3~ Open CC", kbF3, cmOpenCardTrans));
  keys.push_back(NewStatusKey("~F7~ Add CB Rec", kbF7, cmAddCheck));
  keys.push_back(NewStatusKey("~F8~ Add CC Rec", kbF8, cmAddCardTrans));
  keys.push_back(NewStatusKey("~F10~ Menu", kbF10, cmMenu));
  // Unlabelled: F4 finds where the terminal keeps Ctrl-F to itself.
  keys.push_back(NewStatusKey("", kbF4, cmFind));
  // The same back-to-front linking as in Chain, written out because Chain takes menu items and
  // these are status items.
  std::unique_ptr<TStatusItem> head;
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    (*it)->Next = std::move(head);
    head = std::move(*it);
  }
  // The range 0 to 0xFFFF covers every help context, so one set of keys serves whichever view has
  // the focus.
  StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF, std::move(head)));
}
