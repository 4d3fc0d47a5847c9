// ≡ > Keys...: every key of the program in one scrolling list.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/keys_text.h"
#include "app/ledger_app.h"
#include "tv/controls/controls.h"
#include "tv/controls/scroll_bar.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"

namespace {

// Draws the slice of lines_ that starts at Delta.y, the scroll position; there is no horizontal
// bar.
class TKeysView : public TScroller {
 public:
  TKeysView(const TRect& bounds, TScrollBar* bar, std::vector<std::string> lines)
      : TScroller(bounds, nullptr, bar), lines_(std::move(lines)) {
    Options |= ofSelectable;
    SetLimit(Size.x, static_cast<int32_t>(lines_.size()));
  }
  void Draw() override {
    const TAttr color = static_cast<TAttr>(GetColor(1));
    TDrawBuffer b;
    for (int y = 0; y < Size.y; ++y) {
      b.MoveChar(0, ' ', color, Size.x);
      const int at = Delta.y + y;
      // When the list is shorter than the view, the rows past its end stay blank.
      if (at >= 0 && static_cast<std::size_t>(at) < lines_.size())
        b.MoveStr(0, lines_[static_cast<std::size_t>(at)], color);
      WriteLine(0, y, Size.x, 1, b);
    }
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

// Sized to the desktop and centred: on one of 80 x 23 the box is 72 x 21 at column 4, row 1, and
// the list gets 16 rows. The box is modal and is destroyed on return.
void TLedgerApp::ShowKeys() {
  const TPoint desk = DeskTop->Size;
  const int width = std::min(72, static_cast<int>(desk.x));
  // At least 8 rows, so that the list keeps 3 above the button even on a very low desktop.
  const int height = std::max(8, std::min(21, static_cast<int>(desk.y)));
  TRect r(0, 0, width, height);
  r.Move(std::max((desk.x - width) / 2, 0), std::max((desk.y - height) / 2, 0));
  auto dialog = std::make_unique<TDialog>(r, "Keys");
  TScrollBar* bar = dialog->StandardScrollBar(sbVertical | sbHandleKeyboard);
  auto* view = new TKeysView(TRect(2, 1, width - 2, height - 4), bar, KeyListText());
  dialog->Insert(view);
  dialog->Insert(new TButton(TRect(width / 2 - 5, height - 3, width / 2 + 5, height - 1), "O~K~",
                             cmOK, bfDefault));
  // Selected after the button is inserted, so that the list has the focus when the box opens.
  view->Select();
  DeskTop->ExecView(dialog.get());
}
