#pragma once
// Texts accepted in input lines during this run, kept per history id: most recent first,
// each text once, at most kMaxHistory of them. A new application starts with none.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMaxHistory = 20;

// Puts `text` first in history `id`, dropping an older copy and whatever falls past the
// cap. Blank texts are not kept.
void HistoryAdd(uint8_t id, std::string_view text);
const std::vector<std::string>& HistoryList(uint8_t id);
void ClearHistory();
