// Alt key codes: the PC keyboard's scan codes of the letter and digit keys.
#include <cctype>
#include <string_view>

#include "tv/core/event.h"

namespace {

// Letters in the order of their scan codes, row by row; a blank marks a gap.
constexpr std::string_view kTopRow = "QWERTYUIOP";  // 0x10..0x19
constexpr std::string_view kMidRow = "ASDFGHJKL";   // 0x1E..0x26
constexpr std::string_view kLowRow = "ZXCVBNM";     // 0x2C..0x32
constexpr std::string_view kDigits = "1234567890";  // 0x78..0x81

uint8_t ScanOf(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto i = kTopRow.find(c); i != std::string_view::npos) return static_cast<uint8_t>(0x10 + i);
  if (auto i = kMidRow.find(c); i != std::string_view::npos) return static_cast<uint8_t>(0x1E + i);
  if (auto i = kLowRow.find(c); i != std::string_view::npos) return static_cast<uint8_t>(0x2C + i);
  if (auto i = kDigits.find(c); i != std::string_view::npos) return static_cast<uint8_t>(0x78 + i);
  return 0;
}

}  // namespace

uint16_t GetAltCode(char c) {
  if (c == 0) return kbNoKey;
  return static_cast<uint16_t>(ScanOf(c) << 8);
}

char GetAltChar(uint16_t keyCode) {
  // Alt keys carry no character; Alt+Space (0x0200) has no letter of its own.
  if ((keyCode & 0xFF) != 0) return 0;
  const unsigned scan = keyCode >> 8;
  if (scan >= 0x10 && scan < 0x10 + kTopRow.size()) return kTopRow[scan - 0x10];
  if (scan >= 0x1E && scan < 0x1E + kMidRow.size()) return kMidRow[scan - 0x1E];
  if (scan >= 0x2C && scan < 0x2C + kLowRow.size()) return kLowRow[scan - 0x2C];
  if (scan >= 0x78 && scan < 0x78 + kDigits.size()) return kDigits[scan - 0x78];
  return 0;
}
