/*
 * Holds the program's key list as data and lays it out as lines of text for a scrolling box.
 * KeyLines gives the table, in which a line with an empty key is a heading for the lines after it,
 * and KeyListText turns it into padded lines in the same order. The table is only text: it binds
 * no key, so a key changed in the menus or in a view must be changed here by hand.
 */
#include "app/keys_text.h"

#include <algorithm>

// Built at the first call and kept until the program ends, so the reference stays valid and
// callers need no copy.
const std::vector<TKeyLine>& KeyLines() {
  static const std::vector<TKeyLine> lines = {
      {"", "Everywhere"},
      {"F1", "Help notice"},
      {"F10", "Menu bar (Esc closes a menu)"},
      {"Alt-letter", "A menu by its letter: E, B, C, M, W"},
      {"Alt-X", "Exit"},
      {"Ctrl-Z", "Suspend: back to the shell; fg returns"},
      {"", "Checkbook"},
      {"F2", "Open a checkbook"},
      {"Ctrl-F2", "New checkbook"},
      {"F7", "Add a check"},
      {"Shft-F7", "Edit/View the highlighted check"},
      {"Ctrl-F7", "Balance"},
      {"Alt-Space", "Toggle Paid"},
      {"", "Credit card"},
      {"F3", "Open the credit card register"},
      {"Ctrl-F3", "New transaction file"},
      {"F8", "Add a card transaction"},
      {"Shft-F8", "Edit/View the highlighted transaction"},
      {"F9", "Add/Edit Cards"},
      {"", "Edit"},
      {"Alt-Bksp", "Undo"},
      {"Ctrl-Y", "Redo"},
      {"Ctrl-F, F4", "Find"},
      {"Shft-F4", "Find Next"},
      {"Ctrl-G", "Go to Date"},
      {"", "Money"},
      {"Ctrl-T", "Set Category of the highlighted record"},
      {"", "In a register"},
      {"Up, Down", "Previous, next record"},
      {"PgUp, PgDn", "A page up, down"},
      {"Home, End", "First, last record"},
      {"Ctrl-PgUp, Ctrl-PgDn", "First, last record"},
      {"Left, Right", "Scroll sideways"},
      {"Enter, double click", "Edit/View the record"},
      {"Ins", "Add a record"},
      {"Del", "Delete the record (asks first)"},
      {"Click", "Highlight the record"},
      {"Mouse wheel", "Scroll"},
      {"", "Graph window"},
      {"PgUp, PgDn", "Previous, next card"},
      {"", "Spending window"},
      {"Arrows", "Move over the cells"},
      {"Enter", "The records of the cell, then the one chosen"},
      {"Ctrl-P", "Print the table"},
      {"", "Upcoming window"},
      {"PgDn", "At the end: 60 days more"},
      {"", "Due Transactions"},
      {"E, S, L", "Enter, skip, leave for later the highlighted"},
      {"Alt-A, Alt-K, Alt-T", "Enter, skip, leave for later all"},
      {"", "Windows"},
      {"Alt-F3", "Close"},
      {"F5", "Zoom"},
      {"Ctrl-F5", "Size/Move: arrows move, Shift-arrows size"},
      {"F6, Shft-F6", "Next, previous window"},
      {"Alt-1 .. Alt-9", "The window of that number"},
      {"", "Dialogs"},
      {"Tab, Shift-Tab", "Next, previous field"},
      {"Alt-letter", "The field or button of that letter"},
      {"Enter", "The default button"},
      {"Esc", "Cancel"},
      {"Down", "In a file name line: the names used before"},
      {"Ctrl-Y", "In a text field: empty it"},
      {"Ins", "In a text field: insert or overwrite"},
  };
  return lines;
}

std::vector<std::string> KeyListText() {
  std::vector<std::string> out;
  for (const TKeyLine& l : KeyLines()) {
    if (l.Key.empty()) {
      // A blank line goes before each heading except the first, so the list does not open with an
      // empty row.
      if (!out.empty()) out.emplace_back();
      out.push_back(l.What);
      continue;
    }
    std::string line = "  " + l.Key;
    // Pads to column 24, or by one blank when the key is too long for that. "Ctrl-F2" with its
    // indent is 9 characters and gets 15 blanks; the longest key now, "Ctrl-PgUp, Ctrl-PgDn",
    // takes 22 and gets 2.
    line.resize(std::max(line.size() + 1, kKeyListColumn), ' ');
    out.push_back(line + l.What);
  }
  return out;
}
