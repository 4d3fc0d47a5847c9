/*
 * Shows earlier texts in a framed pop-up that is run modally and ends with cmOK or cmCancel. The
 * viewer inside keeps the focused index and sends every change of it through FocusItem, which
 * clamps, scrolls and updates the bar. Enter or a double click chooses, while Esc or a click
 * outside cancels. After cmOK the caller reads the text with GetSelection, so the window must
 * outlive its modal run.
 */
#include "tv/dialogs/history_window.h"

#include <algorithm>
#include <optional>

#include "tv/controls/scroll_bar.h"
#include "tv/core/palette.h"

namespace {

// The viewer draws in the window's text slots.
constexpr char kViewerPalette[] = "\x06\x07";

// The window takes the colours of an input line, and the history's own for its scroll bar.
constexpr char AppSlot(uint8_t dialogSlot) {
  // Dialog slots count from 1, so slot 1 maps to apDialog itself.
  return static_cast<char>(apDialog + dialogSlot - 1);
}
constexpr char kWindowPalette[] = {
    AppSlot(dsInputNormal),    AppSlot(dsInputNormal),        AppSlot(dsInputArrows),
    AppSlot(dsHistoryBarPage), AppSlot(dsHistoryBarControls), AppSlot(dsInputNormal),
    AppSlot(dsInputSelected),  AppSlot(dsInputNormal),
};

}  // namespace

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* vScrollBar,
                               std::vector<std::string> items)
    : TView(bounds), Items(std::move(items)), VScrollBar(vScrollBar) {
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evBroadcast | evMouseWheel;
  if (VScrollBar) {
    const int rows = std::max(Size.y, 1);
    // The bar's values are item indexes, from 0 to the last one, and an empty list gives the range
    // 0 to 0.
    VScrollBar->SetParams(0, 0, std::max(static_cast<int>(Items.size()) - 1, 0), rows, 1);
  }
}

TPalette THistoryViewer::GetPalette() const {
  return TPalette(kViewerPalette, sizeof(kViewerPalette) - 1);
}

