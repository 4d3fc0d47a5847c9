#pragma once
// The two list dialogs of Money: a choice from a list that typing narrows, and a list that
// is kept by Add, Edit, Delete and moving an entry up or down.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TChooseOptions {
  std::string current;       // CP437: stands in the line and is highlighted in the list
  bool emptyIsNone = false;  // OK on an empty line takes nothing, not the highlighted name
  int width = 48;            // of the dialog, 48 to 76
};

// Shows `names` (CP437) under an input line; typing narrows the list to the names that
// hold the text in any case. OK takes the name chosen in the list (by the arrows or a
// click), else the highlighted name that holds the text typed, else the text itself; on an
// empty line, the highlighted name or, with `emptyIsNone`, an empty text. Nothing on Cancel.
std::optional<std::string> ChooseFromList(const std::string& title, const std::string& label,
                                          const std::vector<std::string>& names,
                                          const TChooseOptions& options = {});

// What a kept list does; every change is the caller's, written at once.
struct TListKeeper {
  std::function<std::vector<std::string>()> lines;  // CP437, one per entry
  std::function<void()> add;
  std::function<void(int)> edit;
  std::function<void(int)> remove;
  std::function<void(int, int)> move;  // the entry, -1 up or +1 down; empty: no moving
};
void RunListKeeper(const std::string& title, const TListKeeper& keeper);
