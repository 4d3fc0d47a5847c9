#include "tv/core/palette.h"

#include <string_view>

namespace {

using namespace std::string_view_literals;

// Indexed by application palette index - 1.
constexpr std::string_view kColor =
    // background; menus: normal, disabled, shortcut, selected, sel. disabled, sel. shortcut
    "\x71"
    "\x70\x78\x74\x20\x28\x24"
    // blue window: frame passive, active, icons, bar page, bar controls, text, highlight, -
    "\x17\x1F\x1A\x31\x31\x1E\x30\x1F"
    // cyan window
    "\x37\x3F\x3A\x13\x13\x3E\x21\x3F"
    // grey window
    "\x70\x7F\x7A\x13\x13\x70\x7F\x7E"
    // dialog: frame passive, active, icons, bar page, bar controls, static text
    "\x70\x7F\x7A\x13\x13\x70"
    // labels: normal, selected, shortcut
    "\x70\x7F\x7E"
    // buttons: normal, default, selected, disabled, shortcut, shadow
    "\x20\x2B\x2F\x78\x2E\x70"
    // clusters: normal, selected, shortcut
    "\x30\x3F\x3E"
    // input lines: normal, selected text, arrows
    "\x1F\x2F\x1A"
    // history: arrow, sides, bar page, bar controls
    "\x31\x13\x13\x13"
    // list viewers: normal, focused, selected, divider; info pane; cluster disabled; -
    "\x30\x2F\x3E\x31"
    "\x13\x38\x00"sv;

constexpr std::string_view kMono =
    "\x07"
    "\x70\x78\x7F\x07\x08\x0F"
    "\x07\x0F\x0F\x07\x07\x07\x70\x07"
    "\x07\x0F\x0F\x07\x07\x07\x70\x07"
    "\x70\x7F\x7F\x07\x07\x70\x07\x70"
    "\x70\x7F\x7F\x07\x07\x70"
    "\x70\x7F\x7F"
    "\x07\x0F\x0F\x78\x0F\x70"
    "\x07\x0F\x0F"
    "\x07\x70\x0F"
    "\x0F\x07\x07\x07"
    "\x07\x70\x0F\x07"
    "\x07\x78\x00"sv;

static_assert(kColor.size() == apLast);
static_assert(kMono.size() == apLast);

constexpr std::string_view kBlue = "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"sv;
constexpr std::string_view kCyan = "\x10\x11\x12\x13\x14\x15\x16\x17"sv;
constexpr std::string_view kGray = "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"sv;
constexpr std::string_view kDialog =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"sv;

}  // namespace

TPalette AppColorPalette() {
  return kColor;
}
TPalette AppMonoPalette() {
  return kMono;
}

TPalette WindowPalette(int16_t which) {
  switch (which) {
    case wpCyanWindow:
      return kCyan;
    case wpGrayWindow:
      return kGray;
    default:
      return kBlue;
  }
}

TPalette DialogPalette() {
  return kDialog;
}

TAttr ShadowAttr(bool color) {
  return color ? 0x08 : 0x07;
}