void THistoryViewer::Draw() {
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  const TAttr focused = static_cast<TAttr>(GetColor(2));
  const int count = static_cast<int>(Items.size());
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    const int item = TopItem + y;
    // Focused is 0 even in an empty list, so the count is checked to avoid highlighting a blank
    // row.
    const TAttr color = item == Focused && item < count ? focused : normal;
    b.MoveChar(0, ' ', color, Size.x);
    if (item < count) {
      const std::string_view text = Items[static_cast<size_t>(item)];
      b.MoveStr(1, text.substr(0, static_cast<size_t>(std::max(Size.x - 2, 0))), color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
  SetCursor(1, Focused - TopItem);
}

void THistoryViewer::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // These states can change how the view appears, so it is redrawn after the base class has stored
  // them.
  if (aState & (sfSelected | sfActive | sfFocused)) DrawView();
}

void THistoryViewer::FocusItem(int item) {
  const int count = static_cast<int>(Items.size());
  const int rows = std::max(Size.y, 1);
  Focused = count == 0 ? 0 : std::clamp(item, 0, count - 1);
  // Scrolls only as far as needed. With 6 rows, focusing item 9 from TopItem 0 raises the lower
  // bound to 4, so items 4 to 9 show. The bounds cannot cross, because rows is at least 1.
  TopItem = std::clamp(TopItem, std::max(Focused - rows + 1, 0), Focused);
  // Set only on a difference, and after Focused is updated, so the bar's own broadcast does not
  // start another round.
  if (VScrollBar && VScrollBar->Value != Focused) VScrollBar->SetValue(Focused);
  DrawView();
}

void THistoryViewer::Choose() {
  // With nothing to choose, Enter acts as a cancel and the input line keeps its text.
  EndModal(Items.empty() ? cmCancel : cmOK);
}

// Where a key moves the focus, or nothing for other keys.
std::optional<int> THistoryViewer::KeyTarget(uint16_t key) const {
  const int rows = std::max(Size.y, 1);
  switch (key) {
    case kbUp:
      return Focused - 1;
    case kbDown:
      return Focused + 1;
    case kbPgUp:
      return Focused - rows;
    case kbPgDn:
      return Focused + rows;
    case kbHome:
    case kbCtrlPgUp:
      return 0;
    case kbEnd:
    case kbCtrlPgDn:
      // Gives -1 for an empty list, which FocusItem turns into 0. The other targets may leave the
      // range in the same way.
      return static_cast<int>(Items.size()) - 1;
    default:
      return std::nullopt;
  }
}

// A click focuses the text under the pointer, dragging follows it; a double click chooses.
void THistoryViewer::TrackMouse(TEvent& event) {
  if (event.Mouse.Double) {
    // The focus moves before Choose, because GetSelection later reads the text at Focused.
    FocusItem(TopItem + MakeLocal(event.Mouse.Where).y);
    Choose();
    return;
  }
  do {
    const int y = MakeLocal(event.Mouse.Where).y;
    // Outside the rows the focus moves one item per event, and evMouseAuto repeats this while the
    // button is held, so the list keeps scrolling with the pointer at rest.
    FocusItem(y < 0 ? Focused - 1 : y >= Size.y ? Focused + 1 : TopItem + y);
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

void THistoryViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      TrackMouse(event);
      ClearEvent(event);
      break;
    case evMouseWheel:
      FocusItem(Focused + event.Mouse.Wheel);
      ClearEvent(event);
      break;
    case evKeyDown:
      if (event.KeyDown.KeyCode == kbEnter) {
        Choose();
        ClearEvent(event);
      } else if (const auto item = KeyTarget(event.KeyDown.KeyCode)) {
        // Keys without a target are not cleared, so the window can still see Esc after the viewer
        // has had its turn.
        FocusItem(*item);
        ClearEvent(event);
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmScrollBarChanged && VScrollBar &&
          event.Message.InfoPtr == VScrollBar && VScrollBar->Value != Focused) {
        FocusItem(VScrollBar->Value);
      }
      break;
    default:
      break;
  }
}

THistoryWindow::THistoryWindow(const TRect& bounds, std::vector<std::string> items)
    : TWindow(bounds, "", wnNoNumber) {
  Flags = wfClose;
  GrowMode = 0;
  TScrollBar* bar = StandardScrollBar(sbVertical);
  TRect interior = GetExtent();
  // Leaves out the frame, one cell on each side.
  interior.Grow(-1, -1);
  Viewer = new THistoryViewer(interior, bar, std::move(items));
  Insert(Viewer);
}

TPalette THistoryWindow::GetPalette() const {
  // This palette is a plain character array without a closing zero, so its full size counts,
  // unlike the string palettes, which subtract one.
  return TPalette(kWindowPalette, sizeof(kWindowPalette));
}

std::string THistoryWindow::GetSelection() const {
  const auto& items = Viewer->Items;
  // Also covers the empty list, where Focused is 0 but no item exists; the caller takes an empty
  // result as no choice.
  if (Viewer->Focused < 0 || Viewer->Focused >= static_cast<int>(items.size())) return {};
  return items[static_cast<size_t>(Viewer->Focused)];
}

void THistoryWindow::HandleEvent(TEvent& event) {
  // A click beside the list puts it away, as Esc does.
  if (event.What == evMouseDown && !ContainsMouse(event)) {
    EndModal(cmCancel);
    ClearEvent(event);
    // The cleared event must not go on to the base class, since the window is already closing.
    return;
  }
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown && event.KeyDown.KeyCode == kbEsc) {
    EndModal(cmCancel);
    ClearEvent(event);
  } else if (event.What == evCommand &&
             (event.Message.Command == cmCancel || event.Message.Command == cmOK)) {
    // Passes the command on as the modal result, which THistory compares with cmOK before it
    // replaces the line's text.
    EndModal(event.Message.Command);
    ClearEvent(event);
  }
}
