#pragma once
// The two list dialogs of Money: a choice from a list that typing narrows, and a list that
// is kept by Add, Edit, Delete and moving an entry up or down.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Shows `names` (CP437) under an input line; typing narrows the list to the names that
// hold the text in any case. OK takes the highlighted name, or the text typed where no name
// holds it. Nothing on Cancel.
std::optional<std::string> ChooseFromList(const std::string& title, const std::string& label,
                                          const std::vector<std::string>& names,
                                          const std::string& current);

// What a kept list does; every change is the caller's, written at once.
struct TListKeeper {
  std::function<std::vector<std::string>()> lines;  // CP437, one per entry
  std::function<void()> add;
  std::function<void(int)> edit;
  std::function<void(int)> remove;
  std::function<void(int, int)> move;  // the entry, -1 up or +1 down; empty: no moving
};
void RunListKeeper(const std::string& title, const TListKeeper& keeper);
