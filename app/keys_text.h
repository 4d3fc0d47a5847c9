#pragma once
// Every key of the program, as the ≡ > Keys... list shows it: the keys of the menus and the
// status line, and those the registers, windows, dialogs and the terminal take. CP437 text.
#include <string>
#include <vector>

struct TKeyLine {
  std::string Key;   // "" for a heading
  std::string What;  // the heading's text when Key is ""
};

const std::vector<TKeyLine>& KeyLines();

// Where what a key does begins on its line.
constexpr std::size_t kKeyListColumn = 24;

// The list's lines as drawn: a heading alone, a key in its column followed by what it does.
std::vector<std::string> KeyListText();
