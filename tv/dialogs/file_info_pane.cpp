/*
 * Draws the directory with its wildcard on the first row and the focused entry on the second. The
 * owner sets Directory and WildCard and redraws the pane, while the entry arrives by the
 * cmFileFocused broadcast. The path is shortened at its left end, and an entry's name gives way to
 * its size and time.
 */
#include "tv/dialogs/file_info_pane.h"

#include <algorithm>
#include <cstdio>

#include "sys/utf8.h"
#include "tv/core/wide_cells.h"

namespace {

constexpr char kInfoPanePalette[] = "\x1E";

// The end of a UTF-8 path that is too wide, in cells: the nearer part matters most.
std::string Tail(const std::string& s, int width) {
  // For a width of 10 a longer path becomes ".." and at most its last 8 cells; with 2 cells or
  // fewer there is no room for the dots.
  if (width <= 0) return {};
  if (Utf8Cells(s) <= width) return s;
  if (width <= 2) return Utf8TailCells(s, width);
  return ".." + Utf8TailCells(s, width - 2);
}

}  // namespace

// Gives "Mar  5, 2024  09:07", for example, or an empty string when the time cannot be converted.
std::string FormatFileTime(std::time_t t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %2d, %4d  %02d:%02d", kMonths[tm.tm_mon % 12], tm.tm_mday,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return buf;
}

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {
  EventMask |= evBroadcast;
}

TPalette TFileInfoPane::GetPalette() const {
  return TPalette(kInfoPanePalette, sizeof(kInfoPanePalette) - 1);
}

void TFileInfoPane::Draw() {
  const TAttr color = static_cast<TAttr>(GetColor(1));
  const int width = Size.x - 2;
  TDrawBuffer b;
  std::string path = sys::ValidUtf8(Directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += sys::ValidUtf8(WildCard);
  b.MoveChar(0, ' ', color, Size.x);
  b.MoveUtf8(1, Tail(path, width), color, std::max(width, 0));
  WriteLine(0, 0, Size.x, 1, b);

  for (int y = 1; y < Size.y; ++y) {
    b.MoveChar(0, ' ', color, Size.x);
    if (y == 1 && HasEntry) {
      std::string right;
      if (!Entry.IsDir) right = std::to_string(Entry.Size) + "  ";
      right += FormatFileTime(Entry.Time);
      // With 47 columns and 26 characters of size and time, they start at 20 and leave the last
      // column blank. The name gets 18 cells, from 1 to 18, and column 19 separates the two.
      const int rightStart = std::max(Size.x - 1 - static_cast<int>(right.size()), 1);
      b.MoveUtf8(1, ScreenName(Entry), color, std::max(rightStart - 2, 0));
      b.MoveStr(rightStart, right, color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
}

void TFileInfoPane::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmFileFocused &&
      event.Message.InfoPtr) {
    // Copied, so later redraws do not depend on the sender's entry. The event is not cleared,
    // since TFileInputLine acts on the same broadcast.
    Entry = *static_cast<const TFileEntry*>(event.Message.InfoPtr);
    HasEntry = true;
    DrawView();
  }
}
