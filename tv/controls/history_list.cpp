/*
 * Keeps the recent texts of each history in one table that lives as long as the program.
 */
#include "tv/controls/history_list.h"

#include <algorithm>
#include <array>

namespace {

// There are 256 lists, so each uint8_t id is a valid index and needs no check.
std::array<std::vector<std::string>, 256>& Histories() {
  static std::array<std::vector<std::string>, 256> histories;
  return histories;
}

}  // namespace

void HistoryAdd(uint8_t id, std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return;
  std::vector<std::string>& list = Histories()[id];
  std::erase(list, text);
  list.insert(list.begin(), std::string(text));
  if (list.size() > kMaxHistory) list.resize(kMaxHistory);
}

const std::vector<std::string>& HistoryList(uint8_t id) {
  return Histories()[id];
}

void ClearHistory() {
  for (std::vector<std::string>& list : Histories()) list.clear();
}
