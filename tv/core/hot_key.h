#pragma once
// The hot letter of a control title: the character after the first "~", upper-cased.
#include <cstdint>
#include <string_view>

// 0 when the title has no hot letter.
char HotKey(std::string_view title);

// Whether a key event's character is `hot` typed plainly (either case).
bool IsPlainHotKey(char hot, uint16_t keyCode);
