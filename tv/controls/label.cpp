/*
 * Draws a one-line caption that passes focus to a linked view when clicked or when its hot key is
 * pressed. HandleEvent keeps Light in step with the link's focus, and Draw picks its colours from
 * Light.
 */
#include "tv/controls/controls.h"
#include "tv/core/group.h"
#include "tv/core/hot_key.h"

namespace {

// 1 normal text, 2 lit text, 3 normal hot letter, 4 lit hot letter.
constexpr char kLabelPalette[] = "\x07\x08\x09\x09";

}  // namespace

TLabel::TLabel(const TRect& bounds, std::string_view text, TView* link)
    : TView(bounds), Text(text), Link(link) {
  Options |= ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
}

TPalette TLabel::GetPalette() const {
  return TPalette(kLabelPalette, sizeof(kLabelPalette) - 1);
}

void TLabel::Draw() {
  // Low byte colours the normal text, high byte the hot letter: lit uses palette entries 2 and 4,
  // unlit 1 and 3.
  const uint16_t color = GetColor(Light ? 0x0402 : 0x0301);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<TAttr>(color & 0xFF), Size.x);
  if (!Text.empty()) b.MoveCStr(1, Text, color);
  WriteLine(0, 0, Size.x, 1, b);
}

void TLabel::FocusLink(TEvent& event) {
  if (Link && (Link->Options & ofSelectable) && !Link->GetState(sfDisabled)) Link->Focus();
  ClearEvent(event);
}

void TLabel::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      FocusLink(event);
      break;
    case evKeyDown: {
      const char hot = HotKey(Text);
      const uint16_t key = event.KeyDown.KeyCode;
      // Alt plus the letter works in any phase. The bare letter counts only in the post-process
      // phase, after the focused view has had its chance to use it as input.
      if ((hot != 0 && key == GetAltCode(hot)) ||
          (Owner && Owner->Phase == phPostProcess && IsPlainHotKey(hot, key))) {
        FocusLink(event);
      }
      break;
    }
    case evBroadcast:
      if (Link &&
          (event.Message.Command == cmReceivedFocus || event.Message.Command == cmReleasedFocus)) {
        // The link's own state is read because the broadcast may concern some other view.
        const bool light = Link->GetState(sfFocused);
        if (light != Light) {
          Light = light;
          DrawView();
        }
      }
      break;
    default:
      break;
  }
}
